/*
 * Builds the list of recordings a backup plan has to fetch, by logging in to the device of each
 * planned channel and paging through its file search. run() does this on its own thread:
 * planWindow gives the time span and channels, searchEntry logs in and calls findFiles page by
 * page, and the finished list is stored and saved at the end. A channel whose search broke off is
 * kept as incomplete, and resumeSearch later goes on from its last file through the same
 * searchEntry. The methods share state in members: findFiles reports its progress in m_pageReach
 * and m_gaveUp, and takes its clipping point from m_clipFrom. stop() sets a flag that the loops
 * and pauses look at, so stopping is cooperative.
 */
#include "backup/BackupTaskQuery.h"

#include <algorithm>
#include <cstring>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "backup/DeviceLogin.h"
#include "datacenter/DataCenter.h"
#include "log/OperationLog.h"
#include "mail/EmailSender.h"
#include "qrm_clock.h"
#include "records/records.h"
#include "records/task_info.h"
#include "settings/settings.h"
#include "utils/utils.h"

// One search result: the span to download, cut to the search window, beside the times of the
// device's own record.
struct BackupTaskQuery::FoundFile {
    FILE_INFO info;
    KVX_TIME recordStart;
    KVX_TIME recordEnd;
};

// What a plan asks for on one day. The condition is a template: the channel and the times are
// filled in for each search on a copy. The position in channels is the entry number that items
// keep as their CameraIndex.
struct BackupTaskQuery::Window {
    KVX_SEARCH_COND cond;
    KVX_TIME start;
    KVX_TIME end;
    PLAN_CHANNEL channels[MAX_GROUP_CHANNEL_NUM];
};

namespace {

// Pause before each login try.
constexpr int64_t kLoginPauseMs = 1000;
// Step in which long pauses look at the stop flag.
constexpr int64_t kPauseStepMs = 100;
// Pause after a "still searching" answer, and how many in a row are borne.
constexpr int64_t kBusyPauseMs = 20;
// With a 20 ms pause after each answer, 1500 busy answers in a row amount to about 30 seconds
// before the search is given up.
constexpr int kMaxBusyAnswers = 1500;
// Tries to re-open a search after a clipped first file, and the pause
// between failed tries.
constexpr int kReopenTries = 3;
constexpr int64_t kReopenPauseMs = 100;

// The factors 13 and 32 leave room for months up to 12 and days up to 31, so keys sort like dates.
// 31 January 2024 has the day part 842047 and 1 February has 842049: the order holds, but a
// difference is not a duration.
int64_t seconds(const KVX_TIME &t)
{
    // Ordered key of a full date-time; not a count of real seconds.
    return ((((static_cast<int64_t>(t.dwYear) * 13 + t.dwMonth) * 32 + t.dwDay) * 24 + t.dwHour) * 60 +
            t.dwMinute) *
               60 +
           t.dwSecond;
}

bool isLaterThan(const KVX_TIME &a, const KVX_TIME &b)
{
    return seconds(a) > seconds(b);
}

bool sameTime(const KVX_TIME &a, const KVX_TIME &b)
{
    return seconds(a) == seconds(b);
}

// Carries over into the next minute, day or year, so 31 December 23:59:59 becomes 1 January
// 00:00:00. A time that is no valid date is returned unchanged.
KVX_TIME oneSecondLater(const KVX_TIME &t)
{
    // Calendar arithmetic only: no local-time rules apply.
    const QDateTime next =
        QDateTime(QDate(t.dwYear, t.dwMonth, t.dwDay), QTime(t.dwHour, t.dwMinute, t.dwSecond), Qt::UTC).addSecs(1);
    if (!next.isValid())
        return t;
    KVX_TIME out;
    out.dwYear = next.date().year();
    out.dwMonth = next.date().month();
    out.dwDay = next.date().day();
    out.dwHour = next.time().hour();
    out.dwMinute = next.time().minute();
    out.dwSecond = next.time().second();
    return out;
}

KVX_TIME toKvxTime(const QDate &day, int hour, int minute, int second)
{
    KVX_TIME t;
    t.dwYear = day.year();
    t.dwMonth = day.month();
    t.dwDay = day.day();
    t.dwHour = hour;
    t.dwMinute = minute;
    t.dwSecond = second;
    return t;
}

QDate today()
{
    return QDateTime::fromMSecsSinceEpoch(qrm::nowMs()).date();
}

SYSTEM_CONFIG systemConfig()
{
    SYSTEM_CONFIG config;
    if (g_systemConfig)
        g_systemConfig->get(&config);
    return config;
}

void sendMail(const QString &text)
{
    if (Email::EmailSender *sender = Email::EmailSender::instance())
        sender->send(text);
}

} // namespace

// planKind 0 stands for a group plan with a weekly schedule and 1 for a manual plan. run() returns
// at once for other kinds.
BackupTaskQuery::BackupTaskQuery(int planIndex, bool isPast, int planKind)
    : QThread(nullptr),
      m_kind(planKind),
      m_stop(false),
      m_loginFailed(false),
      m_plan(planIndex),
      m_past(isPast),
      m_loginId(-1)
{
}

BackupTaskQuery::~BackupTaskQuery() = default;

// Maps a plan's file type to the type the device search expects. Types outside the listed four, 0
// included, give 255.
int BackupTaskQuery::fileTypeToSearchType(int fileType)
{
    switch (fileType) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 8: return 6;
    default: return 255;
    }
}

// Undoes fileTypeToSearchType for the record types 0, 1, 2 and 6. The last two entries are out of
// sequence: 6 becomes 8 and 7 stays 7. A type outside 0 to 7 gives 0.
int BackupTaskQuery::recordTypeToFileType(int recordType)
{
    static const int kMap[8] = {1, 2, 3, 4, 5, 6, 8, 7};
    if (recordType < 0 || recordType > 7)
        return 0;
    return kMap[recordType];
}

// Maps a plan's stream type to the search's numbering, which differs: 0 becomes 3 and 1 stays 1.
// Other values become 0, which searches every stream and makes searchEntry merge the results.
int BackupTaskQuery::streamTypeToSearchStream(int streamType)
{
    switch (streamType) {
    case 0: return 3;
    case 1: return 1;
    default: return 0;
    }
}

// Sets the flag and returns without waiting. The thread may still be inside a device call and ends
// at its next check.
void BackupTaskQuery::stop()
{
    m_stop.store(true);
}

// Sleeps in steps of at most 100 ms and returns false once a stop is requested. A pause of 1000 ms
// takes ten steps, one of 20 ms a single short step. Callers must treat false as an order to
// leave.
bool BackupTaskQuery::pause(int64_t ms)
{
    for (int64_t waited = 0; waited < ms; waited += kPauseStepMs) {
        if (stopRequested())
            return false;
        qrm::sleepMs(std::min(kPauseStepMs, ms - waited));
    }
    return !stopRequested();
}

void BackupTaskQuery::logoutOwn()
{
    if (m_loginId >= 0)
        KVX_Logout_V30(m_loginId);
    // Resetting the id makes a second call harmless, which the stop paths rely on when the session
    // has already been closed.
    m_loginId = -1;
}

void BackupTaskQuery::clearOwnList()
{
    if (!g_dataCenter || m_plan < 0 || m_plan >= TASK_LIST_PLAN_NUM)
        return;
    if (m_kind == 0)
        g_dataCenter->m_taskLists[m_plan][0].clear();
    else if (m_kind == 1)
        g_dataCenter->m_manualTaskLists[m_plan].clear();
}

// Ends a stopped run: the session that searchEntry left open is logged out, and the plan's list is
// left empty instead of half built.
void BackupTaskQuery::finishStopped()
{
    logoutOwn();
    clearOwnList();
}

// Works out the search window for the item's day. False means that there is nothing to search: the
// plan no longer exists or its schedule is not enabled for that day.
bool BackupTaskQuery::planWindow(const QDate &itemDay, Window &out)
{
    std::memset(&out.cond, 0, sizeof(out.cond));
    // The GUI thread may change the plans meanwhile: a copy taken under the
    // store's plan lock.
    if (m_kind == 0) {
        GROUP_INFO plan;
        if (!g_dataCenter->copyGroup(m_plan, plan))
            return false;
        // Row 0 applies to every day when it is enabled. Otherwise the row is Qt's day of the
        // week, where Monday is 1 and Sunday 7, so a Wednesday uses row 3.
        int row = 0;
        if (!plan.Schedule[0].IsEanbel) {
            row = itemDay.dayOfWeek();
            if (!plan.Schedule[row].IsEanbel)
                return false;
        }
        const WEEKDAY_SCHEDULE &schedule = plan.Schedule[row];
        // FileDate counts days back from the item's day. With a FileDate of 1, an item of the 10th
        // searches recordings of the 9th. Start and end both fall on that one day.
        const QDate fileDay = itemDay.addDays(-schedule.FileDate);
        out.start = toKvxTime(fileDay, schedule.FileStartTime.Hour, schedule.FileStartTime.Minute,
                              schedule.FileStartTime.Second);
        out.end = toKvxTime(fileDay, schedule.FileEndTime.Hour, schedule.FileEndTime.Minute,
                            schedule.FileEndTime.Second);
        out.cond.fileType = fileTypeToSearchType(schedule.FileType);
        out.cond.streamType = static_cast<uint8_t>(streamTypeToSearchStream(plan.StreamType));
        std::copy(std::begin(plan.Channels), std::end(plan.Channels), out.channels);
    } else {
        // A free slot holds no plan (and zeroed channel entries).
        MANUAL_PLAN_INFO plan;
        if (!g_dataCenter->copyManualPlan(m_plan, plan))
            return false;
        out.start = plan.FileStartTime;
        out.end = plan.FileEndTime;
        out.cond.fileType = fileTypeToSearchType(plan.FileType);
        out.cond.streamType = static_cast<uint8_t>(streamTypeToSearchStream(plan.StreamType));
        std::copy(std::begin(plan.Channels), std::end(plan.Channels), out.channels);
    }
    out.cond.lockState = 255;
    out.cond.reserved1 = 0;
    return true;
}

// Writes the failure to the log and signals it in every case. The mail depends on the general mail
// setting.
void BackupTaskQuery::reportFailure(const QString &text, short deviceSlot)
{
    writeLog(LOG_TYPE_EXCEPTION, LOG_SUB_DEVICE_FAILURE, text);
    emit signalConnectDeviceFail(m_plan, m_kind, 0, deviceSlot, text);
    if (systemConfig().IsEnableEmail)
        sendMail(text);
}

void BackupTaskQuery::run()
{
    if (!g_dataCenter || m_plan < 0 || m_plan >= TASK_LIST_PLAN_NUM || (m_kind != 0 && m_kind != 1))
        return;

    // The old list goes first, so a plan without a window today ends with an empty list and not
    // with yesterday's items.
    clearOwnList();
    const QDate itemDay = m_kind == 0 && m_past ? today().addDays(-1) : today();
    Window window;
    if (!planWindow(itemDay, window))
        return;

    // Collected locally and handed over in one step at the end, so the data center does not hold a
    // list with some channels still missing.
    TaskInfoList built;
    for (int entry = 0; entry < MAX_GROUP_CHANNEL_NUM; ++entry) {
        if (stopRequested()) {
            finishStopped();
            return;
        }
        const PLAN_CHANNEL pair = window.channels[entry];
        if (pair.DeviceID < 0)
            continue;
        DEVICE_INFO *device = g_dataCenter->device(static_cast<unsigned>(pair.DeviceID));
        if (!device)
            continue;
        const short deviceSlot = pair.DeviceID;
        const QString channelName = g_dataCenter->channelNameOfSlot(m_plan, m_kind, entry);

        // Every channel searches the whole window.
        KVX_SEARCH_COND cond = window.cond;
        cond.channel = pair.CameraIndex;
        std::vector<FoundFile> collected;
        uint32_t loginError = 0;
        const SearchEnd end = searchEntry(device, deviceSlot, cond, window.start, window.end, collected, loginError);
        if (end == SearchEnd::Stopped) {
            finishStopped();
            return;
        }

        TASK_INFO item;
        item.TaskTime = itemDay;
        item.GroupID = static_cast<int16_t>(m_plan);
        // Holds the entry number within the plan and not the device's channel number. resumeSearch
        // uses it to find the device and channel again.
        item.CameraIndex = static_cast<int16_t>(entry);
        for (const FoundFile &found : collected) {
            item.appendFile(found.info);
            item.TotalChannelSize += found.info.FileSize;
        }

        if (end == SearchEnd::LoginFailed || end == SearchEnd::GaveUp) {
            // Kept, with what was found, so that the search goes on later:
            // a channel not searched to the window's end is never done.
            item.DownloadState = TASK_STATE_SEARCH_INCOMPLETE;
            // Set because the failure is reported just below. A later resumeSearch that fails
            // again then stays quiet.
            item.SearchFailureReported = true;
            built.append(item);
            reportSearchEnd(end, entry, deviceSlot, loginError);
            continue;
        }
        if (!item.FileList.isEmpty() && item.TotalChannelSize > 0)
            built.append(item);
        if (item.FileList.isEmpty()) {
            const QString text = channelName + " " + tr("no video to backup");
            writeLog(LOG_TYPE_EXCEPTION, LOG_SUB_DEVICE_FAILURE, text);
            emit signalConnectDeviceFail(m_plan, m_kind, 0, deviceSlot, text);
        }
    }

    // A stop that came during the last channel is caught here, before the list is stored and
    // saved.
    if (stopRequested()) {
        finishStopped();
        return;
    }
    if (m_kind == 0)
        g_dataCenter->m_taskLists[m_plan][0] = built;
    else
        g_dataCenter->m_manualTaskLists[m_plan] = built;
    g_dataCenter->saveTaskList(m_plan, m_kind, 0);
}

// Turns a failed or abandoned search into a report. A channel without a name is not reported.
void BackupTaskQuery::reportSearchEnd(SearchEnd end, int entry, short deviceSlot, uint32_t loginError)
{
    const QString channelName = g_dataCenter->channelNameOfSlot(m_plan, m_kind, entry);
    if (channelName.isEmpty())
        return;
    if (end == SearchEnd::LoginFailed) {
        const QString reason = loginFailureSuffix(deviceSlot, loginError);
        reportFailure(tr("Get Backup Task Work List Failed.Connect Device ") + channelName + tr(" Error:") +
                          QString::number(loginError) + reason,
                      deviceSlot);
    }
    else if (end == SearchEnd::GaveUp)
        reportFailure(tr("Get Backup Task Work List Failed.Search Incomplete ") + channelName, deviceSlot);
}

// Keeps one entry for each span when a search over every stream lists it several times. Two files
// of 10:00 to 10:30 with 400 and 100 bytes become one entry, measured anew with 400 as the upper
// bound. It needs the session in m_loginId to be still open.
void BackupTaskQuery::mergeStreams(std::vector<FoundFile> &files, const KVX_SEARCH_COND &cond)
{
    std::vector<FoundFile> kept;
    kept.reserve(files.size());
    for (const FoundFile &found : files) {
        // The device lists its records by start: a span's other stream is
        // among the kept files of the same start.
        auto same = kept.rbegin();
        // Walks back through the kept files with this start until one also has the same stop.
        // Files that start together but end at different times are therefore kept apart.
        while (same != kept.rend() && sameTime(same->info.FileStartTime, found.info.FileStartTime) &&
               !sameTime(same->info.FileStopTime, found.info.FileStopTime))
            ++same;
        if (same == kept.rend() || !sameTime(same->info.FileStartTime, found.info.FileStartTime)) {
            kept.push_back(found);
            continue;
        }
        if (same->info.FileSize != found.info.FileSize) {
            const int64_t bound = std::max(same->info.FileSize, found.info.FileSize);
            same->info.FileSize =
                measureSpan(m_loginId, cond, same->info.FileStartTime, same->info.FileStopTime, bound);
        }
    }
    files.swap(kept);
}

// Logs in, collects the files between the two times and logs out again. When it returns Stopped
// the session may still be open, and the caller has to close it. Files found before a failure stay
// in collected.
BackupTaskQuery::SearchEnd BackupTaskQuery::searchEntry(DEVICE_INFO *device, short deviceSlot, KVX_SEARCH_COND &cond,
                                                         const KVX_TIME &from, const KVX_TIME &to,
                                                         std::vector<FoundFile> &collected, uint32_t &loginError)
{
    m_loginId = -1;
    KVX_LOGIN_INFO loginRecord;
    std::memset(&loginRecord, 0, sizeof(loginRecord));
    if (!connectDevice(device, &m_loginId, deviceSlot, &loginRecord)) {
        // Read before the stop check and the return, so that the caller can name the reason of the
        // failed login.
        loginError = KVX_GetLastError();
        if (stopRequested())
            return SearchEnd::Stopped;
        m_loginFailed.store(true);
        return SearchEnd::LoginFailed;
    }

    // Paging: every search goes on from the end of the files found so far
    // (the cursor), whatever the device's page cap, for as long as a search
    // brings a record not found before. A record that only reaches the
    // cursor (a device that lists the window's edges, or one found before)
    // is an empty span from there and is dropped by findFiles.
    KVX_TIME cursor = from;
    cond.stopTime = to;
    SearchEnd end = SearchEnd::Complete;
    bool nudged = false;
    for (bool first = true; !stopRequested(); first = false) {
        // The cursor has reached the end of the window. The first search is exempt, so the device
        // is asked at least once.
        if (!first && !isLaterThan(to, cursor))
            break;
        // A search that brought nothing new may have been filled by records
        // that only reach the cursor (a page cap smaller than their number):
        // the next one starts a second later, and clips at the cursor still.
        cond.startTime = nudged ? oneSecondLater(cursor) : cursor;
        m_clipFrom = nudged ? &cursor : nullptr;
        int skipped = 0;
        std::vector<FoundFile> page;
        const bool searched = findFiles(page, &skipped, cond, m_loginId, deviceSlot);
        m_clipFrom = nullptr;
        // Added before the result is checked, so a page that broke off halfway still contributes
        // the files it found.
        collected.insert(collected.end(), page.begin(), page.end());
        if (!searched) {
            if (m_gaveUp)
                end = SearchEnd::GaveUp;
            break;
        }
        if (page.empty() && skipped == 0)
            break;
        // Say a page reaches 08:00: the next search starts at 08:00. If it brings only a record
        // ending at 08:00, the cursor stays and the following search starts at 08:00:01. If that
        // one gets no further than 08:00 either, the paging ends. This keeps the loop from running
        // forever on the same answer.
        if (isLaterThan(m_pageReach, cursor)) {
            cursor = m_pageReach;
            nudged = false;
        } else if (nudged) {
            // Nothing new a second later either: a device that repeats itself.
            break;
        } else {
            nudged = true;
        }
    }
    if (stopRequested())
        return SearchEnd::Stopped;
    // Every stream was searched (adaptive plan): one playback per span.
    if (cond.streamType == 0)
        mergeStreams(collected, cond);
    // Comes after the merge, because measuring a merged span opens a playback on this session.
    logoutOwn();
    return end;
}

// Goes on with an incomplete item's search and returns the bytes added to its total. The item
// stays incomplete after a stop, a failed login or another broken search, so it can be tried
// again.
int64_t BackupTaskQuery::resumeSearch(TASK_INFO &item)
{
    if (!g_dataCenter || item.DownloadState != TASK_STATE_SEARCH_INCOMPLETE || (m_kind != 0 && m_kind != 1) ||
        m_plan < 0 || m_plan >= TASK_LIST_PLAN_NUM)
        return 0;
    const int entry = item.CameraIndex;
    Window window;
    if (entry < 0 || entry >= MAX_GROUP_CHANNEL_NUM || !planWindow(item.TaskTime, window)) {
        // The plan no longer has this window: nothing is left to search.
        item.DownloadState = TASK_STATE_NEW;
        return 0;
    }
    const PLAN_CHANNEL pair = window.channels[entry];
    DEVICE_INFO *device = pair.DeviceID < 0 ? nullptr : g_dataCenter->device(static_cast<unsigned>(pair.DeviceID));
    if (!device)
        return 0;

    KVX_SEARCH_COND cond = window.cond;
    cond.channel = pair.CameraIndex;
    const FILE_INFO *last = item.FileList.isEmpty() ? nullptr : item.FileList.last();
    // The search continues at the end of the last listed file. If that file ends at 14:00 in a
    // window from 08:00, the new search covers 14:00 to the window's end; an empty list starts
    // over at 08:00.
    const KVX_TIME from = last && isLaterThan(last->FileStopTime, window.start) ? last->FileStopTime : window.start;
    std::vector<FoundFile> found;
    uint32_t loginError = 0;
    // Silences connectDevice and findFiles for a failure already reported. It is set back right
    // after the search, so it does not carry over to another item.
    m_quiet = item.SearchFailureReported;
    const SearchEnd end = searchEntry(device, pair.DeviceID, cond, from, window.end, found, loginError);
    m_quiet = false;
    if (end == SearchEnd::Stopped) {
        // Files found before the stop are not added, so the next attempt starts from the same
        // point and finds them again.
        logoutOwn();
        return 0;
    }
    if (end == SearchEnd::LoginFailed) {
        if (!item.SearchFailureReported)
            reportSearchEnd(end, entry, pair.DeviceID, loginError);
        item.SearchFailureReported = true;
        return 0;
    }

    auto first = found.begin();
    // A first result with exactly the last file's start and stop is that same file, and appending
    // it would download it twice and count its size twice.
    if (first != found.end() && last && sameTime(first->info.FileStartTime, last->FileStartTime) &&
        sameTime(first->info.FileStopTime, last->FileStopTime))
        ++first;
    int64_t added = 0;
    for (auto it = first; it != found.end(); ++it) {
        item.appendFile(it->info);
        added += it->info.FileSize;
    }
    item.TotalChannelSize += added;
    if (end == SearchEnd::Complete) {
        item.DownloadState = TASK_STATE_NEW;
        item.SearchFailureReported = false;
    } else {
        // The search broke off again. The files it did find are already appended, so the next
        // attempt starts after them.
        if (!item.SearchFailureReported)
            reportSearchEnd(end, entry, pair.DeviceID, loginError);
        item.SearchFailureReported = true;
    }
    return added;
}

// Opens a session of this search's own and does not join the shared one of the download tasks. It
// waits before every try, the first included, and makes at least one try even if the setting is 0.
bool BackupTaskQuery::connectDevice(DEVICE_INFO *device, int *loginId, int deviceSlot, void *loginRecord)
{
    if (!device || !loginId)
        return false;
    const SYSTEM_CONFIG config = systemConfig();
    const int tries = std::max(1, static_cast<int>(config.ReconnetNum));
    QMutex *lock = deviceLoginMutex(deviceSlot);
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (!pause(kLoginPauseMs)) {
            // Stopped: the caller logs out and empties the list on this thread.
            if (*loginId >= 0)
                KVX_Logout_V30(*loginId);
            *loginId = -1;
            return false;
        }
        *loginId = loginDeviceOnce(device, loginRecord, lock);
        if (*loginId >= 0)
            return true;
    }
    // A resumed search whose failure is already reported mails nothing again.
    if (config.IsEnableEmail && config.EmailWhenBackupException && !m_quiet) {
        char name[sizeof(DEVICE_INFO::DeviceName)];
        {
            // The name is copied under the device's lock and used after it is released, so the
            // lock is not held while the mail is sent.
            QMutexLocker locker(lock);
            std::memcpy(name, device->DeviceName, sizeof(name));
        }
        name[sizeof(name) - 1] = '\0';
        sendMail(tr("connect device %1 error").arg(fieldQString(name)));
    }
    return false;
}

// Asks the device how many bytes a playback of the span would bring, without starting it. The
// answer counts if it lies between 1 and recordSize. For a record of 900 bytes a total of 450 is
// taken, while 0, 1000 or a failed call gives 900.
int64_t BackupTaskQuery::measureSpan(int loginId, const KVX_SEARCH_COND &cond, const KVX_TIME &start,
                                     const KVX_TIME &end, int64_t recordSize)
{
    // The playback the download will make: of the plan's stream, or by time
    // (the adaptive stream).
    int32_t play = -1;
    if (cond.streamType == 3 || cond.streamType == 1) {
        KVX_PLAY_COND playCond;
        std::memset(&playCond, 0, sizeof playCond);
        playCond.channel = cond.channel;
        playCond.startTime = start;
        playCond.stopTime = end;
        // Turns the search's stream number back into the playback's: 3 becomes 0 and 1 stays 1,
        // the reverse of streamTypeToSearchStream.
        playCond.streamType = cond.streamType == 3 ? 0 : 1;
        play = KVX_PlayBackByTime_V40(loginId, &playCond);
    } else {
        play = KVX_PlayBackByTime(loginId, cond.channel, &start, &end, nullptr);
    }
    if (play < 0)
        return recordSize;
    uint64_t total = 0;
    const int ok = KVX_PlayBackControl_V40(play, KVX_PLAY_GET_TOTAL, nullptr, 0, &total, nullptr);
    // Stopped before the result is judged, so no return below leaves the playback open.
    KVX_StopPlayBack(play);
    if (!ok || total < 1 || total > static_cast<uint64_t>(recordSize))
        return recordSize;
    return static_cast<int64_t>(total);
}

// Replaces the search handle by a new one for the same condition and reads past the records
// already handled. With consumed at 1, the next record the caller reads is the second. After a
// failure the handle may be open or -1, and the caller closes it if needed.
bool BackupTaskQuery::reopenAfter(int32_t &handle, const KVX_SEARCH_COND &cond, int loginId, int consumed)
{
    for (int attempt = 0; attempt < kReopenTries; ++attempt) {
        // In the first round this closes the caller's own handle, in later rounds the one left by
        // the failed try.
        if (handle >= 0)
            KVX_FindClose_V30(handle);
        handle = -1;
        if (attempt > 0 && !pause(kReopenPauseMs))
            return false;
        if (stopRequested())
            return false;
        handle = KVX_FindFile_V40(loginId, &cond);
        if (handle < 0)
            continue;
        int read = 0;
        int busy = 0;
        while (read < consumed) {
            if (stopRequested())
                return false;
            KVX_FOUND_FILE record;
            std::memset(&record, 0, sizeof(record));
            const int32_t answer = KVX_FindNextFile_V40(handle, &record);
            if (answer == KVX_FIND_FOUND) {
                ++read;
                busy = 0;
            } else if (answer == KVX_FIND_BUSY && ++busy <= kMaxBusyAnswers) {
                if (!pause(kBusyPauseMs))
                    return false;
            } else {
                // The search ended or failed before reaching the old place, so this try is dropped
                // and the next one opens a new search.
                break;
            }
        }
        if (read == consumed)
            return true;
    }
    return false;
}

// Runs one search and returns its files cut to the window. True means that the device came to the
// end of its list. After false, m_gaveUp tells a broken search from a stop, and out holds what was
// found until then.
bool BackupTaskQuery::findFiles(std::vector<FoundFile> &out, int *skipped, KVX_SEARCH_COND &cond, int loginId,
                                short deviceSlot)
{
    int localSkipped = 0;
    int &counter = skipped ? *skipped : localSkipped;
    counter = 0;
    out.clear();
    m_gaveUp = false;

    int32_t handle = KVX_FindFile_V40(loginId, &cond);
    if (handle < 0) {
        if (!m_quiet) {
            const QString text = tr("Find file error! ERROR: %1").arg(KVX_GetLastError());
            writeLog(LOG_TYPE_EXCEPTION, LOG_SUB_DEVICE_FAILURE, text);
            emit signalConnectDeviceFail(m_plan, m_kind, 0, deviceSlot, text);
        }
        // The channel was not searched.
        m_gaveUp = true;
        return false;
    }

    // A search that starts past the cursor of the paging loop clips at it.
    const KVX_TIME windowStart = m_clipFrom ? *m_clipFrom : cond.startTime;
    const KVX_TIME windowEnd = cond.stopTime;
    // Starts at the lower edge, so it moves past the caller's cursor only if a record really
    // reaches further.
    m_pageReach = windowStart;
    int consumed = 0;
    int busy = 0;
    bool result = false;
    for (;;) {
        if (stopRequested()) {
            result = false;
            break;
        }
        KVX_FOUND_FILE record;
        std::memset(&record, 0, sizeof(record));
        const int32_t answer = KVX_FindNextFile_V40(handle, &record);
        if (answer == KVX_FIND_BUSY) {
            if (++busy > kMaxBusyAnswers) {
                m_gaveUp = true;
                result = false;
                break;
            }
            if (!pause(kBusyPauseMs)) {
                result = false;
                break;
            }
            continue;
        }
        if (answer == KVX_FIND_FAILED) {
            // The rest of the window was not searched.
            m_gaveUp = true;
            result = false;
            break;
        }
        if (answer != KVX_FIND_FOUND) {
            result = true;
            break;
        }
        // Busy answers count in a row, so a slow device that keeps delivering records is not given
        // up.
        busy = 0;
        // Counts skipped records too, because reopenAfter has to read past exactly as many as the
        // device has returned.
        ++consumed;

        const KVX_TIME s = record.startTime;
        const KVX_TIME e = record.stopTime;
        const int64_t recordSize = record.fileSize;
        // The comparison is strict, so a record that starts exactly at the window's start takes
        // the clipping branch and is measured.
        const bool startsInside = isLaterThan(s, windowStart);
        const bool endsOutside = isLaterThan(e, windowEnd);
        // Cut to the window's end, so that a record running past it brings the cursor exactly to
        // the end and stops the paging.
        const KVX_TIME &reach = endsOutside ? windowEnd : e;
        if (isLaterThan(reach, m_pageReach))
            m_pageReach = reach;

        FoundFile found;
        found.recordStart = s;
        found.recordEnd = e;
        found.info.DownloadState = FILE_STATE_NEW;
        found.info.FileType = static_cast<uint8_t>(recordTypeToFileType(record.recordType));
        bool clippedBefore = false;
        if (!startsInside) {
            // In a window from 08:00 to 18:00, a record of 07:30 to 08:20 becomes 08:00 to 08:20,
            // and one of 07:00 to 19:00 becomes the whole window. Only the first sets
            // clippedBefore and has the search opened again below.
            found.info.FileStartTime = windowStart;
            found.info.FileStopTime = endsOutside ? windowEnd : e;
            clippedBefore = !endsOutside;
        } else if (endsOutside) {
            found.info.FileStartTime = s;
            found.info.FileStopTime = windowEnd;
        } else if (sameTime(s, e)) {
            // A record of no length: nothing to fetch, but it fills the page.
            ++counter;
            continue;
        } else {
            found.info.FileStartTime = s;
            found.info.FileStopTime = e;
            // The span is the whole record, so the device's size holds and no playback is opened
            // to measure it.
            found.info.FileSize = recordSize;
            out.push_back(found);
            continue;
        }

        // A clipped span that is empty holds nothing to fetch.
        if (!isLaterThan(found.info.FileStopTime, found.info.FileStartTime)) {
            // A record of 07:00 to 08:00 in a window from 08:00 ends up here as 08:00 to 08:00. It
            // is counted, so that the caller does not take the page for an empty one.
            ++counter;
            continue;
        }
        found.info.FileSize =
            measureSpan(loginId, cond, found.info.FileStartTime, found.info.FileStopTime, recordSize);
        out.push_back(found);

        if (clippedBefore && !reopenAfter(handle, cond, loginId, consumed)) {
            // reopenAfter also fails on a stop, which must not pass for a search that was given
            // up.
            m_gaveUp = !stopRequested();
            result = false;
            break;
        }
    }
    // The handle is -1 if the last try to open the search again failed, and then there is nothing
    // to close.
    if (handle >= 0)
        KVX_FindClose_V30(handle);
    return result;
}
