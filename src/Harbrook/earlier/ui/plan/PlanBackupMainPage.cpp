/*
 * Edits the weekly backup plans in a working copy, m_groups, and writes the changed ones back in
 * one transaction. The table holds the shown plan's edits until storeSchedule moves them into
 * m_groups, so selecting, adding, copying and saving store it first. m_currentPlan names the slot
 * the table belongs to and changes only after that store. The channel cards are rebuilt from the
 * record after each change. save checks all plans, announces the changed slots, writes them and
 * then reports the written ones.
 */
#include "plan/PlanBackupMainPage.h"

#include "database/DeviceDao.h"
#include "datacenter/DataCenter.h"
#include "device/ChannelListItem.h"
#include "frame/TimeWidget.h"
#include "plan/BackupTimeTable.h"
#include "plan/CopyBackupTimeWidget.h"
#include "plan/PlanListWidget.h"
#include "plan/PlanNames.h"
#include "records/schedule_time.h"
#include "ui_PlanBackupMainPage.h"

#include <velui_controls.h>
#include <velui_dialogs.h>
#include <widgets/ConnectReport.h>

#include <QDateTime>
#include <QHeaderView>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

const char kAddIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/ic_add nor.png";
const char kAddDisabledIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/ic_add dis.png";
const char kDeleteIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/ic_delete.png";
const char kShowMoreIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/visible nor.png";
const char kTipIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/tip.png";
const char kErrorIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/error.png";

const int kCardsPerRow = 5;

// Used pairs fill the front of Channels without gaps; displayPlanChannel and sortChannels stop at
// the first free one. Adding at this index keeps that order, and -1 means the plan is full.
int firstFreePair(const GROUP_INFO& plan)
{
    for (int i = 0; i < MAX_GROUP_CHANNEL_NUM; ++i)
        if (plan.Channels[i].isFree())
            return i;
    return -1;
}

// An empty name is the mark of a slot without a plan.
bool named(const GROUP_INFO& plan)
{
    return plan.GroupName[0] != '\0';
}

} // namespace

PlanBackupMainPage::PlanBackupMainPage(QWidget* parent)
    : QWidget(parent)
    , m_groups(new GROUP_INFO[MAX_GROUP_NUM])
    , ui(new Ui::PlanBackupMainPage)
{
    ui->setupUi(this);
    g_dataCenter->copyGroups(m_groups.get());
    initUi();
    initConnection();
}

PlanBackupMainPage::~PlanBackupMainPage()
{
    // The pop-up has no parent to delete it. It also holds the address of m_groups, which is freed
    // after this body.
    delete m_copyWidget;
    delete ui;
}

void PlanBackupMainPage::initUi()
{
    // Item index = the stream type stored with a plan (the current build's
    // column): 0 main, 1 sub, 2 adaptive.
    ui->streamTypeComBox->AddItem(tr("Main Stream"), tr("Main Stream"), QVariant());
    ui->streamTypeComBox->AddItem(tr("Sub Stream"), tr("Sub Stream"), QVariant());
    ui->streamTypeComBox->AddItem(tr("Adaptive"), tr("Adaptive"), QVariant());
    ui->streamTypeComBox->setCurrentIndex(0);

    ui->addChannelBtn->setData(tr("Add Channel"), QString::fromUtf8(kAddIcon), QString(), QString());
    ui->delChannelBtn->setData(tr("Del Channel"), QString::fromUtf8(kDeleteIcon), QString(), QString());
    ui->showMoreBtn->setData(tr("showMore"), QString::fromUtf8(kShowMoreIcon), QString(), QString());
    // Five channel rows a line, sharing the grid's width.
    ui->channelWidget->SetColumnCount(kCardsPerRow);
    ui->channelWidget->header()->setSectionResizeMode(QHeaderView::Stretch);

    m_planList = new PlanListWidget(ui->widget);
    auto* listLayout = new QVBoxLayout(ui->widget);
    listLayout->setSpacing(0);
    listLayout->setContentsMargins(8, 0, 8, 0);
    listLayout->addWidget(m_planList);

    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot)
        if (named(m_groups[slot]))
            m_planList->addPlanlist(planNameText(m_groups[slot].GroupName), slot);
    // The list is not connected to the page yet, so this selection does not call onSelectPlan; the
    // loop below finds the plan by taking the first named slot. With slots 3 and 7 named,
    // m_currentPlan becomes 3.
    m_planList->selectFirstPlan();
    for (int slot = 0; slot < MAX_GROUP_NUM && m_currentPlan < 0; ++slot)
        if (named(m_groups[slot]))
            m_currentPlan = slot;

    if (m_planList->planCount() > 0) {
        displayPlanChannel(m_currentPlan);
        showSchedule(m_currentPlan);
        showStreamType(m_currentPlan);
    } else {
        ui->stackedWidget->setCurrentIndex(0);
    }
    updateChannelButtons();
    m_copyWidget = new CopyBackupTimeWidget;
}

void PlanBackupMainPage::initConnection()
{
    m_planList->connectOwner(this, "PlanBackupMainPage::initConnection");
    HARBROOK_CHECK_CONNECT(connect(ui->addChannelBtn, SIGNAL(clicked()), this, SIGNAL(signalAddChannel())));
    HARBROOK_CHECK_CONNECT(connect(ui->delChannelBtn, SIGNAL(clicked()), this, SLOT(onDelChannel())));
    HARBROOK_CHECK_CONNECT(connect(ui->showMoreBtn, SIGNAL(clicked()), this, SIGNAL(signalShowMore())));
    HARBROOK_CHECK_CONNECT(connect(ui->copyBtn, SIGNAL(clicked()), this, SLOT(onBtnCopy())));
    HARBROOK_CHECK_CONNECT(connect(m_copyWidget, SIGNAL(signalDiapalySchedule()), this, SLOT(onUpdateSchedule())));
}

// ---------------------------------------------------------------------------
// The plan list's requests

void PlanBackupMainPage::onNoPlan()
{
    ui->stackedWidget->setCurrentIndex(0);
}

void PlanBackupMainPage::onSelectPlan(int planID)
{
    ui->stackedWidget->setCurrentIndex(1);
    ui->channelWidget->Clear();
    displayPlanChannel(planID);
    // The table still shows the plan shown so far.
    storeSchedule(m_currentPlan);
    showSchedule(planID);
    showStreamType(planID);
    // Changed last because storeSchedule still needs the old slot. Storing after showSchedule
    // would write the new plan's times into the old plan.
    m_currentPlan = planID;
}

void PlanBackupMainPage::showStreamType(int planIndex)
{
    // The earlier record has no stream type: the plan's stored one is read
    // from the database (none for a plan not saved yet: main stream).
    CurrentPlanColumns stored;
    int type = 0;
    // Each test guards the next: the slot before the query, the query before its result. A stored
    // type outside the three items, such as 3, falls back to 0.
    if (isPlanSlot(planIndex) && selectCurrentPlanColumns(planIndex, stored) && stored.held &&
        stored.streamType >= 0 && stored.streamType < ui->streamTypeComBox->count())
        type = stored.streamType;
    ui->streamTypeComBox->setCurrentIndex(type);
}

void PlanBackupMainPage::onCheckPlanName(const QString& name)
{
    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot) {
        if (isStoredPlanName(m_groups[slot].GroupName, name)) {
            emit signalPlanNameRepeat();
            return;
        }
    }
    emit signalPlanNameValid();
}

void PlanBackupMainPage::onAddNewPlan(const QString& name)
{
    // The table's edits of the plan shown so far are kept.
    if (m_planList->planCount() > 0)
        storeSchedule(m_currentPlan);

    const int slot = g_dataCenter->getValidGroupID();
    if (slot < 0)
        return;
    ui->streamTypeComBox->setCurrentIndex(0);

    GROUP_INFO plan;
    setPlanName(plan.GroupName, name);
    // Backups run from 18:00:00 to the end of the day (Duration in seconds).
    const QTime windowStart(18, 0, 0);
    const QTime windowEnd(23, 59, 59);
    // Duration counts from TaskStartTime: 18:00:00 plus 21599 seconds is 23:59:59. FileDate 1 is
    // the item for yesterday in the days-back box.
    for (WEEKDAY_SCHEDULE& row : plan.Schedule) {
        row.TaskStartTime = scheduleTime(windowStart);
        row.Duration = windowSeconds(windowStart, windowEnd);
        row.FileDate = 1;
        row.FileEndTime = {23, 59, 59};
    }
    plan.Schedule[0].IsEanbel = 1;
    m_groups[slot] = plan;
    m_currentPlan = slot;
    m_groups[slot].IsUsed = 1;

    m_planList->addPlanlist(name, slot);
    m_planList->selectLastPlanQuietly(this, "PlanBackupMainPage::onAddNewPlan");

    ui->stackedWidget->setCurrentIndex(1);
    showSchedule(slot);
    // The new plan holds no channel: the buttons follow its empty grid, not
    // the plan shown before.
    removeChannelCards();
    updateChannelButtons();
}

void PlanBackupMainPage::onModifyPlanName(int planID, const QString& name)
{
    if (isPlanSlot(planID))
        setPlanName(m_groups[planID].GroupName, name);
}

void PlanBackupMainPage::onDelPlan(int planID)
{
    if (!isPlanSlot(planID))
        return;
    m_groups[planID] = GROUP_INFO();
    // writePlans deletes an unnamed slot only when Removed is 1; without the mark the plan's rows
    // would stay in the database.
    m_groups[planID].Removed = 1;
    m_groups[planID].IsUsed = 0;
}

// ---------------------------------------------------------------------------
// Channels

bool PlanBackupMainPage::isChannelHeld(int device, int camera) const
{
    // Looks through every named plan, the current one included, because a channel may belong to
    // one plan at a time.
    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot) {
        if (!named(m_groups[slot]))
            continue;
        for (const PLAN_CHANNEL& pair : m_groups[slot].Channels)
            if (pair.DeviceID == device && pair.CameraIndex == camera)
                return true;
    }
    return false;
}

void PlanBackupMainPage::onDisplaySelectedChannel(QVector<SELECTED_CHANNEL> channelVector)
{
    if (channelVector.isEmpty() || !isPlanSlot(m_currentPlan) || !named(m_groups[m_currentPlan]))
        return;
    GROUP_INFO& plan = m_groups[m_currentPlan];
    QStringList refused;
    for (const SELECTED_CHANNEL& entry : channelVector) {
        // Devices the device page adds have no name: the slot finds them.
        const int device = isDeviceSlot(entry.DeviceID) ? entry.DeviceID : g_dataCenter->findDevice(entry.DeviceName);
        if (device < 0)
            continue;
        // The pairs go straight into the working copy, so a channel that comes twice in the
        // selection is refused the second time.
        if (isChannelHeld(device, entry.CameraIndex)) {
            refused << g_dataCenter->channelName(device, entry.CameraIndex);
            continue;
        }
        const int pair = firstFreePair(plan);
        if (pair < 0)
            break;
        plan.Channels[pair] = PLAN_CHANNEL(static_cast<int16_t>(device), entry.CameraIndex);
    }
    if (!refused.isEmpty())
        velui::TipDialogWithButtom::showWarnMessageInfo(
            QString::fromUtf8(kTipIcon), refused.join(QStringLiteral(", ")) + tr(" had been added other Schedule"),
            this);
    sortChannels(m_currentPlan);
    ui->channelWidget->Clear();
    displayPlanChannel(m_currentPlan);
    updateChannelButtons();
}

void PlanBackupMainPage::onDelChannel()
{
    if (!isPlanSlot(m_currentPlan) || m_channelItems.isEmpty())
        return;
    // The ticked pairs are copied out first: the loop below shifts Channels, so a card's index no
    // longer fits, and displayPlanChannel replaces the cards.
    QVector<PLAN_CHANNEL> ticked;
    for (int i = 0; i < m_channelItems.size(); ++i)
        if (m_channelItems[i]->isChecked())
            ticked << m_channelPairs[i];
    if (ticked.isEmpty())
        return;
    // The remaining pairs close up in their order.
    GROUP_INFO& plan = m_groups[m_currentPlan];
    int kept = 0;
    // kept never passes i, so writing in place loses no unread pair. With A, B, C and B ticked, A
    // and C end up at 0 and 1.
    for (int i = 0; i < MAX_GROUP_CHANNEL_NUM; ++i) {
        const PLAN_CHANNEL pair = plan.Channels[i];
        const bool removed = std::any_of(ticked.cbegin(), ticked.cend(), [&](const PLAN_CHANNEL& t) {
            return t.DeviceID == pair.DeviceID && t.CameraIndex == pair.CameraIndex;
        });
        if (!pair.isFree() && !removed)
            plan.Channels[kept++] = pair;
    }
    // Frees the tail; otherwise the moved pairs would remain a second time behind the kept ones.
    std::fill(std::begin(plan.Channels) + kept, std::end(plan.Channels), PLAN_CHANNEL());
    ui->channelWidget->Clear();
    displayPlanChannel(m_currentPlan);
}

QString PlanBackupMainPage::channelText(int planIndex, int pair) const
{
    const PLAN_CHANNEL& c = m_groups[planIndex].Channels[pair];
    return g_dataCenter->channelName(c.DeviceID, c.CameraIndex);
}

void PlanBackupMainPage::removeChannelCards()
{
    ui->channelWidget->Clear();
    qDeleteAll(m_channelItems);
    m_channelItems.clear();
    m_channelPairs.clear();
}

void PlanBackupMainPage::displayPlanChannel(int planIndex)
{
    if (!isPlanSlot(planIndex))
        return;
    removeChannelCards();
    const GROUP_INFO& plan = m_groups[planIndex];
    QStringList names;
    // Stops at the first free pair, so names[i], card i and Channels[i] share one index.
    for (int i = 0; i < MAX_GROUP_CHANNEL_NUM && !plan.Channels[i].isFree(); ++i)
        names.append(channelText(planIndex, i));
    // A plan's channels may be of many devices: each name keeps what tells
    // it from the others.
    const NameElide::DeviceMix mix(names);
    for (int i = 0; i < names.size(); ++i) {
        auto* card = new ChannelListItem;
        card->setChannelName(names[i], mix);
        // Filled line by line: card 7 lands in row 1, column 2.
        ui->channelWidget->SetItemWidget(i / kCardsPerRow, i % kCardsPerRow, card);
        m_channelItems.append(card);
        m_channelPairs.append(plan.Channels[i]);
    }
    updateChannelButtons();
}

void PlanBackupMainPage::updateChannelButtons()
{
    // The count comes from the cards, so they must be rebuilt before this runs. Deleting needs at
    // least one card, adding needs fewer than MAX_GROUP_CHANNEL_NUM.
    const int cards = m_channelItems.size();
    if (cards == 0) {
        ui->addChannelBtn->setEnabled(true);
        ui->delChannelBtn->setEnabled(false);
    } else if (cards == MAX_GROUP_CHANNEL_NUM) {
        ui->addChannelBtn->setEnabled(false);
        ui->addChannelBtn->setDisabledStyle(QStringLiteral("#cccccc"), QString::fromUtf8(kAddDisabledIcon));
        ui->delChannelBtn->setEnabled(true);
        ui->showMoreBtn->setEnabled(true);
    } else {
        ui->addChannelBtn->setEnabled(true);
        ui->delChannelBtn->setEnabled(true);
        ui->showMoreBtn->setEnabled(true);
    }
}

void PlanBackupMainPage::sortChannels(int planIndex)
{
    GROUP_INFO& plan = m_groups[planIndex];
    if (plan.Channels[0].isFree())
        return;
    // Device and camera are packed into one number so that a plain sort orders by device, then
    // camera: device 3, camera 12 becomes 3012 and splits back into 3 and 12. This holds for
    // camera indexes from 0 to 999.
    std::vector<int> keys;
    for (int i = 0; i < MAX_GROUP_CHANNEL_NUM && !plan.Channels[i].isFree(); ++i)
        keys.push_back(plan.Channels[i].DeviceID * 1000 + plan.Channels[i].CameraIndex);
    std::sort(keys.begin(), keys.end());
    for (size_t i = 0; i < keys.size(); ++i)
        plan.Channels[i] = PLAN_CHANNEL(static_cast<int16_t>(keys[i] / 1000), static_cast<int16_t>(keys[i] % 1000));
}

// ---------------------------------------------------------------------------
// Schedule

void PlanBackupMainPage::onBtnCopy()
{
    if (m_planList->planCount() == 0)
        return;
    // checkSchedule and the pop-up read m_groups, not the table, so the table's edits go there
    // first. One failing plan, shown or not, keeps the pop-up closed.
    storeSchedule(m_currentPlan);
    if (!checkSchedule())
        return;
    m_copyWidget->setPlans(m_currentPlan, m_groups.get());
    // The pop-up is a window of its own and is placed in screen coordinates, 8 pixels under the
    // button: a button at y 200 and 30 high puts it at 238.
    const QPoint corner = ui->copyBtn->mapToGlobal(QPoint(0, 0));
    m_copyWidget->move(corner.x(), corner.y() + ui->copyBtn->height() + 8);
    m_copyWidget->show();
}

void PlanBackupMainPage::onUpdateSchedule()
{
    // The pop-up has already changed m_groups. Storing the table here first would overwrite the
    // copied schedule with the old one.
    showSchedule(m_currentPlan);
}

void PlanBackupMainPage::showSchedule(int planIndex)
{
    if (!isPlanSlot(planIndex))
        return;
    BackupTimeTable* table = ui->tableViewBackUpTime;
    const GROUP_INFO& plan = m_groups[planIndex];
    const BackupTimeTable::RowCells whole = table->rowCells(0);
    if (!whole.complete())
        return;
    // Set before the weekday rows: a change of this box enables or disables all of them and may
    // clear their boxes, which the loop then brings to the record's state.
    whole.box->setChecked(plan.Schedule[0].IsEanbel != 0);
    for (int r = 0; r < BackupTimeTable::kRows; ++r) {
        const WEEKDAY_SCHEDULE& row = plan.Schedule[r];
        const BackupTimeTable::RowCells cells = table->rowCells(r);
        if (!cells.complete())
            return;
        cells.fileTime->setTime(timeOf(row.FileStartTime), timeOf(row.FileEndTime));
        // Searched by code because the index can differ, as code 8 is item 4.
        cells.fileType->setCurrentIndex(cells.fileType->findData(row.FileType, Qt::UserRole));
        const QTime start = timeOf(row.TaskStartTime);
        // QTime wraps at midnight: 23:00:00 with a Duration of 7200 shows an end of 01:00:00.
        cells.backupTime->setTime(start, start.addSecs(row.Duration));
        cells.backupDate->setCurrentIndex(row.FileDate);

        bool off = false;
        if (r > 0) {
            cells.box->setChecked(row.IsEanbel == 1);
            off = row.IsEanbel != 1;
        } else {
            off = row.IsEanbel == 0;
        }
        // setChecked emits nothing when the box already has that state, while clearing the
        // whole-week box enables every weekday cell. Rows that are off are therefore disabled
        // explicitly; enabling is left to the box's signal.
        if (off)
            for (QWidget* cell : cells.editors())
                cell->setEnabled(false);
    }
}

void PlanBackupMainPage::storeSchedule(int planIndex)
{
    if (!isPlanSlot(planIndex))
        return;
    BackupTimeTable* table = ui->tableViewBackUpTime;
    GROUP_INFO& plan = m_groups[planIndex];
    for (int r = 0; r < BackupTimeTable::kRows; ++r) {
        const BackupTimeTable::RowCells cells = table->rowCells(r);
        if (!cells.complete())
            return;
        WEEKDAY_SCHEDULE& row = plan.Schedule[r];
        // Taken from the position and not from the old record, which corrects rows copied from
        // another plan.
        row.GroupID = static_cast<int16_t>(planIndex);
        row.Weekday = static_cast<int16_t>(r);
        row.IsEanbel = cells.box->isChecked() ? 1 : 0;
        // Cells of rows that are off are stored too, so their times come back when the plan is
        // shown again.
        row.FileStartTime = scheduleTime(cells.fileTime->startTime());
        row.FileEndTime = scheduleTime(cells.fileTime->endTime());
        row.FileType = cells.fileType->currentData(Qt::UserRole).toInt();
        row.TaskStartTime = scheduleTime(cells.backupTime->startTime());
        row.Duration = windowSeconds(cells.backupTime->startTime(), cells.backupTime->endTime());
        row.FileDate = static_cast<int16_t>(cells.backupDate->currentIndex());
    }
}

bool PlanBackupMainPage::checkSchedule() const
{
    const QDate reference(2011, 11, 27);
    // Checks every named plan in the working copy, not just the shown one, and ends at the first
    // violation.
    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot) {
        const GROUP_INFO& plan = m_groups[slot];
        if (!named(plan))
            continue;
        for (const WEEKDAY_SCHEDULE& row : plan.Schedule) {
            if (row.IsEanbel != 1)
                continue;
            const QTime fileEnd = timeOf(row.FileEndTime);
            // The file window must lie within one day: 22:00 to 02:00 fails, equal times pass.
            if (fileEnd < timeOf(row.FileStartTime))
                return false;
            // With 0 days back the files are today's, so the backup may not start before their
            // window ends: files until 17:00 and a start at 16:00 fail, a start at 17:00 passes.
            if (row.FileDate == 0 && timeOf(row.TaskStartTime) < fileEnd)
                return false;
        }
        // A weekday's window must end by the next day's start (Monday to
        // Saturday against the day after).
        for (int r = 1; r <= 6; ++r) {
            const WEEKDAY_SCHEDULE& day = plan.Schedule[r];
            const WEEKDAY_SCHEDULE& next = plan.Schedule[r + 1];
            if (day.IsEanbel != 1 || next.IsEanbel == 0)
                continue;
            // The date is only an anchor for the arithmetic, and UTC has no clock change to shift
            // it. Monday 22:00 plus 28800 seconds ends at 06:00 the next day, which fails against
            // a Tuesday start of 05:00 and passes at 06:00.
            const QDateTime end = QDateTime(reference, timeOf(day.TaskStartTime), Qt::UTC).addSecs(day.Duration);
            const QDateTime nextStart = QDateTime(reference, timeOf(next.TaskStartTime), Qt::UTC).addDays(1);
            if (end > nextStart)
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Saving

std::unique_ptr<GROUP_INFO[]> PlanBackupMainPage::storedPlans()
{
    std::unique_ptr<GROUP_INFO[]> stored(new GROUP_INFO[MAX_GROUP_NUM]);
    g_dataCenter->copyGroups(stored.get());
    return stored;
}

bool PlanBackupMainPage::isPlanChanged(int slot, const GROUP_INFO* stored) const
{
    if (std::memcmp(&m_groups[slot], &stored[slot], sizeof(GROUP_INFO)) != 0)
        return true;
    return m_groups[slot].Removed == 1;
}

bool PlanBackupMainPage::isModified(const GROUP_INFO* stored) const
{
    return std::memcmp(m_groups.get(), stored, sizeof(GROUP_INFO) * MAX_GROUP_NUM) != 0;
}

bool PlanBackupMainPage::save()
{
    if (m_planList->planCount() > 0)
        storeSchedule(m_currentPlan);
    if (!checkSchedule())
        return false;
    const std::unique_ptr<GROUP_INFO[]> stored = storedPlans();
    if (!isModified(stored.get()))
        return true;

    std::vector<int> changed;
    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot)
        if (isPlanChanged(slot, stored.get()))
            changed.push_back(slot);
    // Sent before any write, so receivers hear of the affected slots while the stored plans are
    // still the old ones.
    if (!changed.empty())
        emit signalStopAThread(changed);

    std::vector<GROUP_CHANGED> written;
    if (!writePlans(changed, written)) {
        velui::TipDialogWithButtom::showWarnMessageInfo(
            QString::fromUtf8(kErrorIcon), tr("The plans could not be saved. Nothing was changed."), this);
        return false;
    }
    // Sent after the commit and listing named plans only; removed slots appear just in
    // signalStopAThread.
    emit signalPlanChanged(written);
    return true;
}

bool PlanBackupMainPage::writePlans(const std::vector<int>& planSlots, std::vector<GROUP_CHANGED>& written)
{
    // A rollback leaves the data store's records as they were: put them back.
    const std::unique_ptr<GROUP_INFO[]> before = storedPlans();
    const bool begun = beginTransaction();
    bool ok = begun;
    // ok in the condition ends the loop at the first failure; without a begun transaction no slot
    // is touched.
    for (size_t i = 0; ok && i < planSlots.size(); ++i) {
        const int slot = planSlots[i];
        const GROUP_INFO& plan = m_groups[slot];
        if (named(plan)) {
            GROUP_CHANGED entry(slot);
            std::memcpy(entry.name, plan.GroupName, sizeof entry.name);
            written.push_back(entry);
            bool rowsWritten = false;
            // A plan is replaced by deleting its rows and adding them anew. addGroup must return 0
            // and also report rowsWritten.
            ok = g_dataCenter->deleteGroup(slot) == 0 && g_dataCenter->addGroup(plan, slot, &rowsWritten) == 0 &&
                 rowsWritten;
        } else if (plan.Removed == 1) {
            ok = g_dataCenter->deleteGroup(slot) == 0;
        }
    }
    // A failed commit sets ok to false as well and so reaches the same restore below.
    if (ok)
        ok = commitTransaction();
    else if (begun)
        rollbackTransaction();
    if (!ok) {
        std::copy(before.get(), before.get() + MAX_GROUP_NUM, g_dataCenter->m_groups);
        // The caller gets no partial list; m_groups keeps the user's edits for another try.
        written.clear();
        return false;
    }
    // A removed plan's slot is free now; the working record follows the store.
    for (int slot : planSlots)
        if (!named(m_groups[slot]) && m_groups[slot].Removed == 1)
            m_groups[slot] = g_dataCenter->m_groups[slot];
    return true;
}
