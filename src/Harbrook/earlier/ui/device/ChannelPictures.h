#pragma once
// Channel thumbnails as the earlier channel picker and the channel details
// panel use them: the file of a channel, the capture requests they queue on
// their picture thread, and the tick that brings their cards up to date.

#include "records/records.h"
#include "thumbnail/LoadPicThread.h"

#include <QString>
#include <QVector>

class ChannelItem;
class ChannelPickModel;

namespace ChannelPictures {

// The device's slot in the data store: its DeviceID, or, for a record
// without one, the slot that holds its name.
int deviceSlot(const DEVICE_INFO& device);

// "<program folder>ChannelPicture/<address>_<port>_<camera - 1>.jpg"; empty
// when the address is not a numeric IPv4 address.
QString picturePath(const DEVICE_INFO& device, int cameraIndex);

// Deletes the folder "ChannelPicture/" of the program folder with all its
// files, so that every thumbnail is taken again.
void removePictureFolder();

// Queues a capture of each of the device's channels on thread; the number
// queued.
int queueDevicePictures(const DEVICE_INFO& device, CLoadPicThread& thread);
// The same for the channels of the model's device whose thumbnail file is
// missing (a file that exists is never taken again).
int queueMissingPictures(const ChannelPickModel& model, int row, CLoadPicThread& thread);

// The example picture "ChannelPicture/example_pic.png" of the program folder.
QString examplePicture();

// One look at the files: a card whose thumbnail file (ChannelItem::
// pictureFile) exists shows it; while the thread runs the others show the
// waiting animation; once it has ended they show the example picture (the
// default picture when there is none).
void updateCards(const QVector<ChannelItem*>& cards, bool threadRunning);

} // namespace ChannelPictures
