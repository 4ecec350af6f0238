// The earlier "Record Search" page: its channel tree from the data store,
// its choices and its result table; "Search" finds nothing to search.
#include "earlier_records_support.h"

#include "datacenter/DataCenter.h"
#include "frame/ToolWidget.h"
#include "records/VideoRetrievalMainPage.h"
#include "records/VideoRetrievalWidget.h"
#include "utils/utils.h"

#include <velui_views.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>

#include <memory>

namespace {

// Keeps the store's devices for the test and puts them back afterwards.
class RecordSearch : public ::testing::Test
{
protected:
    // The saved copy is on the heap and covers all MAX_DEVICE_NUM slots. The slots are then
    // blanked, so a test's tree can only hold devices it put there itself.
    RecordSearch() : m_saved(new DEVICE_INFO[MAX_DEVICE_NUM])
    {
        std::copy(g_dataCenter->m_devices, g_dataCenter->m_devices + MAX_DEVICE_NUM, m_saved.get());
        for (DEVICE_INFO &d : g_dataCenter->m_devices)
            d = DEVICE_INFO();
    }
    // Runs after the test body, so pages the test declared as locals are already gone when the
    // devices change back.
    ~RecordSearch() override { std::copy(m_saved.get(), m_saved.get() + MAX_DEVICE_NUM, g_dataCenter->m_devices); }

    // Fills one used slot and returns a reference into the store itself, so a caller can go on to
    // set StartIP or the channels in place. Only the channel count is set here; the channel
    // entries stay blank until the caller fills them.
    static DEVICE_INFO &put(int slot, const char *name, const char *address, int channels)
    {
        DEVICE_INFO &d = g_dataCenter->m_devices[slot];
        d.DeviceID = slot;
        d.IsUsed = 1;
        copyTextCut(d.DeviceName, name);
        copyTextCut(d.DeviceIP, address);
        d.Port = 8000;
        d.ChannelCount = static_cast<int16_t>(channels);
        return d;
    }

    // "text" of each row, children as "  text key".
    static QStringList tree(const QStandardItemModel *model)
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QStandardItem *device = model->item(r);
            out << device->text();
            for (int c = 0; c < device->rowCount(); ++c)
                out << "  " + device->child(c)->text() + " " +
                           device->child(c)->data(VideoRetrievalMainPage::ChannelKeyRole).toString();
        }
        return out;
    }

private:
    std::unique_ptr<DEVICE_INFO[]> m_saved;
};

TEST_F(RecordSearch, TreeHoldsTheStoresDevicesAndChannelsWithTheirKeys)
{
    {
        VideoRetrievalMainPage empty;
        EXPECT_EQ(empty.treeModel()->rowCount(), 0);
    }

    DEVICE_INFO &gate = put(5, "gate", "127.0.0.5", 3);
    gate.StartIP = 33;
    // Camera 33 equals StartIP and is marked as an IP channel, so its row is numbered from there:
    // 33 becomes "IPCamera 01". Its key keeps the stored 33.
    const int cameras[] = {1, 3, 33};
    for (int i = 0; i < 3; ++i) {
        gate.Channels[i].DeviceID = 5;
        gate.Channels[i].CameraIndex = static_cast<int16_t>(cameras[i]);
        gate.Channels[i].IsIP = cameras[i] >= 33 ? 1 : 0;
    }
    // A channel count of -1 and one of 0 both give a device row without children. Slots are filled
    // in the order 5, 2, 9 while the rows must come out as 2, 5, 9, so the tree follows the slots.
    put(2, "unknown", "127.0.0.2", -1);
    put(9, "none", "127.0.0.9", 0);

    VideoRetrievalWidget widget;
    widget.show();
    const QStandardItemModel *model = widget.mainPage()->treeModel();
    EXPECT_EQ(tree(model), QStringList({"unknown", "gate", "  gate_Camera 01 127.0.0.5_8000_1",
                                        "  gate_Camera 03 127.0.0.5_8000_3", "  gate_IPCamera 01 127.0.0.5_8000_33",
                                        "none"}));
    // Row 1 is "gate", since slot 2 comes before slot 5; its child 1 is camera 3.
    const QStandardItem *device = model->item(1);
    const QStandardItem *channel = device->child(1);
    for (const QStandardItem *item : {device, channel}) {
        EXPECT_TRUE(item->isCheckable());
        EXPECT_FALSE(item->isEditable());
        EXPECT_EQ(item->checkState(), Qt::Unchecked);
    }
    auto *view = widget.findChild<velui::TreeView *>("backupChannelTreeView");
    EXPECT_TRUE(view->header()->isHidden());
    EXPECT_TRUE(view->isExpanded(model->index(1, 0)));

    // The tree is not rebuilt when the store changes.
    put(3, "later", "127.0.0.3", 0);
    // A second show must not read the store again: slot 3 is now in use, so a rebuilt tree would
    // have 4 rows.
    widget.hide();
    widget.show();
    EXPECT_EQ(model->rowCount(), 3);
}

// The tree is built when the page first shows; past 2048 channels its
// devices start closed and a device's channel rows are made when it opens.
TEST_F(RecordSearch, ALargeTreeMakesADevicesChannelRowsWhenItIsOpened)
{
    // 40 devices with 64 channels each make 2560 channels, which is past the limit of 2048.
    for (int slot = 0; slot < 40; ++slot) {
        DEVICE_INFO &d = put(slot, qPrintable(QStringLiteral("nvr %1").arg(slot)),
                             qPrintable(QStringLiteral("127.0.0.%1").arg(slot + 1)), 64);
        for (int i = 0; i < 64; ++i) {
            d.Channels[i].DeviceID = static_cast<int16_t>(slot);
            d.Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
        }
    }
    VideoRetrievalWidget widget;
    // The model is taken before the page shows and used to the end, so showing the page has to
    // fill this same model and not replace it.
    QStandardItemModel *model = widget.mainPage()->treeModel();
    EXPECT_EQ(model->rowCount(), 0) << "nothing is read before the page shows";
    widget.show();
    ASSERT_EQ(model->rowCount(), 40);
    auto *view = widget.findChild<velui::TreeView *>("backupChannelTreeView");
    const QModelIndex third = model->index(2, 0);
    EXPECT_FALSE(view->isExpanded(third));
    EXPECT_EQ(model->item(2)->rowCount(), 0);
    EXPECT_TRUE(model->hasChildren(third)) << "it can be opened";

    view->expand(third);
    // Carries out the layout at once, so the rows can be checked without running the event loop.
    view->doItemsLayout();
    ASSERT_EQ(model->item(2)->rowCount(), 64);
    // Row 2 is slot 2, whose address ends in slot + 1 = 3; child 63 is camera 64, as cameras count
    // from 1.
    const QStandardItem *channel = model->item(2)->child(63);
    EXPECT_EQ(channel->text(), QStringLiteral("nvr 2_Camera 64"));
    EXPECT_EQ(channel->data(VideoRetrievalMainPage::ChannelKeyRole).toString(), QStringLiteral("127.0.0.3_8000_64"));
    EXPECT_TRUE(channel->isCheckable());
    EXPECT_EQ(model->item(3)->rowCount(), 0) << "the others stay as they were";
}

TEST_F(RecordSearch, SearchExportAndSeparatorChangeNothing)
{
    DEVICE_INFO &gate = put(0, "gate", "127.0.0.5", 1);
    gate.Channels[0].CameraIndex = 1;
    VideoRetrievalWidget widget;
    widget.show();
    EXPECT_EQ(widget.findChild<QLabel *>("m_titleLabel")->text(), QStringLiteral("Record Search"));
    EXPECT_TRUE(widget.findChild<QRadioButton *>("allRBtn")->isChecked());
    EXPECT_TRUE(widget.okButton()->isVisible());

    const QStandardItemModel *results = widget.mainPage()->resultModel();
    ASSERT_EQ(results->columnCount(), 8);
    QStringList headers;
    for (int c = 0; c < 8; ++c)
        headers << results->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"", "ID", "Channel Name", "OSD Channel Name", "File Start Time", "File End Time",
                                    "File Size (MB)", "Operator"}));
    // 0x81 is Qt::AlignLeft (0x01) together with Qt::AlignVCenter (0x80).
    EXPECT_EQ(results->headerData(4, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 0x81);

    // With a channel ticked the search has something chosen, so an empty result does not come from
    // an empty choice.
    QStandardItem *channel = widget.mainPage()->treeModel()->item(0)->child(0);
    channel->setCheckState(Qt::Checked);
    for (const char *name : {"searchBtn", "m_exportBtn", "m_separatorBtn"})
        QTest::mouseClick(widget.findChild<QPushButton *>(name), Qt::LeftButton);
    EXPECT_EQ(results->rowCount(), 0);
    EXPECT_EQ(widget.findChild<QLabel *>("m_currentVideoNumLabel")->text(), QStringLiteral("0"));
}

} // namespace
