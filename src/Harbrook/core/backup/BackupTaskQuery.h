#pragma once
// The file query: builds one plan's work list from the recordings on its
// devices.
//
// For each of the plan's 32 channel entries the query logs in privately to the
// entry's device, searches the recordings that fall into the plan's window
// (page by page), clips files that cross the window's edges and measures the
// clipped spans, and appends one TASK_INFO per channel with something to fetch.
// The list (current list of a scheduled plan, the list of a manual plan) is
// saved at the end; a stopped query ends without saving it.
//
// Use: construct (plan index, past flag, plan kind 0 scheduled / 1 manual),
// connect its signals, start(), wait(), delete. To end it early call stop()
// directly, or connect the stop signal with Qt::DirectConnection: a queued
// call would wait behind the creator's wait(). stop() only raises a flag; the
// query notices it at its next step (within about a second), logs out and
// empties the plan's list on its own thread.
//
// A channel that was not searched to the end of the window (its login
// failed, its search could not be opened or failed part-way, the device
// answered "still searching" for too long, or the search could not be
// re-opened after a clipped first file) is a failure of the query, reported
// (log, signal, mail when mail is on); its channel's item keeps what was
// found, if anything, but is marked TASK_STATE_SEARCH_INCOMPLETE, so it is
// never counted as done. The download task searches on for such an item
// (resumeSearch) each time it comes to it; the failure of an item is reported
// once until its search reaches the window's end.
//
// A plan of the adaptive stream searches every stream: a span that both
// streams recorded is listed once, since one playback by time fetches it.
// Clipped spans are measured with the playback the download will use.
#include <atomic>
#include <cstdint>
#include <vector>

#include <QString>
#include <QThread>

#include "korvex.h"

struct DEVICE_INFO;
struct GROUP_INFO;
struct TASK_INFO;
class QDate;

// Work-item state of a channel whose search gave up: not done; the files it
// lists are fetched, and its search goes on from the end of the last one.
constexpr int16_t TASK_STATE_SEARCH_INCOMPLETE = 1;

class BackupTaskQuery : public QThread
{
    Q_OBJECT

public:
    // One file of a search page: the work-list entry plus the times of the
    // device's own record it came from (before clipping).
    struct FoundFile;

    BackupTaskQuery(int planIndex, bool isPast, int planKind);
    ~BackupTaskQuery() override;

    // Plan file type to the search's record type: 1->0, 2->1, 3->2, 8->6,
    // anything else 255 (all).
    static int fileTypeToSearchType(int fileType);
    // Device record type to the work list's file type: 0..7 -> 1, 2, 3, 4, 5,
    // 6, 8, 7; anything else 0.
    static int recordTypeToFileType(int recordType);
    // Plan stream type to the search's stream: 0->3 (main), 1->1 (sub),
    // anything else 0 (all).
    static int streamTypeToSearchStream(int streamType);

    // Set once a channel's login failed during the run.
    bool loginFailed() const { return m_loginFailed.load(); }

    // Searches on for a work item in state TASK_STATE_SEARCH_INCOMPLETE, on
    // the calling thread (the query's own thread is not started): from the
    // end of its last file (or its window's start) to the end of its window,
    // with a private login as in run(). Files found are appended to the item
    // (state 0) and its total grows; the item becomes TASK_STATE_NEW once the
    // search reaches the window's end (or the plan no longer has that
    // window). A failed login or a search that ends early again is reported
    // as in run() unless the item's failure is already reported; a stop
    // leaves the item as it is. Returns the bytes added.
    int64_t resumeSearch(TASK_INFO &item);

signals:
    void signalConnectDeviceFail(int plan, int kind, int past, int deviceSlot, QString text);
    void SigGetTaskSuc();

public slots:
    // Thread-safe: asks the query to end; returns at once.
    void stop();

protected:
    void run() override;

private:
    // The plan's window, search condition and channels for a day.
    struct Window;
    // How one channel's search ended.
    enum class SearchEnd { Complete, GaveUp, LoginFailed, Stopped };

    bool connectDevice(DEVICE_INFO *device, int *loginId, int deviceSlot, void *loginRecord);
    // One search page; on a false result m_gaveUp tells a search that ended
    // before the end of its window from one that was stopped.
    bool findFiles(std::vector<FoundFile> &out, int *skipped, KVX_SEARCH_COND &cond, int loginId,
                   short deviceSlot);
    // False when the plan has no record or no enabled row for the day.
    bool planWindow(const QDate &itemDay, Window &out);
    // Logs in and searches one channel from `from` to `to`, page by page,
    // into collected; logs out unless stopped.
    SearchEnd searchEntry(DEVICE_INFO *device, short deviceSlot, KVX_SEARCH_COND &cond, const KVX_TIME &from,
                          const KVX_TIME &to, std::vector<FoundFile> &collected, uint32_t &loginError);
    // Log entry, signal and (when mail is on) mail of a failure.
    void reportFailure(const QString &text, short deviceSlot);
    // Reports how a channel's search ended early (LoginFailed or GaveUp).
    void reportSearchEnd(SearchEnd end, int entry, short deviceSlot, uint32_t loginError);
    // Adaptive plans: one entry per span that both streams recorded.
    void mergeStreams(std::vector<FoundFile> &files, const KVX_SEARCH_COND &cond);

    bool stopRequested() const { return m_stop.load(); }
    // Sleeps up to ms on the clock seam in short steps; false when a stop
    // request cut the wait short.
    bool pause(int64_t ms);
    // Ends a stopped query: logs its login out and empties the plan's list.
    void finishStopped();
    void logoutOwn();
    void clearOwnList();
    // Re-opens the search and reads past the records already consumed;
    // false after a few failed tries or on a stop request.
    bool reopenAfter(int32_t &handle, const KVX_SEARCH_COND &cond, int loginId, int consumed);
    // Bytes the download's playback of the span will bring (the search's
    // stream), or recordSize when that cannot be measured or is beyond it.
    int64_t measureSpan(int loginId, const KVX_SEARCH_COND &cond, const KVX_TIME &start, const KVX_TIME &end,
                        int64_t recordSize);

    int m_kind;
    std::atomic<bool> m_stop;
    std::atomic<bool> m_loginFailed;
    int m_plan;
    bool m_past;
    int m_loginId;
    bool m_gaveUp = false;
    // Set by the paging loop while a search starts a second past its cursor:
    // findFiles clips the records at the cursor, not at the search's start.
    const KVX_TIME *m_clipFrom = nullptr;
    // How far the last search's records reach (their latest end, at most the
    // window's end; the clipping start when none reaches further).
    KVX_TIME m_pageReach{};
    // A resumed search whose item's failure is already reported stays silent.
    bool m_quiet = false;
};
