/*
 * Shows one plan's channels as thumbnail cards and lets the user delete channels or take new
 * pictures, working on a private copy of the plan records. A caller first hands over the records
 * and picks a plan; showChannels then builds the cards, each tied to its plan entry. Deleting and
 * sorting change the copy, and applyChanges writes it back. A refresh queues captures with a
 * loader thread and starts a timer, which calls onLoadPicture until no picture is awaited.
 * Finished pictures are noticed by their files on disk, not by a signal.
 */
#include "running/ChannelShowMoreInfo.h"

#include "ui_ChannelShowMoreInfo.h"

#include "datacenter/DataCenter.h"
#include "device/ChannelItem.h"
#include "utils/utils.h"

#include <velui_controls.h>
#include <velui_dialogs.h>
#include <widgets/ConnectReport.h>
#include <widgets/NameElide.h>

#include <QFile>
#include <QGridLayout>
#include <QMovie>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

const int kCardsPerRow = 4;
// In milliseconds, as QTimer takes it.
const int kPictureInterval = 2000;
const char kIconFolder[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/";

QString icon(const char* name)
{
    return QString::fromLatin1(kIconFolder) + QString::fromLatin1(name);
}

// The thumbnail file of a device's channel; empty for a device whose address
// is not a numeric IPv4 address (it never gets a picture file).
QString picturePathOf(const DEVICE_INFO& device, int cameraIndex)
{
    const std::string path = thumbnailPath(fieldText(device.DeviceIP).c_str(), device.Port, cameraIndex);
    return QString::fromLocal8Bit(path.c_str());
}

bool pictureExists(const QString& path)
{
    return !path.isEmpty() && QFile::exists(path);
}

} // namespace

ChannelShowMoreInfo::ChannelShowMoreInfo(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::ChannelShowMoreInfo)
{
    m_ui->setupUi(this);
    initUi();
    initConnection();
}

// The timer stops first so that no further pass looks at the cards or the loader while they are
// taken down.
ChannelShowMoreInfo::~ChannelShowMoreInfo()
{
    m_pictureTimer->stop();
    m_pending.clear();
    if (m_loader) {
        // The loader lets go of a capture in hand; its destructor waits a bounded while.
        m_loader->clearRequests();
        m_loader.reset();
    }
    // Only the lists are emptied here: adding a card to the grid made it a child of the grid's
    // widget, so the cards are deleted with the widget tree.
    m_cards.clear();
    m_cardEntries.clear();
    delete m_ui;
}

void ChannelShowMoreInfo::initUi()
{
    m_cardGrid = new QGridLayout(m_ui->showMoreChannelWidget);
    m_cardGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_ui->delChannelBtn->setData(tr("Del Channel"), icon("ic_empty.png"), QString(), QString());
    m_ui->delChannelBtn->setDisabledStyle(QString(), icon("ic_empty_dis.png"));
    m_ui->refreshBtn->setData(tr("Refresh"), icon("ic_refresh nor.png"), QString(), QString());

    m_pictureTimer = new QTimer(this);
    m_pictureTimer->setInterval(kPictureInterval);
    // Made without a parent, so the unique_ptr is its only owner and the destructor decides when
    // it ends.
    m_loader.reset(new CLoadPicThread(nullptr));
    m_movie = new QMovie(icon("refreshWating.gif"), QByteArray(), this);
    m_ui->m_gifLabel->setMovie(m_movie);
    m_ui->m_gifLabel->hide();
    m_ui->m_loadingLabel->hide();

    m_ui->scrollArea->setVerticalScrollBar(new velui::VerScrollBar(this));
}

void ChannelShowMoreInfo::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->refreshBtn, SIGNAL(clicked()), this, SLOT(onRefreshChannel())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->delChannelBtn, SIGNAL(clicked()), this, SLOT(onDelChannel())));
    HARBROOK_CHECK_CONNECT(connect(m_pictureTimer, SIGNAL(timeout()), this, SLOT(onLoadPicture())));
}

// The pointer must lead to MAX_GROUP_NUM records and stay valid until the last applyChanges, which
// writes through it. Calling this again replaces the copy, so edits not yet applied are lost.
void ChannelShowMoreInfo::setPlanData(GROUP_INFO* plans)
{
    if (!plans) {
        return;
    }
    m_groups.reset(new GROUP_INFO[MAX_GROUP_NUM]);
    std::copy(plans, plans + MAX_GROUP_NUM, m_groups.get());
    m_groupSource = plans;
}

void ChannelShowMoreInfo::setManualPlanData(MANUAL_PLAN_INFO* plans)
{
    if (!plans) {
        return;
    }
    m_manualPlans.reset(new MANUAL_PLAN_INFO[MAX_MANUAL_PLAN_NUM]);
    std::copy(plans, plans + MAX_MANUAL_PLAN_NUM, m_manualPlans.get());
    m_manualSource = plans;
}

// Every read or edit of a plan goes through here. The initial plan -1 and the initial kind 2 both
// give null, so callers do nothing until a plan and a kind are chosen. The pointer leads into the
// copy and dies when the records are set again.
PLAN_CHANNEL* ChannelShowMoreInfo::currentEntries(int kind)
{
    if (m_currentPlan < 0 || m_currentPlan >= MAX_GROUP_NUM) {
        return nullptr;
    }
    if (kind == 0 && m_manualPlans) {
        return m_manualPlans[m_currentPlan].Channels;
    }
    if (kind == 1 && m_groups) {
        return m_groups[m_currentPlan].Channels;
    }
    return nullptr;
}

void ChannelShowMoreInfo::clearCards()
{
    for (ChannelItem* card : m_cards) {
        m_cardGrid->removeWidget(card);
    }
    // The cards are deleted at once, so pointers taken earlier from cards() are no longer valid.
    // Both lists are emptied together because they share their index.
    qDeleteAll(m_cards);
    m_cards.clear();
    m_cardEntries.clear();
}

void ChannelShowMoreInfo::showChannels(int kind)
{
    clearCards();
    // Stored even if no entries are found, because applyChanges and onDelChannel act on the kind
    // shown last.
    m_kind = kind;
    const PLAN_CHANNEL* entries = currentEntries(kind);
    if (!entries) {
        return;
    }
    QStringList names;
    for (int entry = 0; entry < MAX_GROUP_CHANNEL_NUM; ++entry) {
        const PLAN_CHANNEL& channel = entries[entry];
        // Free entries and entries whose device is gone get no card, so card and entry numbers can
        // differ: with entries 0 and 2 used and 1 free, cards 0 and 1 have m_cardEntries 0 and 2.
        if (channel.DeviceID == -1 || channel.CameraIndex == -1) {
            continue;
        }
        const DEVICE_INFO* device = g_dataCenter->device(static_cast<unsigned>(channel.DeviceID));
        if (!device) {
            continue;
        }
        ChannelItem* card = new ChannelItem;
        names.append(g_dataCenter->channelName(channel.DeviceID, channel.CameraIndex));
        card->setPicture(picturePathOf(*device, channel.CameraIndex));
        card->setChannelId(channel.CameraIndex);
        m_cards.append(card);
        m_cardEntries.append(entry);
    }
    // Named once all are known: a plan's channels may be of many devices,
    // and each name keeps what tells it from the others.
    const NameElide::DeviceMix mix(names);
    for (int i = 0; i < m_cards.size(); ++i) {
        m_cards[i]->setChannelName(names[i], mix);
        m_cards[i]->setLoading(false);
        // Filled row by row: card 5 lands in row 1, column 1.
        m_cardGrid->addWidget(m_cards[i], i / kCardsPerRow, i % kCardsPerRow);
    }
}

// Writes the whole array back, not just the current plan, so changes the caller made to its own
// records since handing them over are overwritten. Without a copy and a source for the kind shown,
// nothing is written.
void ChannelShowMoreInfo::applyChanges()
{
    if (m_kind == 1 && m_groups && m_groupSource) {
        std::copy(m_groups.get(), m_groups.get() + MAX_GROUP_NUM, m_groupSource);
    } else if (m_kind == 0 && m_manualPlans && m_manualSource) {
        std::copy(m_manualPlans.get(), m_manualPlans.get() + MAX_MANUAL_PLAN_NUM, m_manualSource);
    }
}

void ChannelShowMoreInfo::onDelChannel()
{
    if (m_cards.isEmpty()) {
        return;
    }
    const bool anySelected =
        std::any_of(m_cards.cbegin(), m_cards.cend(), [](const ChannelItem* card) { return card->isChecked(); });
    if (!anySelected) {
        velui::TipDialogWithButtom::showMessageInfo(icon("tip.png"), tr("Please select at least one channel."),
                                                    this);
        return;
    }
    // A return value of 1 means the user agreed.
    if (velui::TipDialogWithButtom::showMessageInfo(icon("confrim.png"), tr("Sure to delete selected channels?"),
                                                    this) == 1) {
        if (PLAN_CHANNEL* entries = currentEntries(m_kind)) {
            for (int i = 0; i < m_cards.size(); ++i) {
                if (m_cards[i]->isChecked()) {
                    // The entry is reset in place and later ones do not move up, so the entry
                    // numbers of the remaining cards still hold during the loop.
                    entries[m_cardEntries[i]] = PLAN_CHANNEL();
                }
            }
        }
    }
    // Runs after a refusal too, so the cards are rebuilt in either case.
    showChannels(m_kind);
}

void ChannelShowMoreInfo::showLoadingDisplay(bool on)
{
    if (on) {
        m_movie->start();
    } else {
        m_movie->stop();
    }
    m_ui->m_gifLabel->setVisible(on);
    m_ui->m_loadingLabel->setVisible(on);
    // Hidden while loading, so the button cannot start a second refresh on top of the first.
    m_ui->refreshBtn->setVisible(!on);
}

// Removes the pictures of the cards shown, then queues a capture for each channel of every used
// device, including devices that have no card here. The old pictures must go first, because
// onLoadPicture takes an existing file as a finished capture.
void ChannelShowMoreInfo::onRefreshChannel()
{
    for (const ChannelItem* card : m_cards) {
        // Only a path built from a numeric address is ever deleted.
        const QString path = card->picturePath();
        if (!path.isEmpty()) {
            removeDirRecursive(path.toLocal8Bit().constData());
        }
    }
    m_pending.clear();
    showLoadingDisplay(true);

    std::vector<DEVICE_INFO> devices;
    g_dataCenter->usedDevices(devices);
    for (int k = 0; k < static_cast<int>(devices.size()); ++k) {
        const DEVICE_INFO& device = devices[k];
        // A negative count becomes 0 and a count above MAX_CHANNEL_NUM is cut to it, which bounds
        // the index into Channels.
        const int channels = std::min<int>(std::max<int>(device.ChannelCount, 0), MAX_CHANNEL_NUM);
        QList<PICTURE_REQUEST> requests;
        for (int c = 0; c < channels; ++c) {
            PICTURE_REQUEST request;
            // The name is what onLoadPicture uses to find the device again; the map key k is only
            // a position in this list, not a device slot.
            copyTextCut(request.DeviceName, fieldText(device.DeviceName));
            request.Channel = device.Channels[c];
            m_loader->addRequest(request.DeviceName, request.Channel);
            requests.append(request);
        }
        // Empty lists are kept out because onLoadPicture calls first() on each one.
        if (!requests.isEmpty()) {
            m_pending.insert(k, requests);
        }
    }
    if (m_pending.isEmpty()) {
        // Nothing to wait for: one pass ends the loading display at once.
        onLoadPicture();
        return;
    }
    m_pictureTimer->start(kPictureInterval);
}

// One polling pass: it updates the cards from the files found, then decides whether to go on
// waiting. A missing picture gets the default image only once the loader has stopped, since until
// then it may still arrive.
void ChannelShowMoreInfo::onLoadPicture()
{
    const bool loaderRunning = m_loader && m_loader->isRunning();
    for (ChannelItem* card : m_cards) {
        card->setLoading(false);
        if (pictureExists(card->picturePath())) {
            card->setPicture(card->picturePath());
        } else if (!loaderRunning) {
            card->setDefaultPicture();
        }
    }

    // Loading goes on while any device still misses a picture that the
    // running loader may yet take.
    bool waiting = false;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        const QList<PICTURE_REQUEST>& requests = it.value();
        // With the loader stopped, the slot is -1 for each device, so nothing counts as awaited
        // and loading ends below even if pictures are missing. A device no longer found is not
        // waited for either. Such requests stay in m_pending until the next refresh or
        // stopLoading.
        const int slot = loaderRunning ? g_dataCenter->findDevice(requests.first().DeviceName) : -1;
        const DEVICE_INFO* device = slot < 0 ? nullptr : g_dataCenter->device(static_cast<unsigned>(slot));
        if (!device) {
            ++it;
            continue;
        }
        const bool missing = std::any_of(requests.cbegin(), requests.cend(), [device](const PICTURE_REQUEST& r) {
            const QString path = picturePathOf(*device, r.Channel.CameraIndex);
            // An empty path never gets a file, so counting it as missing would keep the device
            // waiting while the loader runs.
            return !path.isEmpty() && !QFile::exists(path);
        });
        if (missing) {
            waiting = true;
            ++it;
        } else {
            // erase returns the next position, so the loop must not advance as well.
            it = m_pending.erase(it);
        }
    }
    if (!waiting) {
        m_pictureTimer->stop();
        showLoadingDisplay(false);
    }
}

// The cards are left as they are; a picture that arrives later shows at the next showChannels or
// refresh pass.
void ChannelShowMoreInfo::stopLoading()
{
    m_pictureTimer->stop();
    if (m_loader) {
        m_loader->clearRequests();
    }
    showLoadingDisplay(false);
    m_pending.clear();
}

// Changes the display only: the timer, the loader and the pending requests are untouched.
void ChannelShowMoreInfo::setLoading(bool on)
{
    showLoadingDisplay(on);
}

// Packs each entry into one number, sorts the numbers and unpacks them: slot 2, camera 15 becomes
// 2015, then 2015 / 1000 = 2 and 2015 % 1000 = 15. This needs camera indexes from 0 to 999.
// Entries after the first free one keep their place, and cards already shown are not rebuilt, so
// showChannels must follow.
void ChannelShowMoreInfo::sortChannels(int kind)
{
    PLAN_CHANNEL* entries = currentEntries(kind);
    if (!entries) {
        return;
    }
    std::vector<int> keys;
    for (int i = 0; i < MAX_GROUP_CHANNEL_NUM && entries[i].DeviceID != -1; ++i) {
        keys.push_back(entries[i].DeviceID * 1000 + entries[i].CameraIndex);
    }
    std::sort(keys.begin(), keys.end());
    for (size_t i = 0; i < keys.size(); ++i) {
        entries[i] = PLAN_CHANNEL(static_cast<int16_t>(keys[i] / 1000), static_cast<int16_t>(keys[i] % 1000));
    }
}
