/*
 * Shows the current plan's channels as cards and edits the plan in the caller's records. m_cards
 * and m_cardSlots run in parallel: entry j of both describes one card, and the slot leads from the
 * card back to its pair in the plan. Deleting changes the pairs first and then rebuilds the cards
 * from them. Refresh queues captures and starts the timer, whose ticks update the cards until the
 * thread has ended. The plan records and the plan number must be set before showChannels has
 * anything to show.
 */
#include "device/ChannelShowMoreInfo.h"

#include "ui_ChannelShowMoreInfo.h"

#include "datacenter/DataCenter.h"
#include "device/ChannelItem.h"
#include "device/ChannelPictures.h"

#include <widgets/ConnectReport.h>

#include <QGridLayout>
#include <QTimer>

#include <memory>

namespace {
const int kCardsPerRow = 4;
const int kPictureInterval = 500;
const char kIconFolder[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/";
} // namespace

ChannelShowMoreInfo::ChannelShowMoreInfo(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::ChannelShowMoreInfo)
{
    m_ui->setupUi(this);
    m_cardGrid = new QGridLayout(m_ui->showMoreChannelWidget);
    m_cardGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QString icons = QString::fromLatin1(kIconFolder);
    m_ui->refreshBtn->setData(tr("Refresh"), icons + QStringLiteral("ic_refresh nor.png"), QString(), QString());
    m_ui->delChannelBtn->setData(tr("Del Channel"), icons + QStringLiteral("ic_delete.png"), QString(), QString());
    m_pictureTimer = new QTimer(this);
    m_pictureThread = new CLoadPicThread(this);
    initConnect();
}

ChannelShowMoreInfo::~ChannelShowMoreInfo()
{
    m_pictureTimer->stop();
    // The queue is emptied before wait(), which would otherwise block until the queued captures
    // were done as well. The thread is a child of the panel and is deleted after this body, when
    // it has to have ended: destroying a running QThread aborts the program.
    m_pictureThread->clearRequests();
    m_pictureThread->wait();
    delete m_ui;
}

void ChannelShowMoreInfo::initConnect()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->refreshBtn, SIGNAL(clicked()), this, SLOT(onRefreshChannel())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->delChannelBtn, SIGNAL(clicked()), this, SLOT(onDelChannel())));
    HARBROOK_CHECK_CONNECT(connect(m_pictureTimer, SIGNAL(timeout()), this, SLOT(onLoadPicture())));
}

void ChannelShowMoreInfo::setPlanData(GROUP_INFO* plans)
{
    if (plans)
        m_plans = plans;
}

void ChannelShowMoreInfo::removeCards()
{
    // The cards are deleted at once and not through the event loop, so this must not be called
    // from a signal of one of the cards.
    for (ChannelItem* card : qAsConst(m_cards)) {
        m_cardGrid->removeWidget(card);
        delete card;
    }
    m_cards.clear();
    m_cardSlots.clear();
}

void ChannelShowMoreInfo::showChannels()
{
    removeCards();
    if (!m_plans || m_currentPlan < 0 || m_currentPlan >= MAX_GROUP_NUM)
        return;
    const GROUP_INFO& plan = m_plans[m_currentPlan];
    QStringList names;
    // There are two passes because the mix needs every name before the first card can be labelled.
    // Free pairs and pairs whose device is not in the data store are skipped, so card and slot
    // numbers can differ: with slot 0 free and slots 1 and 2 taken, m_cardSlots is {1, 2} and
    // names[0] belongs to slot 1.
    for (int s = 0; s < MAX_GROUP_CHANNEL_NUM; ++s) {
        const PLAN_CHANNEL& pair = plan.Channels[s];
        if (pair.DeviceID == -1 || pair.CameraIndex == -1 || !g_dataCenter->device(pair.DeviceID))
            continue;
        names.append(g_dataCenter->channelName(pair.DeviceID, pair.CameraIndex));
        m_cardSlots.append(s);
    }
    // A plan's channels may be of many devices: each name keeps what tells
    // it from the others.
    const NameElide::DeviceMix mix(names);
    for (int j = 0; j < m_cardSlots.size(); ++j) {
        const PLAN_CHANNEL& pair = plan.Channels[m_cardSlots[j]];
        auto* card = new ChannelItem;
        // The first pass kept only pairs whose device was found, which is why the pointer is used
        // without another check.
        card->setChannel(names[j], ChannelPictures::picturePath(*g_dataCenter->device(pair.DeviceID), pair.CameraIndex),
                         mix);
        // Card 5 goes to row 1, column 1 (5 / 4 and 5 % 4).
        m_cardGrid->addWidget(card, j / kCardsPerRow, j % kCardsPerRow);
        m_cards.append(card);
    }
}

void ChannelShowMoreInfo::onDelChannel()
{
    if (m_cards.isEmpty() || !m_plans || m_currentPlan < 0 || m_currentPlan >= MAX_GROUP_NUM)
        return;
    GROUP_INFO& plan = m_plans[m_currentPlan];
    bool removed = false;
    for (int j = 0; j < m_cards.size(); ++j) {
        if (!m_cards[j]->isChecked())
            continue;
        // The slot comes from m_cardSlots and not from j, since skipped pairs have no card.
        plan.Channels[m_cardSlots[j]] = PLAN_CHANNEL();
        removed = true;
    }
    if (!removed)
        return;
    // The pairs still taken close up from pair 0, in their order.
    int kept = 0;
    // kept never passes s, so no pair is overwritten before it is read. The copy is taken before
    // slot s is cleared, which also covers kept == s: the pair is cleared and written back. With
    // A, free, B, C, B moves to slot 1, C to slot 2, and slot 3 ends up free. Pairs without a card
    // move along too.
    for (int s = 0; s < MAX_GROUP_CHANNEL_NUM; ++s) {
        const PLAN_CHANNEL pair = plan.Channels[s];
        if (pair.isFree())
            continue;
        plan.Channels[s] = PLAN_CHANNEL();
        plan.Channels[kept++] = pair;
    }
    // The pairs have moved, so m_cardSlots is out of date until the cards are rebuilt.
    showChannels();
}

void ChannelShowMoreInfo::release()
{
    // Unlike the destructor, this does not wait for the capture in hand, so the caller is not held
    // up.
    m_pictureTimer->stop();
    m_pictureThread->clearRequests();
    m_picturesQueued = false;
    removeCards();
}

void ChannelShowMoreInfo::onRefreshChannel()
{
    // The folder goes before anything is queued; removed later, it could take fresh captures with
    // it.
    ChannelPictures::removePictureFolder();
    m_picturesQueued = false;
    // One record at a time: a copy of every device at once would be 18 MB.
    const std::unique_ptr<DEVICE_INFO> device(new DEVICE_INFO);
    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot)
        if (g_dataCenter->copyDevice(slot, *device) &&
            ChannelPictures::queueDevicePictures(*device, *m_pictureThread) > 0)
            m_picturesQueued = true;
    if (m_picturesQueued)
        m_pictureTimer->start(kPictureInterval);
}

void ChannelShowMoreInfo::onLoadPicture()
{
    // Every queued device brings the same cards up to date: one look serves.
    if (!m_picturesQueued)
        return;
    // The state is read before the cards are updated. If the thread ends during the update, one
    // more tick follows and picks up its last files; read afterwards, the timer could stop with
    // cards still waiting.
    const bool running = m_pictureThread->isRunning();
    ChannelPictures::updateCards(m_cards, running);
    // Nothing changes any more until Refresh queues pictures again.
    if (!running)
        m_pictureTimer->stop();
}
