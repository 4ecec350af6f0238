#include "thumbnail/LoadPicThread.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <QDebug>
#include <QMutexLocker>

#include "backup/DeviceLogin.h"
#include "datacenter/DataCenter.h"
#include "qrm_clock.h"
#include "qrm_fs.h"
#include "utils/utils.h"

namespace {

const char kPictureFolder[] = "ChannelPicture/";

// Bytes of a path handed to the snapshot call, without the terminator.
constexpr size_t kMaxSnapshotPath = 259;

} // namespace

// ---- Names and sizes ----------------------------------------------------------

bool isThumbnailAddress(const char *address)
{
    if (!address)
        return false;
    int groups = 0;
    const char *p = address;
    for (;;) {
        int digits = 0;
        int value = 0;
        while (*p >= '0' && *p <= '9') {
            if (++digits > 3)
                return false;
            value = value * 10 + (*p - '0');
            ++p;
        }
        if (digits == 0 || value > 255)
            return false;
        ++groups;
        if (*p == '\0')
            return groups == 4;
        if (*p != '.' || groups == 4)
            return false;
        ++p;
    }
}

int pictureSizeCode(int resolution)
{
    switch (resolution) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 16: return 6;
    case 17: return 3;
    case 18: return 4;
    case 19: return 5;
    case 20: return 7;
    case 21: return 8;
    case 27: return 9;
    case 28: return 10;
    case 29: return 11;
    case 30: return 12;
    case 31: return 13;
    default: return -1;
    }
}

std::string thumbnailPath(const char *address, unsigned port, int cameraIndex)
{
    if (!isThumbnailAddress(address))
        return std::string();
    const std::string folder = getExeDir();
    if (folder.empty())
        return std::string();
    return folder + kPictureFolder + address + "_" + std::to_string(port) + "_" + std::to_string(cameraIndex - 1) +
           ".jpg";
}

// ---- Snapshots ------------------------------------------------------------------

bool captureChannelPicture(int32_t loginId, int channel, const KVX_SNAPSHOT_PARAM &para, const char *path)
{
    if (!path || std::strlen(path) > kMaxSnapshotPath) {
        qDebug() << "captureChannelPicture: path refused";
        return false;
    }
    char file[kMaxSnapshotPath + 1] = {};
    std::memcpy(file, path, std::strlen(path));

    if (KVX_CaptureJPEGPicture(loginId, channel, &para, file))
        return true;
    qDebug() << "captureChannelPicture: snapshot failed, error" << KVX_GetLastError();

    KVX_PICTURE_CFG config;
    std::memset(&config, 0, sizeof config);
    uint32_t returned = 0;
    if (!KVX_GetDVRConfig(loginId, KVX_GET_PICTURE_CFG, channel, &config, sizeof config, &returned)) {
        qDebug() << "captureChannelPicture: picture settings failed, error" << KVX_GetLastError();
        return false;
    }
    const int sizeCode = pictureSizeCode(reinterpret_cast<const uint8_t *>(&config)[5]);
    if (sizeCode < 0) {
        qDebug() << "captureChannelPicture: no snapshot size for the resolution, error" << KVX_GetLastError();
        return false;
    }
    KVX_SNAPSHOT_PARAM fallback;
    fallback.sizeCode = static_cast<uint16_t>(sizeCode);
    fallback.quality = 0;
    if (KVX_CaptureJPEGPicture(loginId, channel, &fallback, file))
        return true;
    qDebug() << "captureChannelPicture: second snapshot failed, error" << KVX_GetLastError();
    return false;
}

std::string channelPicturePath(const CHANNEL_INFO &channel, const char *address, int32_t loginId)
{
    unsigned port = 0;
    {
        std::unique_ptr<DEVICE_INFO> device(new DEVICE_INFO);
        if (!g_dataCenter->copyDevice(channel.DeviceID, *device))
            return std::string();
        port = device->Port;
    }

    // The address becomes part of a file name: nothing but a numeric address.
    if (!isThumbnailAddress(address)) {
        qDebug() << "channelPicturePath: address is not a numeric IPv4 address";
        return std::string();
    }
    const std::string path = thumbnailPath(address, port, channel.CameraIndex);
    if (path.empty()) {
        qDebug() << "channelPicturePath: program folder unknown";
        return std::string();
    }
    // The path is kept in the channel's PicturePath; one that does not fit is
    // refused, since a cut path would name another file.
    if (path.size() >= sizeof channel.PicturePath) {
        qDebug() << "channelPicturePath: path too long," << path.size() << "bytes";
        return std::string();
    }

    makeDirs(path.c_str());
    if (QRM_AccessFile(path.c_str(), QRM_ACCESS_EXISTS) != 0) {
        KVX_SNAPSHOT_PARAM para;
        para.sizeCode = 0;
        para.quality = 0;
        if (!captureChannelPicture(loginId, channel.CameraIndex, para, path.c_str()))
            qDebug() << "channelPicturePath: no picture taken, system error" << errno;
    }
    g_dataCenter->setChannelText(channel.DeviceID, channel.CameraIndex, path.c_str());
    return path;
}

// ---- The picture thread -------------------------------------------------------------

// One request's login, snapshot and logout, on a helper thread of its own.
// The helper holds the only other reference; it touches nothing but this
// record, the data store (never destroyed) and the device SDK.
struct CLoadPicThread::Capture {
    PICTURE_REQUEST request;
    std::unique_ptr<DEVICE_INFO> device{new DEVICE_INFO};
    int slot = -1;

    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;        // the helper has finished
    bool loginFailed = false; // set before done
    bool released = false;    // the picture thread no longer waits for it

    void run()
    {
        const std::string address = fieldText(device->DeviceIP);
        KVX_LOGIN_INFO info;
        std::memset(&info, 0, sizeof info);
        const int32_t loginId = KVX_Login_V30(address.c_str(), device->Port, fieldText(device->Username).c_str(),
                                              fieldText(device->Password).c_str(), &info);
        if (loginId < 0)
            qDebug() << "CLoadPicThread: login failed, error" << KVX_GetLastError();
        channelPicturePath(request.Channel, address.c_str(), loginId);
        if (loginId >= 0)
            KVX_Logout_V30(loginId);
        std::lock_guard<std::mutex> lock(mutex);
        loginFailed = loginId < 0;
        done = true;
        changed.notify_all();
    }

    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
};

// The captures of one picture thread that are still running.
struct CLoadPicThread::Captures {
    std::mutex mutex;
    std::condition_variable none;
    int running = 0;
};

CLoadPicThread::CLoadPicThread(QObject *parent)
    : QThread(parent), m_wake(QRM_CreateEvent(0)), m_captures(std::make_shared<Captures>())
{
}

CLoadPicThread::~CLoadPicThread()
{
    std::shared_ptr<Capture> capture;
    {
        QMutexLocker lock(&m_mutex);
        m_ending = true;
        m_stopRequested = true;
        m_queue.clear();
        capture = m_capture;
    }
    QRM_SetEvent(m_wake);
    if (capture)
        capture->release();
    // The thread never waits for a device: it ends within moments.
    wait();
    QRM_CloseEvent(m_wake);
    // The captures still running get a short while; then they go on alone.
    std::unique_lock<std::mutex> lock(m_captures->mutex);
    m_captures->none.wait_for(lock, std::chrono::milliseconds(kEndWaitMs),
                              [this] { return m_captures->running == 0; });
}

bool CLoadPicThread::addRequest(const char *deviceName, CHANNEL_INFO channel)
{
    PICTURE_REQUEST request;
    if (deviceName)
        std::memcpy(request.DeviceName, deviceName, strnlen(deviceName, sizeof request.DeviceName));
    request.Channel = channel;

    QMutexLocker lock(&m_mutex);
    m_queue.push_back(request);
    if (m_running) {
        QRM_SetEvent(m_wake);
        return true;
    }
    // A run that found nothing more to do is returning: wait for it without
    // the lock (it takes the lock on its way out).
    lock.unlock();
    wait();
    lock.relock();
    m_running = true;
    start();
    return true;
}

void CLoadPicThread::clearRequests()
{
    std::shared_ptr<Capture> capture;
    {
        QMutexLocker lock(&m_mutex);
        m_queue.clear();
        if (!m_running)
            return;
        m_stopRequested = true;
        capture = m_capture;
    }
    QRM_SetEvent(m_wake);
    if (capture)
        capture->release();
}

bool CLoadPicThread::nextRequest(PICTURE_REQUEST &request, int &lastFailedSlot)
{
    QMutexLocker lock(&m_mutex);
    for (bool paused = false;; paused = true) {
        if (m_stopRequested) {
            // Requests queued after the stop are served afresh.
            m_stopRequested = m_ending;
            lastFailedSlot = -1;
            if (m_queue.empty() || m_ending) {
                m_running = false;
                return false;
            }
        }
        if (!m_queue.empty()) {
            request = m_queue.front();
            m_queue.pop_front();
            return true;
        }
        if (paused) {
            m_running = false;
            return false;
        }
        // The idle pause: a new request or a stop ends it.
        QRM_ResetEvent(m_wake);
        lock.unlock();
        QRM_WaitForSingleObject(m_wake, kIdlePauseMs);
        lock.relock();
    }
}

void CLoadPicThread::run()
{
    int lastFailedSlot = -1;
    PICTURE_REQUEST request;
    while (nextRequest(request, lastFailedSlot))
        serve(request, lastFailedSlot);
}

void CLoadPicThread::serve(const PICTURE_REQUEST &request, int &lastFailedSlot)
{
    char name[sizeof request.DeviceName + 1] = {};
    std::memcpy(name, request.DeviceName, sizeof request.DeviceName);
    // The GUI thread may change the device table meanwhile: work on a copy
    // taken under the store's lock that still has the name asked for. A
    // device stored without a name (the earlier build's device page adds
    // devices so) is the one in the slot its channel names, provided that
    // device has no name either.
    auto capture = std::make_shared<Capture>();
    capture->request = request;
    const int slot = name[0] != '\0' ? g_dataCenter->findDevice(name) : request.Channel.DeviceID;
    // Asked before the copy too: a device whose mark was cleared as it left
    // the slot must not be copied here and then pass the check below.
    const bool unreadableBefore = isPasswordUnreadable(slot);
    if (slot < 0 || !g_dataCenter->copyDevice(slot, *capture->device) ||
        std::strncmp(capture->device->DeviceName, name, sizeof capture->device->DeviceName) != 0 ||
        slot == lastFailedSlot)
        return;
    if (!isThumbnailAddress(fieldText(capture->device->DeviceIP).c_str())) {
        qDebug() << "CLoadPicThread: request skipped, the address is not a numeric IPv4 address";
        return;
    }
    // A password that could not be deciphered is not the device's: it is
    // never sent (a wrong login may lock the recorder's account).
    if (unreadableBefore || isPasswordUnreadable(slot)) {
        qDebug() << "CLoadPicThread: request skipped, the device's password must be entered again";
        return;
    }
    capture->slot = slot;

    {
        QMutexLocker lock(&m_mutex);
        if (m_stopRequested)
            return;
        m_capture = capture;
    }
    {
        std::lock_guard<std::mutex> lock(m_captures->mutex);
        ++m_captures->running;
    }
    const std::shared_ptr<Captures> captures = m_captures;
    std::thread([capture, captures] {
        capture->run();
        std::lock_guard<std::mutex> lock(captures->mutex);
        if (--captures->running == 0)
            captures->none.notify_all();
    }).detach();

    // Until it is done, or until the thread is told to stop: a stop never
    // waits for the capture.
    bool loginFailed = false;
    {
        std::unique_lock<std::mutex> lock(capture->mutex);
        capture->changed.wait(lock, [&capture] { return capture->done || capture->released; });
        loginFailed = capture->done && capture->loginFailed;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_capture.reset();
    }
    if (loginFailed)
        lastFailedSlot = slot;
}
