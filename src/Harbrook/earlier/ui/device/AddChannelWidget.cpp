/*
 * Drives the channel picker from one set of marks in m_model, which both the device panels and the
 * "All" view show. open reads the devices and then lets applyPlanRule mark the channels that plans
 * hold; ticks from either display pass through setTick, which keeps the mark, the panel's card,
 * the view and m_ticked in step. Pictures come from a thread, and a timer polls for them while it
 * runs. The marks and panels last one opening, so collectSelectedChannels has to run before
 * release.
 */
#include "device/AddChannelWidget.h"

#include "ui_AddChannelWidget.h"

#include "datacenter/DataCenter.h"
#include "device/AllDeviceChannelView.h"
#include "device/ChannelItem.h"
#include "device/ChannelPickModel.h"
#include "device/ChannelPictures.h"
#include "device/DeviceListWidget.h"
#include "device/SingleDeviceChannelWidget.h"

#include <core/velui_core.h>
#include <widgets/ConnectReport.h>

#include <QGridLayout>
#include <QHash>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

const int kPictureInterval = 500;

// One number for a device and camera pair, used as the hash key in applyPlanRule: slot 2, camera 3
// gives 2 * 65536 + 3 = 131075. Two pairs cannot meet while the camera index stays within
// 0..65535. The cast comes first so that the product is formed in 64 bits.
qint64 channelKey(int slot, int cameraIndex)
{
    return static_cast<qint64>(slot) * 65536 + cameraIndex;
}

} // namespace

// m_plans gets its contents only from setPlanData, so applyPlanRule must not run before it; open
// and onBtnRefresh keep to that order.
AddChannelWidget::AddChannelWidget(QWidget* parent)
    : QWidget(parent)
    , m_model(new ChannelPickModel(this))
    , m_ui(new Ui::AddChannelWidget)
    , m_plans(new GROUP_INFO[MAX_GROUP_NUM])
{
    m_ui->setupUi(this);

    m_pictureTimer = new QTimer(this);
    m_pictureTimer->setInterval(kPictureInterval);
    m_pictureThread = new CLoadPicThread(this);
    m_deviceList = new DeviceListWidget(m_ui->deviceList);
    auto* listLayout = new QGridLayout(m_ui->deviceList);
    listLayout->addWidget(m_deviceList);
    // The panels need the column's whole width: three cards a row.
    m_columnLayout = new QVBoxLayout(m_ui->singleDeviceWidget);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_ui->deviceScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // "All" takes the column's place while it shows.
    m_allView = new AllDeviceChannelView(m_ui->widget_2);
    m_allView->setFrameShape(m_ui->deviceScrollArea->frameShape());
    m_allView->setFrameShadow(m_ui->deviceScrollArea->frameShadow());
    // The column's background, not the white the skin gives lists.
    m_allView->setStyleSheet(QStringLiteral("#allDeviceChannelView { background: palette(window); }"));
    m_ui->gridLayout_2->addWidget(m_allView, 1, 0);
    m_allView->hide();
    m_allView->setPickModel(m_model);
    m_allView->setCaptureState(&m_queued, false);

    initConnect();
}

AddChannelWidget::~AddChannelWidget()
{
    // The timer stops first, then the queue is emptied, then the wait: the thread must have ended
    // before its object is destroyed as a child of this widget.
    m_pictureTimer->stop();
    m_pictureThread->clearRequests();
    m_pictureThread->wait();
    delete m_ui;
}

void AddChannelWidget::initConnect()
{
    HARBROOK_CHECK_CONNECT(connect(m_pictureTimer, SIGNAL(timeout()), this, SLOT(onLoadPicture())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->refreshPushButton, SIGNAL(clicked()), this, SLOT(onBtnRefresh())));
    HARBROOK_CHECK_CONNECT(
        connect(m_deviceList, SIGNAL(signalSelectDevice(int)), this, SLOT(onShowDeviceChannel(int))));
    connect(m_allView, &AllDeviceChannelView::signalCheckChannel, this, &AddChannelWidget::setTick);
    connect(m_allView, &AllDeviceChannelView::signalPageShown, this, &AddChannelWidget::queuePictures);
    connect(m_allView, &AllDeviceChannelView::signalFolded, this, [this](int row, bool folded) {
        // Only a panel that is already built needs telling; one built later takes its fold from
        // the model in loadDevice.
        if (SingleDeviceChannelWidget* panel = m_panels.value(row))
            panel->setFolded(folded);
    });
}

// ---------------------------------------------------------------------------
// Opening and closing

void AddChannelWidget::open(const GROUP_INFO* plans)
{
    // Another open without a release keeps the devices, the panels and the ticks, and only applies
    // the plans again.
    if (!m_open) {
        m_open = true;
        if (!m_picturesCleared) {
            ChannelPictures::removePictureFolder();
            m_picturesCleared = true;
        }
        m_model->readDevices();
        for (int row = 0; row < m_model->rowCount(); ++row)
            m_deviceList->addDevice(row, AllDeviceChannelView::deviceTitle(*m_model, row));
        m_ticked = 0;
    }
    setPlanData(plans);
}

void AddChannelWidget::release()
{
    dropPanels();
    m_allView->setCaptureState(&m_queued, false);
    m_deviceList->clearDevices();
    m_model->clear();
    m_ticked = 0;
    showTickCount();
    m_open = false;
}

void AddChannelWidget::dropPanels()
{
    m_pictureTimer->stop();
    m_pictureThread->clearRequests();
    m_queued.clear();
    hideDevicePanels();
    for (SingleDeviceChannelWidget* panel : qAsConst(m_panels)) {
        m_columnLayout->removeWidget(panel);
        delete panel;
    }
    m_panels.clear();
    m_allView->releasePictures();
}

// ---------------------------------------------------------------------------
// Panels

SingleDeviceChannelWidget* AddChannelWidget::loadDevice(int deviceIndex)
{
    if (SingleDeviceChannelWidget* built = m_panels.value(deviceIndex))
        return built;
    if (deviceIndex < 0 || deviceIndex >= m_model->rowCount())
        return nullptr;
    const ChannelPickModel::Device& device = m_model->device(deviceIndex);
    auto* panel = new SingleDeviceChannelWidget(m_ui->singleDeviceWidget);
    panel->hide();
    panel->setObjectName(velui::ConvertToUnicode(device.name));
    panel->setDeviceChannels(m_model->record(deviceIndex));
    panel->setTitle(AllDeviceChannelView::deviceTitle(*m_model, deviceIndex));
    panel->setFolded(device.folded);
    const QVector<ChannelItem*>& cards = panel->channelItems();
    for (int k = 0; k < cards.size() && k < device.channels.size(); ++k) {
        const ChannelPickModel::Channel& mark = device.channels[k];
        // The marks are put on the card before toggled is connected, so restoring a tick does not
        // come back through setTick.
        cards[k]->setHeld(mark.tip);
        cards[k]->setChecked(mark.checked);
        // The handler keeps the row and position instead of a reference to the mark, and setTick
        // checks both against the model as it then stands.
        connect(cards[k], &ChannelItem::toggled, this,
                [this, deviceIndex, k](bool checked) { setTick(deviceIndex, k, checked); });
    }
    connect(panel, &SingleDeviceChannelWidget::signalFolded, this, [this, deviceIndex](bool folded) {
        if (deviceIndex < m_model->rowCount())
            m_model->device(deviceIndex).folded = folded;
    });
    m_panels.insert(deviceIndex, panel);
    return panel;
}

void AddChannelWidget::hideDevicePanels()
{
    for (SingleDeviceChannelWidget* panel : qAsConst(m_panels)) {
        // removeWidget only ends the layout's hold on the panel, which stays a child of the column
        // widget and would still be visible without hide.
        m_columnLayout->removeWidget(panel);
        panel->hide();
    }
    m_allView->hide();
    m_ui->deviceScrollArea->show();
}

void AddChannelWidget::onShowDeviceChannel(int deviceIndex)
{
    hideDevicePanels();
    if (!m_open || m_model->rowCount() == 0)
        return;
    if (deviceIndex == -1) {
        m_ui->deviceScrollArea->hide();
        // Panels folded or opened elsewhere change the rows' heights.
        m_allView->doItemsLayout();
        // No pictures are queued here: the view's signalPageShown asks for them through
        // queuePictures.
        m_allView->show();
        return;
    }
    SingleDeviceChannelWidget* panel = loadDevice(deviceIndex);
    if (!panel)
        return;
    m_columnLayout->addWidget(panel);
    panel->show();
    queuePictures(deviceIndex);
}

// ---------------------------------------------------------------------------
// Ticks and plans

void AddChannelWidget::setTick(int deviceIndex, int position, bool checked)
{
    if (deviceIndex < 0 || deviceIndex >= m_model->rowCount() || position < 0 ||
        position >= m_model->channelCount(deviceIndex))
        return;
    ChannelPickModel::Channel& mark = m_model->device(deviceIndex).channels[position];
    // Only ticking is refused on a held channel; clearing a tick passes. The equality test keeps
    // m_ticked from counting one change twice, and it ends the round trip if setChecked below
    // makes the card report toggled again, which is why the mark is changed before the card.
    if (mark.checked == checked || (checked && !mark.enabled))
        return;
    mark.checked = checked;
    m_ticked += checked ? 1 : -1;
    if (SingleDeviceChannelWidget* panel = m_panels.value(deviceIndex))
        panel->channelItems().value(position)->setChecked(checked);
    if (m_allView->isVisible())
        m_allView->viewport()->update(m_allView->cardRect(deviceIndex, position));
    showTickCount();
}

void AddChannelWidget::showTickCount()
{
    m_deviceList->setSelectedCount(m_ticked);
}

void AddChannelWidget::collectSelectedChannels()
{
    m_selected.clear();
    for (int d = 0; d < m_model->rowCount(); ++d) {
        const ChannelPickModel::Device& device = m_model->device(d);
        for (int j = 0; j < device.channels.size() && j < MAX_CHANNEL_NUM; ++j) {
            const ChannelPickModel::Channel& channel = device.channels[j];
            if (!channel.checked)
                continue;
            SELECTED_CHANNEL entry;
            std::memcpy(entry.DeviceName, device.name, sizeof entry.DeviceName);
            // CameraIndex and Channel take the same number, and DeviceID is the id kept in the
            // model, not the row d.
            entry.CameraIndex = channel.camera;
            entry.DeviceID = device.id;
            entry.Channel = channel.camera;
            m_selected.append(entry);
        }
    }
}

void AddChannelWidget::setPlanData(const GROUP_INFO* plans)
{
    if (plans)
        std::copy(plans, plans + MAX_GROUP_NUM, m_plans.get());
    else
        g_dataCenter->copyGroups(m_plans.get());
    applyPlanRule();
}

void AddChannelWidget::applyPlanRule()
{
    // The plan of each held channel (the first named plan that holds it).
    QHash<qint64, QString> held;
    // The loop runs backwards because insert replaces an earlier value: if plans 5 and 2 both hold
    // a channel, 5 goes in first and 2 then overwrites it, so the lower index gives the tip.
    for (int p = MAX_GROUP_NUM - 1; p >= 0; --p) {
        const GROUP_INFO& plan = m_plans[p];
        if (plan.GroupName[0] == '\0')
            continue;
        // strnlen stops at the field's end, so a name that fills GroupName without a terminating
        // zero is not read beyond it.
        const QString name = velui::ConvertToUnicode(
            QByteArray(plan.GroupName, static_cast<int>(strnlen(plan.GroupName, sizeof plan.GroupName))));
        // A negative index must not reach channelKey: device 1 with camera -1 would give 65535,
        // the key of device 0 with camera 65535.
        for (const PLAN_CHANNEL& pair : plan.Channels)
            if (pair.DeviceID >= 0 && pair.CameraIndex >= 0)
                held.insert(channelKey(pair.DeviceID, pair.CameraIndex), name);
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        ChannelPickModel::Device& device = m_model->device(row);
        SingleDeviceChannelWidget* panel = m_panels.value(row);
        for (int k = 0; k < device.channels.size(); ++k) {
            ChannelPickModel::Channel& mark = device.channels[k];
            const auto plan = held.constFind(channelKey(device.id, mark.camera));
            const bool isHeld = plan != held.constEnd();
            const QString tip = isHeld ? ChannelItem::heldTip(plan.value()) : QString();
            // Unchanged channels are skipped, so applying the same plans twice touches no card; a
            // changed plan name alone still gets through, to renew the tip.
            if (mark.enabled == !isHeld && mark.tip == tip)
                continue;
            // A tick given before a plan took the channel is withdrawn. It is counted down here
            // because this path does not go through setTick.
            if (isHeld && mark.checked) {
                mark.checked = false;
                --m_ticked;
            }
            mark.enabled = !isHeld;
            mark.tip = tip;
            if (panel)
                panel->channelItems().value(k)->setHeld(tip);
        }
    }
    if (m_allView->isVisible())
        m_allView->viewport()->update();
    showTickCount();
}

// ---------------------------------------------------------------------------
// Pictures

void AddChannelWidget::queuePictures(int deviceIndex)
{
    if (!m_open || m_queued.contains(deviceIndex) || deviceIndex < 0 || deviceIndex >= m_model->rowCount())
        return;
    // The device is entered even when none of its pictures is missing, so they are looked for once
    // until dropPanels empties the set.
    m_queued.insert(deviceIndex);
    if (ChannelPictures::queueMissingPictures(*m_model, deviceIndex, *m_pictureThread) > 0) {
        if (!m_pictureTimer->isActive())
            m_pictureTimer->start();
        // The waiting animation from the start, not from the next tick.
        if (SingleDeviceChannelWidget* panel = m_panels.value(deviceIndex))
            ChannelPictures::updateCards(panel->channelItems(), true);
        m_allView->setCaptureState(&m_queued, true);
    }
}

void AddChannelWidget::onLoadPicture()
{
    // Read before the cards are updated: if the thread has ended by now, this last pass finds all
    // it left. If it ends during the pass, running is still true and the timer comes once more.
    const bool running = m_pictureThread->isRunning();
    for (int deviceIndex : qAsConst(m_queued))
        if (SingleDeviceChannelWidget* panel = m_panels.value(deviceIndex))
            ChannelPictures::updateCards(panel->channelItems(), running);
    m_allView->setCaptureState(&m_queued, running);
    // Nothing changes any more until new pictures are queued.
    if (!running)
        m_pictureTimer->stop();
}

void AddChannelWidget::onBtnRefresh()
{
    ChannelPictures::removePictureFolder();
    m_picturesCleared = true;
    dropPanels();
    if (!m_open)
        return;
    // New panels: no tick, the plans' marks again.
    m_model->clearMarks();
    m_ticked = 0;
    applyPlanRule();

    const int current = m_deviceList->currentDeviceId();
    // -1 stands for "All"; for a value below it nothing is shown, and the column stays empty as
    // dropPanels left it.
    if (current >= -1)
        onShowDeviceChannel(current);
}
