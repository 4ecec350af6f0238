// The clock and sleep seam.
#include "qrm_clock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(ClockSeam, FastClockRunsADayAtOnceAndRestoresTheSystemClock)
{
    const int64_t start = 1551427509000; // some moment in 2019
    qrm::FastClock clock(start);
    qrm::setClock(&clock);
    EXPECT_EQ(qrm::nowMs(), start);

    std::vector<std::thread> sleepers;
    for (int t = 0; t < 4; ++t) {
        sleepers.emplace_back([] {
            for (int i = 0; i < 3600; ++i)
                QRM_Sleep(6000); // 6 virtual hours per thread
        });
    }
    for (std::thread &t : sleepers)
        t.join();
    EXPECT_EQ(qrm::nowMs(), start + 4 * 3600 * 6000LL);

    clock.setNow(start);
    EXPECT_EQ(qrm::nowSeconds(), start / 1000);

    qrm::setClock(nullptr);
    EXPECT_GT(qrm::nowMs(), start + 365LL * 86400 * 1000); // back on the real clock
}
