/*
 * Shows the channels of one device as cards and keeps them and the "All" box in agreement in both
 * directions. A change of the box runs onSelectAllChannel(), which sets the cards; a change of a
 * card runs onSetSelectAllBtnState(), which counts the checked cards and sets the box. To keep the
 * second path from triggering the first, the box's signal is disconnected while code changes its
 * state. m_items holds the cards in display order and is the basis of both the count and the
 * layout.
 */
#include "device/SingleDeviceChannelWidget.h"

#include "ui_SingleDeviceChannelWidget.h"

#include "datacenter/DataCenter.h"
#include "device/ChannelItem.h"
#include "device/DeviceFields.h"
#include "thumbnail/LoadPicThread.h"
#include "utils/utils.h"

#include <widgets/ConnectReport.h>
#include <widgets/NameElide.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {
const int kCardsPerRow = 3;
const char kOpenStyle[] = "image: url(:/Tapestra/Harbrook/Images/Harbrook/icon/ic_Open.png);";
const char kClosedStyle[] = "image: url(:/Tapestra/Harbrook/Images/Harbrook/icon/ic_noOpen.png);";

} // namespace

SingleDeviceChannelWidget::SingleDeviceChannelWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::SingleDeviceChannelWidget)
{
    m_ui->setupUi(this);
    m_cardGrid = new QGridLayout(m_ui->channelWidget);
    m_cardGrid->setContentsMargins(0, 0, 0, 0);
    m_cardGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_cardGrid->setHorizontalSpacing(3);
    m_cardGrid->setVerticalSpacing(6);
    m_ui->openButton->setStyleSheet(QString::fromLatin1(kOpenStyle));
    initConnect();
}

SingleDeviceChannelWidget::~SingleDeviceChannelWidget()
{
    delete m_ui;
}

void SingleDeviceChannelWidget::initConnect()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->openButton, SIGNAL(clicked()), this, SLOT(onOpenDevice())));
    HARBROOK_CHECK_CONNECT(connectAllBox());
}

bool SingleDeviceChannelWidget::connectAllBox()
{
    return connect(m_ui->allCheckBox, SIGNAL(stateChanged(int)), this, SLOT(onSelectAllChannel(int)));
}

// Must be paired with connectAllBox(): without the reconnect the box would no longer act on the
// cards, and connecting twice would run the slot twice per change.
void SingleDeviceChannelWidget::disconnectAllBox()
{
    disconnect(m_ui->allCheckBox, SIGNAL(stateChanged(int)), this, SLOT(onSelectAllChannel(int)));
}

QString SingleDeviceChannelWidget::picturePath(const DEVICE_INFO& device, int cameraIndex)
{
    const std::string path = thumbnailPath(fieldText(device.DeviceIP).c_str(), device.Port, cameraIndex);
    return QString::fromLocal8Bit(path.c_str());
}

void SingleDeviceChannelWidget::setDeviceChannels(const DEVICE_INFO& device)
{
    // Only the pointers are dropped here; the cards belong to channelWidget and would stay in the
    // grid, which is why a page is filled just once.
    m_items.clear();
    const std::string name = fieldText(device.DeviceName);
    const int slot = g_dataCenter->findDevice(name.c_str());
    // Limits the count to 0..MAX_CHANNEL_NUM before it is used as an index bound, so a negative
    // ChannelCount gives no cards.
    const int channels = std::min<int>(std::max<int>(device.ChannelCount, 0), MAX_CHANNEL_NUM);
    for (int k = 0; k < channels; ++k) {
        const CHANNEL_INFO& channel = device.Channels[k];
        auto* card = new ChannelItem(m_ui->channelWidget);
        card->setChannel(g_dataCenter->channelName(slot, channel.CameraIndex),
                         picturePath(device, channel.CameraIndex));
        // The card is identified by the camera index, which need not equal its position k.
        card->setChannelId(channel.CameraIndex);
        m_items.append(card);
        HARBROOK_CHECK_CONNECT(
            connect(card, SIGNAL(signalChannelCheck(int)), this, SLOT(onSetSelectAllBtnState(int))));
    }
    NameElide::show(m_ui->deviceNameLabel, DeviceFields::local(device.DeviceName));
    for (int k = 0; k < m_items.size(); ++k) {
        // Fills row by row: card 4 goes to row 1, column 1, counted from 0.
        m_cardGrid->addWidget(m_items[k], k / kCardsPerRow, k % kCardsPerRow);
    }
    if (m_items.isEmpty()) {
        m_ui->allCheckBox->setEnabled(false);
    }
}

void SingleDeviceChannelWidget::onOpenDevice()
{
    // isVisibleTo() leaves out whether the page itself is on screen, so the toggle also works
    // while the page is hidden.
    if (m_ui->allChkChannelWidget->isVisibleTo(this)) {
        m_ui->allWidget->hide();
        m_ui->openButton->setStyleSheet(QString::fromLatin1(kClosedStyle));
    } else {
        m_ui->allWidget->show();
        m_ui->openButton->setStyleSheet(QString::fromLatin1(kOpenStyle));
    }
}

void SingleDeviceChannelWidget::onSelectAllChannel(int state)
{
    for (ChannelItem* card : m_items) {
        if (card->isCheckBoxEnabled()) {
            // The partly checked state has the value 1 and therefore checks the cards too. Cards
            // whose check box is disabled keep their state.
            card->setChecked(state != 0);
        }
    }
}

void SingleDeviceChannelWidget::onSetSelectAllBtnState(int state)
{
    // Passed on before the early returns, so listeners hear of the change even when the "All" box
    // is disabled.
    emit signalCheckChannel(state);
    if (!m_ui->allCheckBox->isEnabled()) {
        return;
    }
    // Without this case, 0 checked of 0 cards would count as all checked.
    if (m_items.isEmpty()) {
        m_ui->allCheckBox->setCheckState(Qt::Unchecked);
        return;
    }
    const auto checked = std::count_if(m_items.cbegin(), m_items.cend(),
                                       [](const ChannelItem* card) { return card->isChecked(); });
    // With 2 of 5 cards checked the box becomes partly checked; were the signal still connected,
    // onSelectAllChannel(1) would check the other three as well.
    disconnectAllBox();
    if (checked == m_items.size()) {
        m_ui->allCheckBox->setCheckState(Qt::Checked);
    } else if (checked > 0) {
        m_ui->allCheckBox->setCheckState(Qt::PartiallyChecked);
    } else {
        m_ui->allCheckBox->setCheckState(Qt::Unchecked);
    }
    HARBROOK_CHECK_CONNECT(connectAllBox());
}

void SingleDeviceChannelWidget::setAllCheckBtnState(bool enabled)
{
    // Disconnected first so that unchecking the box does not uncheck the cards. Enabling leaves
    // the box's check state as it is until the next card change recounts it.
    disconnectAllBox();
    if (!enabled) {
        m_ui->allCheckBox->setCheckState(Qt::Unchecked);
    }
    m_ui->allCheckBox->setEnabled(enabled);
    HARBROOK_CHECK_CONNECT(connectAllBox());
}
