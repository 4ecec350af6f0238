#pragma once
// Channel thumbnails: JPEG snapshots of device channels, one file per channel
// in the folder "ChannelPicture/" of the program folder.
//
// File name: <address>_<port>_<camera index - 1>.jpg, for example
// "192.0.2.10_8000_32.jpg" for camera 33 of 192.0.2.10 port 8000. The widgets
// build the same path to show the picture and delete the folder to force new
// snapshots; a file that exists is never taken again.
//
// Only a device whose address is a dotted numeric IPv4 address gets a file:
// any other address text is never made part of a path. A path that does not
// fit the channel's PicturePath field is refused rather than cut.
//
// CLoadPicThread takes the snapshots on its own thread: the GUI thread queues
// one PICTURE_REQUEST per channel with addRequest; the thread finds the device
// in the data store by its name (a request without a name: by the channel's
// DeviceID, when that slot's device has no name either), logs in to it, takes
// the snapshot when the file is missing, records the path in the data store
// and logs out. Widgets poll the files; there is no signal. A device whose
// stored password could not be deciphered (isPasswordUnreadable,
// backup/DeviceLogin.h) is never logged in to: its requests are dropped.
//
// A device that accepts and then stalls holds a login or a snapshot for up to
// the device SDK's time-outs. So that the GUI thread never waits for that,
// each request's login, snapshot and logout (a capture) run on a helper
// thread of their own, and the picture thread only waits for it: told to
// stop, it lets go of the capture in hand at once and ends; the capture then
// finishes on its own (it holds nothing of the picture thread, only its copy
// of the request and the device), and nobody waits for its result. Only the
// destructor waits for the captures still running, and only a short while.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include <QMutex>
#include <QThread>

#include "korvex.h"
#include "qrm_event.h"
#include "records/records.h"

// One queued thumbnail request.
struct PICTURE_REQUEST {
    char DeviceName[33];      // the device's key in the data store
    CHANNEL_INFO Channel;     // its DeviceID and CameraIndex are used

    PICTURE_REQUEST() { std::memset(DeviceName, 0, sizeof DeviceName); }
};

class CLoadPicThread : public QThread
{
    Q_OBJECT

public:
    explicit CLoadPicThread(QObject *parent = nullptr);
    // Drops the queued requests and stops the thread; gives the captures
    // still running (also those a stop let go of) up to kEndWaitMs to end,
    // then lets them finish on their own. Returns within about that time.
    ~CLoadPicThread() override;

    // How long the destructor lets captures go on.
    static constexpr int kEndWaitMs = 1000;
    // After the last request the thread waits this long (on the clock seam)
    // for more before it ends; a stop ends the wait at once.
    static constexpr int kIdlePauseMs = 1000;

    // Queues a copy of the request (at most 33 bytes of the name) and starts
    // the thread when it is not running; waits first for a run that has
    // decided to end (which never waits for a capture). Always true.
    bool addRequest(const char *deviceName, CHANNEL_INFO channel);
    // Discards every queued request and stops the thread without waiting for
    // the capture in hand, whose late result nobody takes. Returns at once;
    // the thread then ends within moments.
    void clearRequests();

protected:
    void run() override;

private:
    struct Capture;
    struct Captures;

    // Takes the next request, or false when the thread is to end (after the
    // idle pause, or at once when it was told to stop); clears lastFailedSlot
    // after a stop.
    bool nextRequest(PICTURE_REQUEST &request, int &lastFailedSlot);
    // Serves one request; lastFailedSlot is the slot of the last device whose
    // login failed since the last stop.
    void serve(const PICTURE_REQUEST &request, int &lastFailedSlot);

    QMutex m_mutex;                       // guards everything below
    std::deque<PICTURE_REQUEST> m_queue;  // oldest first
    bool m_running = false;               // the run loop looks at the queue again before it ends
    bool m_stopRequested = false;         // clearRequests or the destructor asked the run to end
    bool m_ending = false;                // the destructor runs
    std::shared_ptr<Capture> m_capture;   // the capture in hand
    QRM_EVENT m_wake = 0;                 // ends the idle pause
    std::shared_ptr<Captures> m_captures; // how many of this thread's captures still run
};

// Path of the channel's thumbnail: builds it, creates the folder, takes the
// snapshot when the file is missing and records the path as the channel's
// PicturePath. Empty, with nothing taken or recorded, when the channel's
// device is not in the data store, the address is not a numeric IPv4 address
// or the path does not fit the PicturePath field.
std::string channelPicturePath(const CHANNEL_INFO &channel, const char *address, int32_t loginId);

// Takes one snapshot of the channel (camera index) into path with the given
// parameters; when that fails, once more with the size code that matches the
// channel's picture resolution. A path longer than 259 bytes is refused.
bool captureChannelPicture(int32_t loginId, int channel, const KVX_SNAPSHOT_PARAM &para, const char *path);

// Snapshot size code of a picture resolution code; -1 when there is none.
int pictureSizeCode(int resolution);

// Path of a channel's thumbnail file: program folder + "ChannelPicture/" +
// "<address>_<port>_<camera index - 1>.jpg". Empty when the address is not a
// numeric IPv4 address or the program folder is unknown. Only builds the text.
std::string thumbnailPath(const char *address, unsigned port, int cameraIndex);

// True for a dotted numeric IPv4 address: four decimal numbers 0..255 of one
// to three digits, nothing else.
bool isThumbnailAddress(const char *address);
