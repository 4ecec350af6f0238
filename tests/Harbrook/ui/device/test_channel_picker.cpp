// The channel picker ("Add Channel"): the device tree, the per-device pages of
// thumbnail cards, the plan rule, the result, and thumbnails taken from
// recorder-sim.

#include "device/AddChannelWidget.h"
#include "device/AddPlanChannel.h"
#include "device/AllDeviceChannelView.h"
#include "device/ChannelPickModel.h"
#include "device/ChannelItem.h"
#include "device/DeviceListWidget.h"
#include "device/SingleDeviceChannelWidget.h"

#include "datacenter/DataCenter.h"
#include "program_folder.h"
#include "qrm_clock.h"
#include "recorder_sim_fixture.h"
#include "stored_device.h"
#include "utils/utils.h"

#include <korvex.h>
#include <velui_views.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCursor>
#include <QScrollBar>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPluginLoader>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using harbrook_test::RecorderSim;
using harbrook_test::storeDevice;

namespace {

QString g_pictureFolder;

// The program folder lies below a folder whose name is not Latin-1, so a path
// that went through Latin-1 would miss it. Sleeps of the picture thread
// return at once.
class PickerEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_dir.reset(new QTemporaryDir);
        ASSERT_TRUE(m_dir->isValid());
        const std::string folder = m_dir->path().toStdString() + "/\xE7\xA8\x8B\xE5\xBA\x8F \xC3\xBC"; // "程序 ü"
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_TRUE(harbrook_test::setUpProgramFolder(QString::fromUtf8(folder.c_str())));
        setenv("HARBROOK_KVX_CONNECT_TIMEOUT_MS", "3000", 1);
        setenv("HARBROOK_KVX_RECV_TIMEOUT_MS", "5000", 1);
        ASSERT_EQ(getExeDir(), folder + "/");
        g_pictureFolder = QString::fromLocal8Bit((getExeDir() + "ChannelPicture/").c_str());
        qrm::setClock(&m_clock);
        ASSERT_EQ(KVX_Init(), 1);
        ASSERT_TRUE(m_skin.load()) << m_skin.errorString().toStdString();
    }
    void TearDown() override
    {
        KVX_Cleanup();
        qrm::setClock(nullptr);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    qrm::FastClock m_clock{0};
    QPluginLoader m_skin{QStringLiteral(HARBROOK_BIN_DIR "/libTapestra.so")};
};

[[maybe_unused]] const auto* g_env = ::testing::AddGlobalTestEnvironment(new PickerEnvironment);

QString picturePath(const std::string& address, unsigned port, int camera)
{
    return g_pictureFolder + QString::fromStdString(address) + QStringLiteral("_%1_%2.jpg").arg(port).arg(camera - 1);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString pictureStyle(const ChannelItem* card)
{
    return card->findChild<QLabel*>(QStringLiteral("pictureLabel"))->styleSheet();
}

bool showsPicture(const ChannelItem* card)
{
    return pictureStyle(card).startsWith(QStringLiteral("QLabel{border-image:url("));
}

bool showsDefault(const ChannelItem* card)
{
    return pictureStyle(card).contains(QStringLiteral("videodefaulf.png"));
}

// A click on the card outside its check box, as a user picks a channel.
void clickCard(ChannelItem* card)
{
    QTest::mouseClick(card->findChild<QLabel*>(QStringLiteral("pictureLabel")), Qt::LeftButton);
}

void clickRow(DeviceListWidget& tree, int row)
{
    QTreeView* view = tree.treeView();
    const QRect rect = view->visualRect(tree.model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(), rect.center());
}

QCheckBox* allBox(const SingleDeviceChannelWidget* page)
{
    return page->findChild<QCheckBox*>(QStringLiteral("allCheckBox"));
}

// Every test starts with an empty store and picture folder and a new picker.
class Picker : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearDevices();
        QDir(g_pictureFolder).removeRecursively();
        m_panel.reset(new AddPlanChannel);
        m_panel->resize(640, 760);
        m_widget = m_panel->channelWidget();
    }
    void TearDown() override
    {
        m_panel.reset();
        clearDevices();
        QDir(g_pictureFolder).removeRecursively();
    }
    static void clearDevices() { harbrook_test::removeStoredDevices(); }

    // Opens the picker over the fixture's plans as the main window does.
    void open(int type, int current)
    {
        m_panel->setGroups(m_groups.get());
        m_panel->setManualPlans(m_manual.get());
        m_panel->setCurrentPlanIndex(current);
        m_panel->setPlanType(type);
        m_panel->initAllState();
        m_panel->show();
    }
    // The device's page as the tree shows it: built when first shown.
    SingleDeviceChannelWidget* page(int slot) const
    {
        if (!m_widget->pages().contains(slot)) {
            m_widget->onShowDeviceChannel(slot);
        }
        return m_widget->pages().value(slot);
    }
    ChannelItem* card(int slot, int position) const { return page(slot)->channelItems().at(position); }
    // Cards that are widgets of their own (the "All Device" view draws its
    // cards from patterns).
    int cardWidgets() const
    {
        const QList<ChannelItem*> cards = m_widget->findChildren<ChannelItem*>();
        return static_cast<int>(std::count_if(cards.cbegin(), cards.cend(), [this](ChannelItem* c) {
            return !m_widget->allDeviceView()->isAncestorOf(c);
        }));
    }
    AllDeviceChannelView* view() const { return m_widget->allDeviceView(); }
    void clickView(const QRect& rect)
    {
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(), rect.center());
    }
    void clickViewCard(int row, int position)
    {
        // The middle of the picture, away from the card's check box.
        clickView(view()->cardRect(row, position));
    }
    QString countText() const
    {
        return m_widget->deviceTree()->findChild<QLabel*>(QStringLiteral("channelNum"))->text();
    }
    QStringList treeRows() const
    {
        QStringList rows;
        const QStandardItemModel* model = m_widget->deviceTree()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            rows << model->item(r)->text() + QStringLiteral("=") +
                        model->item(r)->data(DeviceListWidget::kIdRole).toString();
        }
        return rows;
    }
    template <class T>
    T* child(const char* name) const
    {
        return m_widget->findChild<T*>(QString::fromLatin1(name));
    }
    bool loading() const { return child<QPushButton>("refreshPushButton")->isHidden(); }
    bool loadingShown() const
    {
        return !child<QLabel>("m_gifLabel")->isHidden() && !child<QLabel>("m_loadingLabel")->isHidden();
    }
    // The main window's reaction to the panel's close button.
    void closeAsMainWindow()
    {
        QObject::connect(m_panel.get(), &BaseRightPushWidget::signalHideWidget, m_panel.get(),
                         [this] { m_panel->stopLoading(); });
        m_panel->findChild<QToolButton*>(QStringLiteral("m_closeBtn"))->click();
    }

    std::unique_ptr<AddPlanChannel> m_panel;
    AddChannelWidget* m_widget = nullptr;
    std::unique_ptr<GROUP_INFO[]> m_groups{new GROUP_INFO[MAX_GROUP_NUM]};
    std::unique_ptr<MANUAL_PLAN_INFO[]> m_manual{new MANUAL_PLAN_INFO[MAX_MANUAL_PLAN_NUM]};
};

void name(GROUP_INFO& plan, const char* text)
{
    std::strcpy(plan.GroupName, text);
    plan.IsUsed = 1;
}

void name(MANUAL_PLAN_INFO& plan, const char* text)
{
    std::strcpy(plan.GroupName, text);
}

// ---- The device tree ---------------------------------------------------------------

TEST(DeviceTree, FirstRowIsCurrentOnlyClicksSelectAndTheCountTurnsRedAbove32)
{
    DeviceListWidget tree;
    tree.resize(178, 300);
    tree.show();
    EXPECT_EQ(tree.treeView()->objectName(), QStringLiteral("Plan_DeviceListWidget_TreeView"));
    EXPECT_EQ(tree.currentDevice(), -2);

    QSignalSpy selected(&tree, &DeviceListWidget::signalSelectDevice);
    tree.addDevice(-1, QStringLiteral("All Device"));
    tree.addDevice(7, QStringLiteral("nvr"));
    EXPECT_EQ(tree.currentDevice(), -1);
    EXPECT_EQ(selected.count(), 0);

    clickRow(tree, 1);
    clickRow(tree, 0);
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected[0][0].toInt(), 7);
    EXPECT_EQ(selected[1][0].toInt(), -1);
    QTest::keyClick(tree.treeView(), Qt::Key_Down);
    EXPECT_EQ(tree.currentDevice(), 7);
    EXPECT_EQ(selected.count(), 2) << "the keyboard moves the row without selecting a device";

    auto* count = tree.findChild<QLabel*>(QStringLiteral("channelNum"));
    tree.setChannelNum(32);
    EXPECT_EQ(count->text(), QStringLiteral("32"));
    EXPECT_EQ(count->styleSheet(), QStringLiteral("color: #666666;"));
    tree.setChannelNum(33);
    EXPECT_EQ(count->styleSheet(), QStringLiteral("color: #fa3239;"));

    tree.clear();
    EXPECT_EQ(tree.currentDevice(), -2);
    EXPECT_EQ(count->text(), QStringLiteral("0"));
    tree.addDevice(3, QStringLiteral("cam"));
    EXPECT_EQ(tree.currentDevice(), 3);
}

TEST_F(Picker, UnderTheSkinTheCountHeaderShowsItsTextAndThePanelKeepsItsEdgeLine)
{
    QFile sheet(QStringLiteral(":/Quayhold/Qss/Quayhold/Quayhold.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    QWidget window;
    window.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    m_panel->setParent(&window);
    m_panel->setGeometry(0, 0, 640, 760);
    window.resize(640, 760);
    window.show();

    auto darkPixels = [](QWidget* widget) {
        const QImage image = widget->grab().toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                dark += qGray(image.pixel(x, y)) < 128;
            }
        }
        return dark;
    };
    auto* header = m_widget->deviceTree()->findChild<QLabel*>(QStringLiteral("label"));
    EXPECT_EQ(header->text(), QStringLiteral("slect channel"));
    EXPECT_GT(darkPixels(header), 0) << "the text is drawn";
    auto* edge = m_panel->findChild<QLabel*>(QStringLiteral("label"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(edge, nullptr);
    const QImage line = edge->grab().toImage();
    EXPECT_EQ(QColor(line.pixel(0, line.height() / 2)), QColor(0xE5, 0xE5, 0xE5));
    m_panel->setParent(nullptr);
}

// ---- One device's page --------------------------------------------------------------

TEST_F(Picker, DevicePageLaysCardsOutInThreesAndKeepsTheAllBoxInStep)
{
    const DEVICE_INFO& device = storeDevice(3, "nvr7", "127.0.0.1", 9, 7);
    SingleDeviceChannelWidget page;
    page.setDeviceChannels(device);
    page.show();
    QSignalSpy passed(&page, &SingleDeviceChannelWidget::signalCheckChannel);

    const QVector<ChannelItem*>& cards = page.channelItems();
    ASSERT_EQ(cards.size(), 7);
    auto* grid = qobject_cast<QGridLayout*>(page.findChild<QWidget*>(QStringLiteral("channelWidget"))->layout());
    for (int k = 0; k < 7; ++k) {
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(cards[k]), &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(row * 3 + column, k);
        EXPECT_EQ(cards[k]->channelId(), k + 1);
    }
    EXPECT_EQ(cards[0]->channelName(), QStringLiteral("nvr7_Camera 01"));
    EXPECT_EQ(cards[6]->picturePath(), picturePath("127.0.0.1", 9, 7));
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("deviceNameLabel"))->text(), QStringLiteral("nvr7"));

    // By hand: partly checked, then checked, then back.
    QCheckBox* all = allBox(&page);
    clickCard(cards[0]);
    EXPECT_EQ(all->checkState(), Qt::PartiallyChecked);
    for (int k = 1; k < 7; ++k) {
        clickCard(cards[k]);
    }
    EXPECT_EQ(all->checkState(), Qt::Checked);
    clickCard(cards[2]);
    EXPECT_EQ(all->checkState(), Qt::PartiallyChecked);
    for (int k : {0, 1, 3, 4, 5, 6}) {
        clickCard(cards[k]);
    }
    EXPECT_EQ(all->checkState(), Qt::Unchecked);
    EXPECT_EQ(passed.count(), 14);

    // The box checks the enabled cards only; each change is passed on.
    cards[4]->setCheckBoxEnabled(false);
    passed.clear();
    all->setChecked(true);
    EXPECT_EQ(passed.count(), 6);
    EXPECT_FALSE(cards[4]->isChecked());
    EXPECT_TRUE(cards[5]->isChecked());

    // A disabled box stays unchecked whatever the cards do.
    page.setAllCheckBtnState(false);
    EXPECT_FALSE(all->isEnabled());
    EXPECT_EQ(all->checkState(), Qt::Unchecked);
    EXPECT_TRUE(cards[5]->isChecked()) << "no card changes";
    clickCard(cards[5]);
    clickCard(cards[5]);
    EXPECT_EQ(all->checkState(), Qt::Unchecked);

    // The open button folds the cards and the box away and back.
    auto* openButton = page.findChild<QToolButton*>(QStringLiteral("openButton"));
    auto* allWidget = page.findChild<QWidget*>(QStringLiteral("allWidget"));
    openButton->click();
    EXPECT_TRUE(allWidget->isHidden());
    EXPECT_TRUE(openButton->styleSheet().contains(QStringLiteral("ic_noOpen.png")));
    openButton->click();
    EXPECT_FALSE(allWidget->isHidden());
    EXPECT_TRUE(openButton->styleSheet().contains(QStringLiteral("ic_Open.png")));

    // A device without channels: its name, no cards, no "All".
    const DEVICE_INFO& empty = storeDevice(4, "empty", "127.0.0.1", 9, 0);
    SingleDeviceChannelWidget emptyPage;
    emptyPage.setDeviceChannels(empty);
    EXPECT_TRUE(emptyPage.channelItems().isEmpty());
    EXPECT_FALSE(allBox(&emptyPage)->isEnabled());
    EXPECT_EQ(emptyPage.findChild<QLabel*>(QStringLiteral("deviceNameLabel"))->text(), QStringLiteral("empty"));

    // A name wider than the card keeps its camera number in sight.
    const DEVICE_INFO& wide = storeDevice(5, "recorder-of-the-north-entrance", "127.0.0.1", 9, 1);
    SingleDeviceChannelWidget widePage;
    widePage.setDeviceChannels(wide);
    const ChannelItem* wideCard = widePage.channelItems().at(0);
    const QCheckBox* wideBox = wideCard->findChild<QCheckBox*>(QStringLiteral("checkBox"));
    EXPECT_TRUE(wideBox->text().contains(QChar(0x2026)) && wideBox->text().endsWith(QStringLiteral(" 01")))
        << wideBox->text().toStdString();
    EXPECT_EQ(wideBox->toolTip(), QStringLiteral("recorder-of-the-north-entrance_Camera 01"));
}

// ---- Opening the picker: the plan rule ------------------------------------------------

TEST_F(Picker, AChannelOfAnotherPlanIsDisabledUntilThatPlanFreesIt)
{
    storeDevice(2, "nvr", "127.0.0.1", 9, 4);
    name(m_groups[0], "Alpha");
    m_groups[0].Channels[0] = PLAN_CHANNEL(2, 2);
    name(m_groups[1], "Beta");
    m_groups[1].Channels[0] = PLAN_CHANNEL(2, 3);
    name(m_manual[0], "Hand");
    m_manual[0].Channels[0] = PLAN_CHANNEL(2, 4);

    open(1, 1);
    EXPECT_EQ(treeRows(), QStringList{"nvr=2"}) << "one device: no \"All Device\" row";
    ASSERT_TRUE(m_widget->pages().contains(2)) << "the one device's page is shown at once";
    EXPECT_FALSE(m_widget->pages().value(2)->isHidden());
    EXPECT_TRUE(view()->isHidden());
    EXPECT_TRUE(card(2, 2)->isChecked());
    EXPECT_EQ(countText(), QStringLiteral("1"));
    EXPECT_FALSE(card(2, 1)->isCheckBoxEnabled());
    EXPECT_EQ(card(2, 1)->toolTip(), QStringLiteral("this channel have been add to plan Alpha"));
    EXPECT_FALSE(allBox(page(2))->isEnabled());
    EXPECT_TRUE(card(2, 3)->isCheckBoxEnabled()) << "a manual plan does not hold a channel for a scheduled one";
    clickCard(card(2, 1));
    EXPECT_FALSE(card(2, 1)->isChecked());

    // Alpha is deleted: the data store zeroes its slot.
    std::memset(static_cast<void*>(&m_groups[0]), 0, sizeof(GROUP_INFO));
    open(1, 1);
    EXPECT_TRUE(card(2, 1)->isCheckBoxEnabled());
    EXPECT_FALSE(card(2, 1)->toolTip().contains(QStringLiteral("plan")));
    EXPECT_TRUE(allBox(page(2))->isEnabled());
    EXPECT_EQ(countText(), QStringLiteral("1"));

    // For a manual plan only manual plans count; without a current plan
    // nothing is checked.
    open(0, -1);
    EXPECT_EQ(countText(), QStringLiteral("0"));
    EXPECT_FALSE(card(2, 2)->isChecked());
    EXPECT_TRUE(card(2, 2)->isCheckBoxEnabled());
    EXPECT_FALSE(card(2, 3)->isCheckBoxEnabled());
    EXPECT_EQ(card(2, 3)->toolTip(), QStringLiteral("this channel have been add to plan Hand"));
}

TEST_F(Picker, ZeroedPairsOfAFreedPlanHoldNoChannel)
{
    // A recorder whose first camera is number 0, in slot 0: the one channel
    // a zeroed pair could be taken for.
    DEVICE_INFO& device = storeDevice(0, "zero", "127.0.0.1", 9, 2);
    device.Channels[0].CameraIndex = 0;
    device.Channels[1].CameraIndex = 1;
    name(m_groups[2], "Edited");
    m_groups[2].Channels[0] = PLAN_CHANNEL(0, 1);

    struct Case {
        const char* plan; // name of slot 5 ("" = freed: every byte zero)
        bool held;
    };
    for (const Case& c : {Case{"", false}, Case{"Zero", true}}) {
        std::memset(static_cast<void*>(&m_groups[5]), 0, sizeof(GROUP_INFO));
        std::strcpy(m_groups[5].GroupName, c.plan);
        open(1, 2);
        EXPECT_EQ(!card(0, 0)->isCheckBoxEnabled(), c.held) << c.plan;
        EXPECT_EQ(allBox(page(0))->isEnabled(), !c.held) << c.plan;
        EXPECT_TRUE(card(0, 1)->isChecked());
    }
}

// ---- The result ---------------------------------------------------------------------------

TEST_F(Picker, TheResultIsOrderedByDeviceSlotThenCamera)
{
    DEVICE_INFO& beta = storeDevice(5, "beta", "127.0.0.1", 9, 3);
    // Channel records out of camera order: 3, 1, 2.
    beta.Channels[0].CameraIndex = 3;
    beta.Channels[1].CameraIndex = 1;
    beta.Channels[2].CameraIndex = 2;
    storeDevice(2, "alpha", "127.0.0.1", 9, 2);
    // (5, 1) is in the plan being edited and in another one.
    name(m_groups[0], "Edited");
    m_groups[0].Channels[0] = PLAN_CHANNEL(5, 1);
    name(m_groups[1], "Other");
    m_groups[1].Channels[0] = PLAN_CHANNEL(5, 1);

    open(1, 0);
    EXPECT_EQ(treeRows(), (QStringList{"All Device=-1", "alpha=2", "beta=5"}));
    ASSERT_TRUE(card(5, 1)->isChecked());
    ASSERT_FALSE(card(5, 1)->isCheckBoxEnabled());
    clickCard(card(5, 0)); // camera 3
    clickCard(card(2, 1)); // camera 2
    EXPECT_EQ(countText(), QStringLiteral("3"));

    m_panel->collectSelectedChannels();
    const QVector<SELECTED_CHANNEL>& result = m_panel->selectedChannels();
    ASSERT_EQ(result.size(), 3);
    const struct {
        const char* device;
        int slot;
        int camera;
    } expected[] = {{"alpha", 2, 2}, {"beta", 5, 1}, {"beta", 5, 3}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(result[i].DeviceName, expected[i].device) << i;
        EXPECT_EQ(result[i].DeviceID, expected[i].slot) << i;
        EXPECT_EQ(result[i].CameraIndex, expected[i].camera) << i;
        EXPECT_EQ(result[i].Channel, expected[i].camera) << i;
    }

    // The tree shows one device's page, or all of them.
    clickRow(*m_widget->deviceTree(), 2);
    EXPECT_TRUE(m_widget->pages().value(2)->isHidden());
    EXPECT_FALSE(m_widget->pages().value(5)->isHidden());
    EXPECT_TRUE(view()->isHidden());
    clickRow(*m_widget->deviceTree(), 0);
    EXPECT_TRUE(m_widget->pages().value(2)->isHidden());
    EXPECT_TRUE(m_widget->pages().value(5)->isHidden());
    EXPECT_FALSE(view()->isHidden());
    EXPECT_EQ(view()->model()->rowCount(), 2);
}

// ---- Pages built when shown; the "All Device" view ---------------------------------------

TEST_F(Picker, ADevicePageIsBuiltWhenFirstShownAndAClosedPickerLetsItGo)
{
    storeDevice(1, "a", "127.0.0.1", 9, 4);
    storeDevice(2, "b", "127.0.0.1", 9, 5);
    storeDevice(3, "c", "127.0.0.1", 9, 6);
    AddPlanChannel fresh;
    EXPECT_FALSE(fresh.hasContent()) << "a picker never opened builds nothing";

    open(1, -1);
    EXPECT_TRUE(m_widget->pages().isEmpty());
    EXPECT_EQ(cardWidgets(), 0);
    EXPECT_FALSE(view()->isHidden()) << "the \"All Device\" row is current";
    EXPECT_EQ(view()->model()->rowCount(), 3);

    clickRow(*m_widget->deviceTree(), 2);
    EXPECT_EQ(m_widget->pages().keys(), QList<int>{2});
    EXPECT_FALSE(m_widget->pages().value(2)->isHidden());
    EXPECT_EQ(cardWidgets(), 5);
    clickRow(*m_widget->deviceTree(), 0);
    clickRow(*m_widget->deviceTree(), 2);
    EXPECT_EQ(cardWidgets(), 5) << "a page is built once per opening";

    closeAsMainWindow();
    EXPECT_TRUE(m_widget->pages().isEmpty());
    EXPECT_EQ(cardWidgets(), 0);
    EXPECT_FALSE(loading());
    EXPECT_EQ(m_widget->marks()->rowCount(), 0);
    EXPECT_EQ(view()->pictureCount(), 0);

    open(1, -1);
    EXPECT_TRUE(m_widget->pages().isEmpty());
    EXPECT_EQ(view()->model()->rowCount(), 3);
    EXPECT_EQ(countText(), QStringLiteral("0"));
}

TEST_F(Picker, ChecksInTheAllDeviceViewAndOnAPageAreOneChoice)
{
    storeDevice(2, "alpha", "127.0.0.1", 9, 4);
    storeDevice(5, "beta", "127.0.0.1", 9, 3);
    name(m_groups[0], "Edited");
    m_groups[0].Channels[0] = PLAN_CHANNEL(5, 1);
    name(m_groups[1], "Other");
    m_groups[1].Channels[0] = PLAN_CHANNEL(2, 2);
    open(1, 0);
    ASSERT_FALSE(view()->isHidden());
    ChannelPickModel* marks = m_widget->marks();
    EXPECT_EQ(countText(), QStringLiteral("1"));

    clickViewCard(0, 0);                      // alpha camera 1
    clickViewCard(0, 1);                      // alpha camera 2: held by "Other"
    clickView(view()->allBoxRect(0));         // alpha's box is disabled
    EXPECT_EQ(countText(), QStringLiteral("2"));
    EXPECT_FALSE(marks->device(0).channels[1].checked);
    QHelpEvent help(QEvent::ToolTip, view()->cardRect(0, 1).center(),
                    view()->viewport()->mapToGlobal(view()->cardRect(0, 1).center()));
    QCoreApplication::sendEvent(view()->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("this channel have been add to plan Other"));
    clickView(view()->cardBoxRect(1, 2));     // beta camera 3, on its check box
    EXPECT_EQ(marks->allState(1), Qt::PartiallyChecked);
    clickView(view()->allBoxRect(1));         // beta: every camera
    EXPECT_EQ(marks->allState(1), Qt::Checked);
    EXPECT_EQ(countText(), QStringLiteral("4"));
    clickView(view()->allBoxRect(1));
    clickView(view()->allBoxRect(1));
    EXPECT_EQ(countText(), QStringLiteral("4"));

    // alpha's page shows what the view chose; a change there shows in the view.
    EXPECT_TRUE(card(2, 0)->isChecked());
    EXPECT_FALSE(card(2, 1)->isCheckBoxEnabled());
    EXPECT_EQ(card(2, 1)->toolTip(), QStringLiteral("this channel have been add to plan Other"));
    EXPECT_FALSE(allBox(page(2))->isEnabled());
    clickCard(card(2, 0));
    clickCard(card(2, 3));
    EXPECT_EQ(countText(), QStringLiteral("4"));
    EXPECT_FALSE(marks->device(0).channels[0].checked);
    EXPECT_TRUE(marks->device(0).channels[3].checked);

    // Back to every device: a check there goes through the built page.
    clickRow(*m_widget->deviceTree(), 0);
    clickViewCard(0, 3);
    EXPECT_FALSE(card(2, 3)->isChecked());
    EXPECT_EQ(countText(), QStringLiteral("3"));

    m_panel->collectSelectedChannels();
    QStringList result;
    for (const SELECTED_CHANNEL& r : m_panel->selectedChannels()) {
        result << QStringLiteral("%1:%2").arg(r.DeviceID).arg(r.CameraIndex);
    }
    EXPECT_EQ(result, (QStringList{"5:1", "5:2", "5:3"}));
}

TEST_F(Picker, TheAllDeviceViewsFrameShowsTheTick)
{
    storeDevice(2, "alpha", "127.0.0.1", 9, 6);
    storeDevice(5, "beta", "127.0.0.1", 9, 3);
    name(m_groups[0], "Edited");
    m_groups[0].Channels[0] = PLAN_CHANNEL(5, 1);
    name(m_groups[1], "Other");
    m_groups[1].Channels[0] = PLAN_CHANNEL(2, 6);
    open(1, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    ASSERT_FALSE(view()->isHidden());
    ChannelPickModel* marks = m_widget->marks();
    const auto moveTo = [this](const QPoint& at) {
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view()->viewport(), &move);
    };
    const QPoint away = view()->pageRect(0).topRight() + QPoint(-2, 2);
    // The frame as drawn: the card's border is grey (#d9d9d9) when framed,
    // white when plain.
    const auto framed = [this](int row, int position) {
        const QRect card = view()->cardRect(row, position);
        const QImage drawn = view()->viewport()->grab().toImage();
        return QColor(drawn.pixel(card.left() + 1, card.center().y())) == QColor(0xd9, 0xd9, 0xd9);
    };
    // Every card of both pages framed exactly when it is ticked, with the
    // pointer away from the cards.
    const auto framesShowTheTicks = [&] {
        moveTo(away);
        for (int row = 0; row < 2; ++row) {
            for (int k = 0; k < marks->channelCount(row); ++k) {
                EXPECT_EQ(framed(row, k), marks->device(row).channels[k].checked) << row << ":" << k;
            }
        }
    };
    framesShowTheTicks(); // beta camera 1 by the plan

    clickViewCard(0, 0);                    // ticked by a click on the card,
    clickView(view()->cardBoxRect(0, 0));   // unticked by its box
    clickView(view()->cardBoxRect(0, 1));   // ticked by its box
    clickView(view()->allBoxRect(1));       // beta's "All": every camera
    EXPECT_FALSE(marks->device(0).channels[0].checked);
    EXPECT_TRUE(marks->device(0).channels[1].checked);
    framesShowTheTicks();

    // Ticks made on a device's page show in the view when it comes back.
    clickRow(*m_widget->deviceTree(), 1);
    clickCard(card(2, 2));
    clickCard(card(2, 1));
    clickRow(*m_widget->deviceTree(), 0);
    ASSERT_FALSE(view()->isHidden());
    EXPECT_TRUE(marks->device(0).channels[2].checked);
    EXPECT_FALSE(marks->device(0).channels[1].checked);
    framesShowTheTicks();

    // The pointer over a card that can be ticked frames it while there;
    // a card held by another plan never.
    moveTo(view()->cardRect(0, 3).center());
    EXPECT_TRUE(framed(0, 3));
    moveTo(view()->cardRect(0, 5).center());
    EXPECT_FALSE(framed(0, 3));
    EXPECT_FALSE(framed(0, 5));
}

TEST_F(Picker, TheAllDeviceViewDrawsACardAsItsPageDoes)
{
    storeDevice(2, "alpha", "127.0.0.1", 9, 4);
    storeDevice(5, "beta", "127.0.0.1", 9, 3);
    name(m_groups[0], "Edited");
    m_groups[0].Channels[0] = PLAN_CHANNEL(5, 2);
    name(m_groups[1], "Other");
    m_groups[1].Channels[0] = PLAN_CHANNEL(5, 3);
    // One picture on disk: alpha's camera 2.
    QImage shot(352, 288, QImage::Format_RGB32);
    shot.fill(QColor(40, 120, 200));
    QDir().mkpath(g_pictureFolder);
    ASSERT_TRUE(shot.save(picturePath("127.0.0.1", 9, 2), "JPG"));
    open(1, 0);
    QCursor::setPos(0, 0);

    // alpha: a plain card and one with its picture; beta: a checked card, a
    // disabled one and a disabled "All" box. The pages as a whole: header,
    // "All" box and cards.
    for (int row : {0, 1}) {
        const int slot = row == 0 ? 2 : 5;
        clickRow(*m_widget->deviceTree(), 0);
        ASSERT_FALSE(view()->isHidden());
        const QImage drawn = view()->viewport()->grab().toImage().copy(view()->pageRect(row));
        clickRow(*m_widget->deviceTree(), row + 1);
        SingleDeviceChannelWidget* real = page(slot);
        QCoreApplication::processEvents();
        ASSERT_FALSE(real->isHidden());
        const QImage image = real->grab().toImage();
        ASSERT_EQ(drawn.size(), image.size()) << slot;
        int differing = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor a(drawn.pixel(x, y)), b(image.pixel(x, y));
                differing += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                                 std::abs(a.blue() - b.blue()) > 24;
            }
        }
        EXPECT_LT(differing, image.width() * image.height() / 200) << slot;
    }
}

TEST_F(Picker, TheAllDeviceViewStacksAThousandPagesWithoutOverlap)
{
    // Addresses that name no picture file: nothing is queued.
    const int devices = MAX_DEVICE_NUM;
    for (int slot = 0; slot < devices; ++slot) {
        storeDevice(slot, QStringLiteral("nvr%1").arg(slot).toLatin1().constData(), "nvr.example", 9,
                    slot % 3 == 2 ? 7 : MAX_CHANNEL_NUM);
    }
    open(1, -1);
    EXPECT_TRUE(m_widget->pages().isEmpty());
    ASSERT_EQ(view()->model()->rowCount(), devices);
    for (int row = 1; row < devices; ++row) {
        ASSERT_EQ(view()->pageRect(row).top(),
                  view()->pageRect(row - 1).top() + view()->pageHeight(row - 1) + AllDeviceChannelView::kPageSpacing)
            << row;
    }
    // Each page takes the room its own widget takes, cards where its cards are.
    for (int row : {0, 2}) {
        clickRow(*m_widget->deviceTree(), row + 1);
        SingleDeviceChannelWidget* real = page(row);
        QCoreApplication::processEvents();
        EXPECT_EQ(view()->pageHeight(row), real->height()) << row;
        const QVector<ChannelItem*>& cards = real->channelItems();
        for (int k : {0, 1, 3, cards.size() - 1}) {
            EXPECT_EQ(view()->cardRect(row, k).topLeft() - view()->pageRect(row).topLeft(), cards[k]->mapTo(real, QPoint()))
                << row << " " << k;
        }
    }
    clickRow(*m_widget->deviceTree(), 0);
    QScrollBar* bar = view()->verticalScrollBar();
    const QRect last = view()->pageRect(devices - 1);
    EXPECT_EQ(bar->maximum(), last.bottom() + 1 + AllDeviceChannelView::kPageSpacing - view()->pageRect(0).top() -
                                  view()->viewport()->height());
    view()->scrollTo(view()->model()->index(devices - 1, 0), QAbstractItemView::PositionAtTop);
    EXPECT_EQ(view()->pageRect(devices - 1).top(), 0);

    // Folding a page moves the next one up under its header.
    view()->scrollToTop();
    const int second = view()->pageRect(1).top();
    clickView(view()->openButtonRect(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(view()->pageHeight(0), 32);
    EXPECT_EQ(view()->pageRect(1).top(), 32 + AllDeviceChannelView::kPageSpacing);
    EXPECT_LT(view()->pageRect(1).top(), second);
}

// ---- Thumbnails -----------------------------------------------------------------------------

TEST_F(Picker, ThumbnailsComeFromTheRecordersAndAMissingOneShowsTheDefault)
{
    RecorderSim sim(
        "device a address=127.0.0.1 port=0 password=pw analog=2\n"
        "device b address=127.0.0.2 port=0 password=pw analog=2\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    // a's third camera is not on the recorder: no picture for it.
    storeDevice(1, "a", sim.address("a"), sim.port("a"), 3);
    storeDevice(4, "b", sim.address("b"), sim.port("b"), 2);

    open(1, -1);
    EXPECT_TRUE(loading());
    EXPECT_TRUE(loadingShown());
    QTRY_VERIFY_WITH_TIMEOUT(!loading(), 20000);
    EXPECT_FALSE(loadingShown());

    for (int slot : {1, 4}) {
        for (int k = 0; k < 2; ++k) {
            const ChannelItem* shown = card(slot, k);
            QFile file(shown->picturePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << shown->picturePath().toStdString();
            EXPECT_FALSE(QImage::fromData(file.readAll()).isNull());
            EXPECT_TRUE(showsPicture(shown)) << pictureStyle(shown).toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(card(1, 2)->picturePath()));
    EXPECT_TRUE(showsDefault(card(1, 2)));

    // Opening again with b's pictures on disk asks b for nothing.
    const uint64_t loginsOfB = sim.counters("b").logins;
    storeDevice(1, "a", sim.address("a"), sim.port("a"), 2);
    open(1, -1);
    EXPECT_FALSE(m_widget->pictureLoader()->isRunning());
    EXPECT_TRUE(showsPicture(card(4, 1)));
    m_widget->onLoadPicture(); // the first tick
    EXPECT_FALSE(loading());
    EXPECT_EQ(sim.counters("b").logins, loginsOfB);
}

TEST_F(Picker, RefreshTakesEveryPictureAgainAndKeepsTheChoice)
{
    RecorderSim sim("device a address=127.0.0.1 port=0 password=pw analog=3\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    storeDevice(3, "a", sim.address("a"), sim.port("a"), 3);
    name(m_groups[0], "Edited");
    m_groups[0].Channels[0] = PLAN_CHANNEL(3, 1);
    name(m_groups[1], "Other");
    m_groups[1].Channels[0] = PLAN_CHANNEL(3, 2);
    const QString stray = g_pictureFolder + QStringLiteral("left-over.jpg");
    writeFile(stray, "old");

    open(1, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!loading(), 20000);
    clickCard(card(3, 2));
    ASSERT_EQ(countText(), QStringLiteral("2"));
    const uint64_t logins = sim.counters("a").logins;

    child<QPushButton>("refreshPushButton")->click();
    EXPECT_FALSE(QFile::exists(stray)) << "the picture folder was deleted";
    EXPECT_TRUE(loadingShown());
    EXPECT_EQ(countText(), QStringLiteral("2"));
    EXPECT_TRUE(card(3, 0)->isChecked());
    EXPECT_TRUE(card(3, 2)->isChecked());
    EXPECT_TRUE(card(3, 1)->isCheckBoxEnabled()) << "the plan rule is not applied again";
    EXPECT_FALSE(card(3, 1)->toolTip().contains(QStringLiteral("plan")));

    QTRY_VERIFY_WITH_TIMEOUT(!loading(), 20000);
    EXPECT_EQ(sim.counters("a").logins, logins + 3);
    for (const ChannelItem* shown : page(3)->channelItems()) {
        EXPECT_TRUE(QFile::exists(shown->picturePath()));
        EXPECT_TRUE(showsPicture(shown));
    }
}

TEST_F(Picker, LoadingGoesOnWhileAnyDeviceStillMissesAPicture)
{
    // a answers late, so its picture is still missing when b, later in the
    // list, leaves the store.
    RecorderSim sim(
        "device a address=127.0.0.1 port=0 password=pw analog=1\n"
        "fault a login_delay_ms=1500\n"
        "device b address=127.0.0.2 port=0 password=pw analog=1\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    storeDevice(1, "a", sim.address("a"), sim.port("a"), 1);
    storeDevice(4, "b", sim.address("b"), sim.port("b"), 1);
    open(1, -1);
    ASSERT_TRUE(m_widget->pictureLoader()->isRunning());
    // As the device page removes it, under the store's lock: the picture
    // thread is reading the store meanwhile.
    ASSERT_EQ(g_dataCenter->deleteDevice("b", false), DC_OK);
    m_widget->onLoadPicture();
    EXPECT_TRUE(loading());

    ASSERT_TRUE(m_widget->pictureLoader()->wait(20000));
    m_widget->onLoadPicture();
    EXPECT_FALSE(loading());
    EXPECT_TRUE(showsPicture(card(1, 0)));
}

TEST_F(Picker, ClosingWhileLoadingReturnsPromptlyAndStopsThePictureThread)
{
    // Sixteen slow logins: taking every picture would last over six seconds.
    RecorderSim sim(
        "device a address=127.0.0.1 port=0 password=pw analog=16\n"
        "fault a login_delay_ms=400\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    storeDevice(1, "a", sim.address("a"), sim.port("a"), 16);

    // Promptly: the thread stops after the picture in hand, so at most two of
    // the sixteen logins are ever made (counted, not timed: a timed limit
    // fails on a loaded machine).
    open(1, -1);
    ASSERT_TRUE(m_widget->pictureLoader()->isRunning());
    closeAsMainWindow();
    EXPECT_TRUE(m_panel->isHidden());
    EXPECT_FALSE(m_widget->pictureLoader()->isRunning()) << "the thread was waited for";
    EXPECT_FALSE(loading());
    EXPECT_FALSE(loadingShown());
    const uint64_t loginsAtClose = sim.counters("a").logins;
    EXPECT_LE(loginsAtClose, 2u);

    // Destroying the picker while loading waits for the thread as well.
    open(1, -1);
    ASSERT_TRUE(m_widget->pictureLoader()->isRunning());
    std::atomic<bool> ended{false};
    QObject::connect(m_widget->pictureLoader(), &QThread::finished, [&ended] { ended = true; });
    m_panel.reset();
    EXPECT_TRUE(ended);
    EXPECT_LE(sim.counters("a").logins - loginsAtClose, 2u);
}

TEST_F(Picker, OkAndCloseNeverWaitForACaptureInHand)
{
    // The device accepts the login and answers it only after 1.5 s; on the
    // real clock, so that the picture thread's waits are real too.
    qrm::ClockSeam* fast = qrm::currentClock();
    qrm::setClock(nullptr);
    RecorderSim sim("device a address=127.0.0.1 port=0 password=pw analog=2\nfault a login_delay_ms=1500\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    storeDevice(1, "a", sim.address("a"), sim.port("a"), 2);
    QObject::connect(m_panel.get(), &BaseRightPushWidget::signalOkWidget, m_panel.get(),
                     [this] { m_panel->stopLoading(); });

    for (const char* button : {"m_closeBtn", "m_okBtn"}) {
        QDir(g_pictureFolder).removeRecursively();
        open(1, -1);
        ASSERT_TRUE(m_widget->pictureLoader()->isRunning());
        QTest::qWait(300); // the first login is under way
        QElapsedTimer clock;
        clock.start();
        if (std::strcmp(button, "m_closeBtn") == 0)
            closeAsMainWindow();
        else
            m_panel->findChild<QPushButton*>(QStringLiteral("m_okBtn"))->click();
        EXPECT_LT(clock.elapsed(), 200) << button;
        EXPECT_FALSE(loading()) << button;

        // The capture finishes on its own; the second channel is never asked for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(picturePath(sim.address("a"), sim.port("a"), 1)); },
                                    10000))
            << button;
        QTest::qWait(200);
        EXPECT_FALSE(QFile::exists(picturePath(sim.address("a"), sim.port("a"), 2))) << button;
    }
    qrm::setClock(fast);
}

} // namespace
