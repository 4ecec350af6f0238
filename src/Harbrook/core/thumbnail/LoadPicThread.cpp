#include "thumbnail/LoadPicThread.h"

#include <cerrno>
#include <memory>

#include <QDebug>
#include <QMutexLocker>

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

CLoadPicThread::CLoadPicThread(QObject *parent)
    : QThread(parent), m_running(false)
{
}

CLoadPicThread::~CLoadPicThread()
{
    m_running = false;
    wait();
    QMutexLocker queue(&m_queueMutex);
    m_queue.clear();
}

bool CLoadPicThread::addRequest(const char *deviceName, CHANNEL_INFO channel)
{
    PICTURE_REQUEST request;
    if (deviceName)
        std::memcpy(request.DeviceName, deviceName, strnlen(deviceName, sizeof request.DeviceName));
    request.Channel = channel;

    QMutexLocker control(&m_controlMutex);
    {
        QMutexLocker queue(&m_queueMutex);
        m_queue.push_back(request);
    }
    if (!m_running) {
        // A run stopped by clearRequests takes the control mutex before it
        // ends: wait for it without holding that mutex.
        control.unlock();
        wait();
        control.relock();
        m_running = true;
        start();
    }
    return true;
}

void CLoadPicThread::clearRequests()
{
    QMutexLocker queue(&m_queueMutex);
    m_running = false;
    m_queue.clear();
}

void CLoadPicThread::run()
{
    int lastFailedSlot = -1;
    while (m_running) {
        while (m_running) {
            PICTURE_REQUEST request;
            {
                QMutexLocker queue(&m_queueMutex);
                if (m_queue.empty())
                    break;
                request = m_queue.front();
                m_queue.pop_front();
            }
            serve(request, lastFailedSlot);
        }
        qrm::sleepMs(1000);

        // Same order as addRequest: control, then queue.
        QMutexLocker control(&m_controlMutex);
        QMutexLocker queue(&m_queueMutex);
        if (m_queue.empty())
            m_running = false;
    }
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
    const int slot = name[0] != '\0' ? g_dataCenter->findDevice(name) : request.Channel.DeviceID;
    std::unique_ptr<DEVICE_INFO> device(new DEVICE_INFO);
    if (slot < 0 || !g_dataCenter->copyDevice(slot, *device) ||
        std::strncmp(device->DeviceName, name, sizeof device->DeviceName) != 0 || slot == lastFailedSlot)
        return;

    const std::string address = fieldText(device->DeviceIP);
    if (!isThumbnailAddress(address.c_str())) {
        qDebug() << "CLoadPicThread: request skipped, the address is not a numeric IPv4 address";
        return;
    }
    KVX_LOGIN_INFO info;
    std::memset(&info, 0, sizeof info);
    const int32_t loginId = KVX_Login_V30(address.c_str(), device->Port, fieldText(device->Username).c_str(),
                                          fieldText(device->Password).c_str(), &info);
    if (loginId < 0) {
        qDebug() << "CLoadPicThread: login failed, error" << KVX_GetLastError();
        lastFailedSlot = slot;
    }
    channelPicturePath(request.Channel, address.c_str(), loginId);
    if (loginId >= 0)
        KVX_Logout_V30(loginId);
}
