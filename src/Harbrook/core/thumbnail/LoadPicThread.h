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
// and logs out. Widgets poll the files; there is no signal.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

#include <QMutex>
#include <QThread>

#include "korvex.h"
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
    // Lets the request in hand finish, waits for the thread, then drops the
    // requests still queued.
    ~CLoadPicThread() override;

    // Queues a copy of the request (at most 33 bytes of the name) and starts
    // the thread when it is not running; waits first for a run that is still
    // ending. Always true.
    bool addRequest(const char *deviceName, CHANNEL_INFO channel);
    // Discards every queued request; the thread ends after the one in hand.
    void clearRequests();

protected:
    void run() override;

private:
    // Serves one request; lastFailedSlot is the slot of the last device whose
    // login failed in this run.
    void serve(const PICTURE_REQUEST &request, int &lastFailedSlot);

    QMutex m_queueMutex;                  // guards m_queue
    QMutex m_controlMutex;                // appending and starting vs. finding the queue empty and stopping
    std::deque<PICTURE_REQUEST> m_queue;  // oldest first
    std::atomic<bool> m_running;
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
