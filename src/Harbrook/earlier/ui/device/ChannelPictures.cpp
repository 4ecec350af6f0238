/*
 * Maps channels to thumbnail files and links the picture thread to the cards through those files
 * alone: the queue functions hand requests to the thread, and updateCards later looks for the
 * files by path. No state is kept between calls, so a caller repeats updateCards while its thread
 * runs, and once more after it has ended, for the last files and the example picture to appear.
 */
#include "device/ChannelPictures.h"

#include "datacenter/DataCenter.h"
#include "device/ChannelItem.h"
#include "device/ChannelPickModel.h"
#include "utils/utils.h"

#include <core/velui_core.h>

#include <QFile>

#include <algorithm>
#include <cstring>

namespace ChannelPictures {

int deviceSlot(const DEVICE_INFO& device)
{
    if (device.DeviceID >= 0)
        return device.DeviceID;
    return g_dataCenter->findDevice(device.DeviceName);
}

QString picturePath(const DEVICE_INFO& device, int cameraIndex)
{
    return velui::ConvertToUnicode(
        thumbnailPath(fieldText(device.DeviceIP).c_str(), device.Port, cameraIndex).c_str());
}

void removePictureFolder()
{
    // The folder's path in the program folder's own 8-bit form: one through
    // Latin-1 would miss a folder whose name is not Latin-1.
    const std::string folder = getExeDir();
    if (!folder.empty())
        removeDirRecursive((folder + "ChannelPicture").c_str());
}

int queueDevicePictures(const DEVICE_INFO& device, CLoadPicThread& thread)
{
    // The count comes from the record, so it is held to 0..MAX_CHANNEL_NUM before it indexes
    // Channels: -1 queues nothing, and a count that is too large stops at the array's end.
    const int count = std::min<int>(std::max<int>(device.ChannelCount, 0), MAX_CHANNEL_NUM);
    for (int i = 0; i < count; ++i)
        thread.addRequest(device.DeviceName, device.Channels[i]);
    return count;
}

int queueMissingPictures(const ChannelPickModel& model, int row, CLoadPicThread& thread)
{
    const ChannelPickModel::Device& device = model.device(row);
    int queued = 0;
    for (int k = 0; k < device.channels.size(); ++k) {
        const QString file = model.picturePath(row, k);
        // An empty path counts as missing, so such a channel is queued again on each call.
        if (!file.isEmpty() && QFile::exists(file))
            continue;
        thread.addRequest(device.name, model.channelRecord(row, k));
        ++queued;
    }
    return queued;
}

QString examplePicture()
{
    return velui::GetTargetPathFile(QStringLiteral("ChannelPicture/example_pic.png"));
}

void updateCards(const QVector<ChannelItem*>& cards, bool threadRunning)
{
    for (ChannelItem* card : cards) {
        const QString file = card->pictureFile();
        if (!file.isEmpty() && QFile::exists(file)) {
            card->setLoading(false);
            card->setPicture(file);
        } else if (threadRunning) {
            card->setLoading(true);
        } else {
            // The thread has ended without leaving this file, so the waiting stops here; a file
            // that turns up later still takes over at the next call.
            card->setLoading(false);
            card->setPicture(examplePicture());
        }
    }
}

} // namespace ChannelPictures
