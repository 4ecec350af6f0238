// File search: records, paging, filters, busy answers and failures.
#include "korvex_test_util.h"

using harbrook_test::RecorderSim;
using namespace kvxtest;

namespace {

// Searches run against a simulated recorder through condition(), which builds the query, and
// walk(), which reads it to its end. Channel 1 holds 300 main-stream records of one minute without
// gaps, from 00:00 to 05:00, and one sub-stream record; channel 2 holds one record of no length
// and one each of types 1 and 2. The expected counts rest on these lines, so a change here shifts
// them. Tests that need trouble switch on a fault by command before they open the search.
const char* kScenario = R"(
device nvr port=0 password=pw analog=4 first=1
records nvr ch=1 stream=main start=todayT00:00:00 count=300 length=60 gap=0 type=0 size=6000
record nvr ch=1 stream=sub start=todayT00:00:00 end=todayT01:00:00 type=0 size=36000
record nvr ch=2 stream=main start=todayT10:00:00 end=todayT10:00:00 type=0 size=0
record nvr ch=2 stream=main start=todayT10:05:00 end=todayT10:10:00 type=1 size=3000
record nvr ch=2 stream=main start=todayT10:20:00 end=todayT10:30:00 type=2 size=5000
)";

// Type 255 matches all types. Stream 3, the default, returns main-stream records only, 1 the
// sub-stream and 0 both; 2 is refused as a bad parameter.
KVX_SEARCH_COND condition(int channel, const KVX_TIME& s, const KVX_TIME& e, int type = 255, uint8_t stream = 3) {
    KVX_SEARCH_COND c{};
    c.channel = channel;
    c.fileType = type;
    c.lockState = 255;
    c.startTime = s;
    c.stopTime = e;
    c.streamType = stream;
    return c;
}

// Reads a search to its end; answers other than 1000 are collected in order.
struct Walk {
    std::vector<KVX_FOUND_FILE> records;
    std::vector<int32_t> others;
};

// The limit bounds the number of calls, so a search that stays busy cannot hang the test. A busy
// answer is recorded and asked again at once.
Walk walk(int32_t find, int limit = 100000) {
    Walk w;
    for (int i = 0; i < limit; ++i) {
        KVX_FOUND_FILE d;
        // The fill pattern shows up fields that the library leaves untouched; a test checks that a
        // reserved byte reads zero afterwards.
        std::memset(&d, 0xCD, sizeof d);
        int32_t r = KVX_FindNextFile_V40(find, &d);
        if (r == KVX_FIND_FOUND) {
            w.records.push_back(d);
            continue;
        }
        w.others.push_back(r);
        if (r != KVX_FIND_BUSY) break;
    }
    return w;
}

class Search : public LoggedInTest {
protected:
    Search() : LoggedInTest(kScenario) {}
};

}  // namespace

TEST_F(Search, ReturnsEveryRecordInOrderAcrossBatches) {
    // The six-hour window is wider than the five hours of records, so the search has to end
    // because the records run out.
    auto c = condition(1, at(0, 0), at(0, 6));
    int32_t find = KVX_FindFile_V40(id_, &c);
    ASSERT_GE(find, 0) << KVX_GetLastError();
    Walk w = walk(find);
    ASSERT_EQ(w.records.size(), 300u);
    EXPECT_EQ(w.others, std::vector<int32_t>{KVX_FIND_END});
    for (size_t i = 0; i < w.records.size(); ++i) {
        const auto& r = w.records[i];
        // Record i starts i minutes after midnight; the last, i = 299, starts at 17940 s, which is
        // 04:59.
        int64_t start = recsim::todayStart() + static_cast<int64_t>(i) * 60;
        ASSERT_EQ(kvxwire::toSeconds(r.startTime), start) << i;
        ASSERT_EQ(kvxwire::toSeconds(r.stopTime), start + 60) << i;
        ASSERT_EQ(r.fileSize, 6000u);
        ASSERT_EQ(r.recordType, 0);
        ASSERT_EQ(r.reserved1[0], 0) << "record cleared before it is filled";
    }
    // A null buffer is refused even while the handle is open.
    EXPECT_EQ(KVX_FindNextFile_V40(find, nullptr), -1);
    EXPECT_EQ(KVX_FindClose_V30(find), 1);
    KVX_FOUND_FILE d{};
    EXPECT_EQ(KVX_FindNextFile_V40(find, &d), -1) << "closed handle";
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_PARAMETER));
}

// A capped search ends like a complete one, so a caller who wants everything has to search again
// from the last end time until nothing comes.
TEST_F(Search, PageCapEndsOneSearchAndTheNextStartsFromItsEnd) {
    ASSERT_EQ(sim_->command("fault nvr page_cap=120"), "OK");
    auto c = condition(1, at(0, 0), at(0, 6));
    int32_t find = KVX_FindFile_V40(id_, &c);
    ASSERT_GE(find, 0);
    Walk first = walk(find);
    KVX_FindClose_V30(find);
    ASSERT_EQ(first.records.size(), 120u);

    // 120 records of one minute end at 02:00, so the second search begins there and its first
    // record is the one from 02:00 to 02:01.
    c.startTime = first.records.back().stopTime;
    find = KVX_FindFile_V40(id_, &c);
    ASSERT_GE(find, 0);
    Walk second = walk(find);
    KVX_FindClose_V30(find);
    ASSERT_EQ(second.records.size(), 120u);
    EXPECT_EQ(kvxwire::toSeconds(second.records.front().startTime),
              kvxwire::toSeconds(first.records.back().stopTime))
        << "a record ending at the window start is not returned again";
}

TEST_F(Search, FiltersByTypeStreamAndWindow) {
    // The count of 301 is the 300 main records plus the one sub-stream record. The clipping
    // window, 10:06 to 10:07, lies inside the record from 10:05 to 10:10, and the empty one begins
    // an hour after channel 1's last main record.
    struct Case {
        const char* what;
        int channel;
        KVX_TIME start, end;
        int type;
        uint8_t stream;
        size_t expected;
    } cases[] = {
        {"all types, zero-length record inside the window counts", 2, at(0, 9), at(0, 11), 255, 3, 3},
        {"type 1 only", 2, at(0, 9), at(0, 11), 1, 3, 1},
        {"type 2 only", 2, at(0, 9), at(0, 11), 2, 3, 1},
        {"sub-stream only", 1, at(0, 0), at(0, 6), 255, 1, 1},
        {"both streams", 1, at(0, 0), at(0, 6), 255, 0, 301},
        {"window clipping a record on both sides", 2, at(0, 10, 6), at(0, 10, 7), 255, 3, 1},
        {"empty window", 1, at(0, 6), at(0, 7), 255, 3, 0},
    };
    for (const auto& c : cases) {
        auto cond = condition(c.channel, c.start, c.end, c.type, c.stream);
        int32_t find = KVX_FindFile_V40(id_, &cond);
        ASSERT_GE(find, 0) << c.what;
        Walk w = walk(find);
        KVX_FindClose_V30(find);
        EXPECT_EQ(w.records.size(), c.expected) << c.what;
        // A search that found nothing ends with KVX_FIND_NONE, while KVX_FIND_END follows at least
        // one record.
        EXPECT_EQ(w.others.back(), c.expected ? KVX_FIND_END : KVX_FIND_NONE) << c.what;
    }
}

TEST_F(Search, BusyAnswersComeFirstThenTheRecords) {
    ASSERT_EQ(sim_->command("fault nvr find_busy=3"), "OK");
    auto c = condition(2, at(0, 9), at(0, 11));
    int32_t find = KVX_FindFile_V40(id_, &c);
    ASSERT_GE(find, 0);
    Walk w = walk(find);
    EXPECT_EQ(w.records.size(), 3u);
    // Each busy answer is one call that returned no record, and none of the three costs a record.
    EXPECT_EQ(w.others, (std::vector<int32_t>{KVX_FIND_BUSY, KVX_FIND_BUSY, KVX_FIND_BUSY, KVX_FIND_END}));
}

TEST_F(Search, FailureAfterSomeRecordsKeepsThoseRecords) {
    ASSERT_EQ(sim_->command("fault nvr find_fail_after=130"), "OK");
    auto c = condition(1, at(0, 0), at(0, 6));
    int32_t find = KVX_FindFile_V40(id_, &c);
    ASSERT_GE(find, 0);
    Walk w = walk(find);
    // Records handed out before the failure still count; the failure arrives as the answer after
    // number 130.
    EXPECT_EQ(w.records.size(), 130u);
    EXPECT_EQ(w.others, std::vector<int32_t>{KVX_FIND_FAILED});
    // The first record serves only as a buffer here, after the count has been checked.
    EXPECT_EQ(KVX_FindNextFile_V40(find, &w.records[0]), KVX_FIND_FAILED) << "a failed search stays failed";
}

TEST_F(Search, OpeningASearchFailsWithACode) {
    // Channel 9 lies outside the four that start at 1. The fault comes last so that it cannot
    // affect the cases that must fail on their own arguments.
    struct Case {
        const char* what;
        const char* fault;
        KVX_SEARCH_COND cond;
        uint32_t code;
    } cases[] = {
        {"no such channel", nullptr, condition(9, at(0, 0), at(0, 1)), KVX_ERR_CHANNEL},
        {"window ends before it starts", nullptr, condition(1, at(0, 2), at(0, 1)), KVX_ERR_PARAMETER},
        {"impossible date", nullptr, condition(1, KVX_TIME{2024, 2, 30, 0, 0, 0}, at(0, 1)), KVX_ERR_PARAMETER},
        {"unknown stream code", nullptr, condition(1, at(0, 0), at(0, 1), 255, 2), KVX_ERR_PARAMETER},
        {"device refuses the search", "fault nvr find_error=23", condition(1, at(0, 0), at(0, 1)),
         KVX_ERR_NOT_SUPPORTED},
    };
    for (const auto& c : cases) {
        if (c.fault) {
            ASSERT_EQ(sim_->command(c.fault), "OK");
        }
        EXPECT_EQ(KVX_FindFile_V40(id_, &c.cond), -1) << c.what;
        EXPECT_EQ(KVX_GetLastError(), c.code) << c.what;
    }
    // The null condition gets the parameter code although the device was just told to refuse
    // searches with another one.
    EXPECT_EQ(KVX_FindFile_V40(id_, nullptr), -1);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_PARAMETER));
}
