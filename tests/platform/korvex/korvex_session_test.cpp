// Logins, logouts, error codes, handles and the SDK's life cycle.
#include <set>
#include <thread>

#include "korvex_test_util.h"

using harbrook_test::RecorderSim;
using namespace kvxtest;

namespace {

// Each test starts its own simulator from this scenario and follows a login id through its life:
// opened, refused, logged out or swept away by KVX_Cleanup. The error code is read directly after
// the call it belongs to, because the next call may replace it. The simulator's counters give the
// device's view, to be compared with what the client reports. The three devices differ in their
// limits: one plain, one that locks after three bad passwords and one that holds two sessions.
const char* kScenario = R"(
device nvr address=127.0.0.1 port=0 user=admin password=pw serial=SN-42 analog=6 first=3 ip_first=40
ipchannel nvr 0 kind=1
device locking address=127.0.0.1 port=0 user=admin password=pw
fault locking lock_after=3
device small address=127.0.0.1 port=0 user=admin password=pw
fault small max_sessions=2
)";

class Session : public KorvexTest {};

}  // namespace

TEST_F(Session, LoginFillsDeviceInfoAndLogoutIsCounted) {
    RecorderSim sim(kScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    KVX_LOGIN_INFO info;
    // The fill makes sure that the values checked below were written by the login and were not
    // there before.
    std::memset(&info, 0xAB, sizeof info);
    int32_t id = login(sim, "nvr", "admin", "pw", &info);
    ASSERT_GE(id, 0) << KVX_GetLastError();
    EXPECT_EQ(KVX_GetLastError(), 0u);
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&info);
    // Read through raw offsets to pin the layout of the structure: byte 52 is the number of analog
    // channels and byte 53 the first channel number, as set by analog=6 and first=3.
    EXPECT_EQ(raw[52], 6);
    EXPECT_EQ(raw[53], 3);
    EXPECT_STREQ(info.serial, "SN-42");
    EXPECT_EQ(sim.counters("nvr").sessions, 1);

    EXPECT_EQ(KVX_Logout_V30(id), 1);
    // Both logout functions work on the same ids, so the older one sees that the newer one has
    // already ended this session.
    EXPECT_EQ(KVX_Logout(id), 0) << "a second logout of the same id";
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_USER_NOT_EXIST));
    auto c = sim.counters("nvr");
    // The second logout never counted at the device: one login, one logout, no session left.
    EXPECT_EQ(c.logins, 1u);
    EXPECT_EQ(c.logouts, 1u);
    EXPECT_EQ(c.sessions, 0);
}

TEST_F(Session, LoginFailuresCarryTheirCodes) {
    RecorderSim sim(kScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // The cases share one simulator and run in order. The lock set by the fourth would hide the
    // code of the fifth, which is why that one clears it in the same command.
    struct Case {
        const char* what;
        const char* fault;  // control command before the login, or null
        const char* user;
        const char* password;
        uint32_t code;
    } cases[] = {
        {"wrong password", nullptr, "admin", "nope", KVX_ERR_PASSWORD},
        {"unknown user", nullptr, "guest", "pw", KVX_ERR_PASSWORD},
        {"empty password", nullptr, "admin", "", KVX_ERR_PASSWORD},
        {"locked user", "fault nvr locked=1", "admin", "pw", KVX_ERR_LOCKED},
        {"forced user limit", "fault nvr locked=0 login_error=5", "admin", "pw", KVX_ERR_MAX_LINKS},
    };
    for (const auto& c : cases) {
        if (c.fault) {
            ASSERT_EQ(sim.command(c.fault), "OK") << c.what;
        }
        EXPECT_LT(login(sim, "nvr", c.user, c.password), 0) << c.what;
        EXPECT_EQ(KVX_GetLastError(), c.code) << c.what;
    }
    EXPECT_EQ(sim.counters("nvr").logins, 0u);
    // One failure for each of the five cases, so every attempt reached the device, the one with an
    // empty password included.
    EXPECT_EQ(sim.counters("nvr").loginFailures, 5u);
}

TEST_F(Session, RepeatedBadPasswordsLockTheUser) {
    RecorderSim sim(kScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // The three failures that reach lock_after=3 still report a wrong password; the lock shows
    // from the fourth attempt on.
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(login(sim, "locking", "admin", "bad"), 0);
        EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_PASSWORD));
    }
    // The password is right this time, so the refusal comes from the lock alone.
    EXPECT_LT(login(sim, "locking", "admin", "pw"), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_LOCKED));
    ASSERT_EQ(sim.command("fault locking locked=0"), "OK");
    EXPECT_GE(login(sim, "locking"), 0);
}

TEST_F(Session, SessionLimitGives52UntilOneLogsOut) {
    RecorderSim sim(kScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Two sessions fill max_sessions=2, so the third login is refused although its password is
    // right.
    int32_t a = login(sim, "small"), b = login(sim, "small");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_LT(login(sim, "small"), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_MAX_USERS));
    // Only a is logged out; b stays open, so the next login takes the one free place.
    KVX_Logout_V30(a);
    // The device notices the logout before it answers the next login.
    EXPECT_GE(login(sim, "small"), 0);
}

TEST_F(Session, ConnectFailuresTimeoutsAndBadArguments) {
    RecorderSim sim(kScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    KVX_LOGIN_INFO info{};
    // Nothing listens on port 1 of 127.0.0.1.
    EXPECT_LT(KVX_Login_V30("127.0.0.1", 1, "admin", "pw", &info), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_CONNECT));

    // The bad arguments go with the port of a running device, so the failure comes from the
    // argument and not from a missing listener.
    EXPECT_LT(KVX_Login_V30(nullptr, sim.port("nvr"), "admin", "pw", &info), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_PARAMETER));
    EXPECT_LT(KVX_Login_V30("not-an-address", sim.port("nvr"), "admin", "pw", &info), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_PARAMETER));
    std::string longUser(200, 'u');
    EXPECT_LT(KVX_Login_V30("127.0.0.1", sim.port("nvr"), longUser.c_str(), "pw", &info), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_PARAMETER));

    // A login answered later than the receive time-out (4 s here).
    ASSERT_EQ(sim.command("fault nvr login_delay_ms=6000"), "OK");
    // This case comes last because the delay is set on the device and would slow down later logins
    // as well.
    EXPECT_LT(login(sim, "nvr"), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_TIMEOUT));
}

// Covers the usual failure value -1, another negative number and a large number that was never
// handed out.
TEST_F(Session, StaleAndNegativeHandlesFailCleanly) {
    RecorderSim sim(kScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    KVX_SEARCH_COND cond{};
    cond.channel = 3;
    cond.fileType = 255;
    cond.startTime = at(0, 0);
    cond.stopTime = at(0, 1);
    KVX_FOUND_FILE data{};
    uint8_t buf[116];
    int32_t pos = 0;
    for (int32_t h : {-1, -7, 999999}) {
        EXPECT_EQ(KVX_Logout_V30(h), 0);
        EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_USER_NOT_EXIST));
        EXPECT_EQ(KVX_FindFile_V40(h, &cond), -1);
        EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_USER_NOT_EXIST));
        // Only the found answer is ruled out, since a caller must not take the buffer for a
        // record.
        EXPECT_NE(KVX_FindNextFile_V40(h, &data), KVX_FIND_FOUND);
        EXPECT_EQ(KVX_FindClose_V30(h), 0);
        EXPECT_LT(KVX_PlayBackByTime(h, 3, &cond.startTime, &cond.stopTime, nullptr), 0);
        // A bad playback handle gives the parameter code, where a bad login id gives
        // KVX_ERR_USER_NOT_EXIST.
        EXPECT_EQ(KVX_PlayBackControl_V40(h, KVX_PLAY_GET_POS, nullptr, 0, &pos, nullptr), 0);
        EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_PARAMETER));
        EXPECT_EQ(KVX_StopPlayBack(h), 0);
        EXPECT_EQ(KVX_GetDVRConfig(h, KVX_GET_PICTURE_CFG, 3, buf, sizeof buf, nullptr), 0);
    }
}

TEST_F(Session, HandlesAreNeverReused) {
    RecorderSim sim(kScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    std::set<int32_t> seen;
    for (int i = 0; i < 5; ++i) {
        int32_t id = login(sim, "nvr");
        ASSERT_GE(id, 0);
        // insert() reports false in second when the id is already in the set, which would mean
        // that a logged-out id was given out again.
        EXPECT_TRUE(seen.insert(id).second) << "login id " << id << " came back";
        KVX_Logout_V30(id);
    }
    // Ids must not start over with a new KVX_Init, or a handle kept from before would point at
    // somebody else's session.
    KVX_Cleanup();
    KVX_Init();
    int32_t id = login(sim, "nvr");
    EXPECT_TRUE(seen.insert(id).second) << "login id reused after a new KVX_Init";
}

TEST_F(Session, CleanupWithOpenSessionsThenCallsFailWithNotInitialised) {
    RecorderSim sim(kScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    int32_t a = login(sim, "nvr"), b = login(sim, "nvr");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // The clean-up succeeds with two sessions open and ends them without separate logouts.
    EXPECT_EQ(KVX_Cleanup(), 1);
    EXPECT_EQ(KVX_Logout_V30(a), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_NOT_INIT));
    EXPECT_LT(login(sim, "nvr"), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_NOT_INIT));
    // Starts at -1 so that the check below proves the call wrote the code. The message can be
    // fetched although the SDK is not initialised.
    int32_t code = -1;
    EXPECT_STRNE(KVX_GetErrorMsg(&code), "");
    EXPECT_EQ(code, KVX_ERR_NOT_INIT);

    ASSERT_EQ(KVX_Init(), 1);
    // The code changes with the state: before KVX_Init the call reports a missing initialisation,
    // after it an unknown id.
    EXPECT_EQ(KVX_Logout_V30(b), 0) << "sessions of before the clean-up are gone";
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_USER_NOT_EXIST));
    // The simulator sees both connections close.
    for (int i = 0; i < 100 && sim.counters("nvr").sessions != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The device learns of the closed connections a little later, so the loop above asks up to 100
    // times, 20 ms apart, before this check decides.
    EXPECT_EQ(sim.counters("nvr").sessions, 0);
}

TEST_F(Session, LastErrorIsPerThread) {
    RecorderSim sim(kScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    EXPECT_LT(login(sim, "nvr", "admin", "bad"), 0);
    // Starts at a value the thread must overwrite; a new thread begins with no error even though
    // this one has just failed.
    uint32_t other = 99;
    std::thread([&] { other = KVX_GetLastError(); }).join();
    EXPECT_EQ(other, 0u);
    // The other thread's read has not disturbed the code kept here.
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_PASSWORD));
    ASSERT_GE(login(sim, "nvr"), 0);
    EXPECT_EQ(KVX_GetLastError(), 0u) << "success clears the last error";
}
