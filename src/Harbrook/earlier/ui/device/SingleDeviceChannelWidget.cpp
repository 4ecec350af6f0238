/*
 * Builds the panel that lists one device's channels as cards under a header that folds them.
 * setDeviceChannels throws the old cards away and fills the grid again, so pointers taken from
 * channelItems before the call are dead afterwards. Folding only hides the grid's container; the
 * cards live on.
 */
#include "device/SingleDeviceChannelWidget.h"

#include "ui_SingleDeviceChannelWidget.h"

#include "datacenter/DataCenter.h"
#include "device/ChannelItem.h"
#include "device/ChannelPictures.h"

#include <widgets/ConnectReport.h>

#include <QGridLayout>

#include <algorithm>

namespace {
const int kCardsPerRow = 3;
}

SingleDeviceChannelWidget::SingleDeviceChannelWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::SingleDeviceChannelWidget)
{
    m_ui->setupUi(this);
    m_cardGrid = new QGridLayout(m_ui->channelWidget);
    m_cardGrid->setContentsMargins(16, 12, 16, 16);
    m_cardGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_cardGrid->setHorizontalSpacing(8);
    m_cardGrid->setVerticalSpacing(12);
    initConnect();
}

SingleDeviceChannelWidget::~SingleDeviceChannelWidget()
{
    delete m_ui;
}

void SingleDeviceChannelWidget::initConnect()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->openButton, SIGNAL(clicked()), this, SLOT(onOpenDevice())));
}

void SingleDeviceChannelWidget::setDeviceChannels(const DEVICE_INFO& device)
{
    // A deleted card leaves the grid layout by itself, which frees its cell.
    qDeleteAll(m_cards);
    m_cards.clear();
    // The device is found by its slot: devices of the earlier device page
    // have no name.
    const int slot = ChannelPictures::deviceSlot(device);
    // A negative count gives no cards, and one above MAX_CHANNEL_NUM is cut to it.
    const int count = std::min<int>(std::max<int>(device.ChannelCount, 0), MAX_CHANNEL_NUM);
    for (int i = 0; i < count; ++i) {
        const int camera = device.Channels[i].CameraIndex;
        auto* card = new ChannelItem;
        card->setChannel(g_dataCenter->channelName(slot, camera), ChannelPictures::picturePath(device, camera));
        // With three cards a row, i = 4 lands in row 1, column 1.
        m_cardGrid->addWidget(card, i / kCardsPerRow, i % kCardsPerRow);
        m_cards.append(card);
    }
}

void SingleDeviceChannelWidget::setTitle(const QString& text)
{
    m_ui->label->setText(text);
}

bool SingleDeviceChannelWidget::isFolded() const
{
    // This is the container's own flag: hiding a parent does not make an unfolded panel count as
    // folded, as asking isVisible would.
    return m_ui->channelWidget->isHidden();
}

void SingleDeviceChannelWidget::setFolded(bool folded)
{
    m_ui->channelWidget->setVisible(!folded);
}

void SingleDeviceChannelWidget::onOpenDevice()
{
    setFolded(!isFolded());
    emit signalFolded(isFolded());
}
