/*
 * Runs the plan editor that the backup pages share: a plan list, the channel rows of the current
 * plan, and a form that the derived page fills and reads through its overrides. Edits go to a
 * working copy reached through m_records, and m_currentPlan names the slot the form belongs to, so
 * the form is stored before another plan takes its place. setUpChannelArea must run before
 * anything else, as it supplies the list and the records. Removals are queued in m_changedPlans
 * until save() checks the plans and writes everything in one transaction, or restores the earlier
 * state.
 */
#include "plan/PlanEditorPage.h"

#include "datacenter/DataCenter.h"
#include "device/ChannelListItem.h"
#include "device/ChannelWidget.h"
#include "plan/PlanListWidget.h"
#include "plan/PlanRecordSet.h"
#include "plan/PlanRecords.h"

#include <velui_controls.h>
#include <velui_dialogs.h>
#include <widgets/ConnectReport.h>
#include <widgets/NameElide.h>
#include <widgets/TipMessageItem.h>

#include <QListWidget>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

const char kIconFolder[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/";
const char kAddIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/ic_add nor.png";
const char kAddDisabledIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/ic_add dis.png";
const char kDeleteIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/ic_delete.png";
const char kDeleteDisabledIcon[] = ":/Tapestra/Calendar/Images/Harbrook/icon/ic_delete_dis.png";
const char kShowMoreIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/visible nor.png";
const char kShowMoreDisabledIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/ic_refresh dis.png";
const char kDisabledColor[] = "#cccccc";

// The selector names the frame by its object name, which keeps the border off the widgets inside
// it. showNoChannel compares the text with the style in use, so equal arguments have to give equal
// text.
QString frameStyle(const QWidget* frame, const char* borderColor)
{
    return QStringLiteral("QWidget#%1{background: #FFFFFF;border: 1px solid %2; border-radius: 2px;}")
        .arg(frame->objectName(), QLatin1String(borderColor));
}

} // namespace

PlanEditorPage::PlanEditorPage(QWidget* parent)
    : QWidget(parent)
{
}

PlanEditorPage::~PlanEditorPage() = default;

// ---------------------------------------------------------------- set-up

void PlanEditorPage::setUpChannelArea(const ChannelArea& area, PlanRecordAccess* records)
{
    // Not owned: the records are a member of the derived page and are gone before this base part
    // is destroyed, so the destructor must not use them.
    m_records = records;
    m_area = area;
    m_planList = new PlanListWidget(area.listHolder);
    QVBoxLayout* listLayout = new QVBoxLayout(area.listHolder);
    listLayout->setSpacing(0);
    listLayout->setContentsMargins(8, 0, 8, 0);
    listLayout->addWidget(m_planList);

    area.addChannelBtn->setData(tr("Add Channel"), QString::fromLatin1(kAddIcon), QString(), QString());
    area.addChannelBtn->setDisabledStyle(QString::fromLatin1(kDisabledColor), QString::fromLatin1(kAddDisabledIcon));
    area.delChannelBtn->setData(tr("Del Channel"), QString::fromLatin1(kDeleteIcon), QString(), QString());
    area.delChannelBtn->setDisabledStyle(QString::fromLatin1(kDisabledColor),
                                         QString::fromLatin1(kDeleteDisabledIcon));
    // Nothing is checked at the start; onSetDelChannel enables the button with the first checked
    // row.
    area.delChannelBtn->setEnabled(false);
    area.showMoreBtn->setData(tr("showMore"), QString::fromLatin1(kShowMoreIcon), QString(), QString());
    area.showMoreBtn->setDisabledStyle(QString::fromLatin1(kDisabledColor),
                                       QString::fromLatin1(kShowMoreDisabledIcon));
    area.tipFrame->hide();
    area.channelFrame->setStyleSheet(frameStyle(area.channelFrame, "#cccccc"));

    HARBROOK_CHECK_CONNECT(connect(m_planList, SIGNAL(signalNoPlan()), this, SLOT(onNoPlan())));
    HARBROOK_CHECK_CONNECT(connect(m_planList, SIGNAL(signalSelectPlan(int)), this, SLOT(onSelectPlan(int))));
    HARBROOK_CHECK_CONNECT(connect(m_planList, SIGNAL(signalNewPlanName(const QString&, int)), this,
                                   SLOT(onCheckPlanName(const QString&, int))));
    HARBROOK_CHECK_CONNECT(
        connect(m_planList, SIGNAL(signalAddNewPlan(const QString&)), this, SLOT(onAddNewPlan(const QString&))));
    HARBROOK_CHECK_CONNECT(connect(m_planList, SIGNAL(signalModifyPlanName(int, const QString&)), this,
                                   SLOT(onModifyPlanName(int, const QString&))));
    HARBROOK_CHECK_CONNECT(connect(m_planList, SIGNAL(signalDelPlan(int)), this, SLOT(onDelPlan(int))));
    // These two carry the verdict of onCheckPlanName back to the list that asked for it.
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalPlanNameRepeat()), m_planList, SIGNAL(signalPlanNameRepeat())));
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalPlanNameValid()), m_planList, SIGNAL(signalPlanNameValid())));
    HARBROOK_CHECK_CONNECT(connect(area.addChannelBtn, SIGNAL(clicked()), this, SIGNAL(signalAddChannel())));
    HARBROOK_CHECK_CONNECT(connect(area.showMoreBtn, SIGNAL(clicked()), this, SIGNAL(signalShowMore())));
    HARBROOK_CHECK_CONNECT(connect(area.delChannelBtn, SIGNAL(clicked()), this, SLOT(onDelChannel())));
}

// ---------------------------------------------------------------- helpers

QString PlanEditorPage::starredCaption(const QString& caption)
{
    return QStringLiteral("<font color = red>%1</font>").arg(QStringLiteral("*"))
           + QStringLiteral("<font color = #333333>%1</font>").arg(caption);
}

void PlanEditorPage::addStreamTypes(velui::ComboBox* box)
{
    // The order is part of the data: the scheduled page stores the chosen position (0, 1 or 2) as
    // the plan's stream type.
    for (const QString& stream : {tr("Main Stream"), tr("Sub Stream"), tr("Adaptive")}) {
        box->AddItem(stream, stream, QVariant());
    }
}

bool PlanEditorPage::question(const QString& text)
{
    // Only the result 1 counts as a yes; every other way of leaving the dialog is a no.
    return velui::TipDialogWithButtom::showMessageInfo(QString::fromLatin1(kIconFolder) + QLatin1String("tip.png"),
                                                       text, this)
           == 1;
}

void PlanEditorPage::warning(const char* iconName, const QString& text)
{
    velui::TipDialogWithButtom::showWarnMessageInfo(QString::fromLatin1(kIconFolder) + QLatin1String(iconName), text,
                                                    this);
}

bool PlanEditorPage::isNamed(int slot)
{
    // The slot number is tested first, so the -1 of "no current plan" gives false without touching
    // the records.
    return isPlanSlot(slot) && PlanRecords::isNamed(m_records->name(slot));
}

// Gaps left by removed plans are used again: with slots 0, 1 and 3 taken it gives 2. The result is
// -1 when every slot is named.
int PlanEditorPage::firstFreeSlot()
{
    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot) {
        if (!isNamed(slot)) {
            return slot;
        }
    }
    return -1;
}

// Lets the page move the selection without running onSelectPlan, which would store the form into a
// plan it does not belong to. Other receivers of the signal still get it. Calls must not be
// nested, since the inner one would connect the slot again before the outer step is done.
void PlanEditorPage::withoutSelectSlot(const std::function<void()>& step)
{
    disconnect(m_planList, SIGNAL(signalSelectPlan(int)), this, SLOT(onSelectPlan(int)));
    step();
    HARBROOK_CHECK_CONNECT(connect(m_planList, SIGNAL(signalSelectPlan(int)), this, SLOT(onSelectPlan(int))));
}

void PlanEditorPage::selectRowQuietly(int row)
{
    withoutSelectSlot([&] { m_planList->setCurrentRow(row); });
}

void PlanEditorPage::selectFirstQuietly()
{
    withoutSelectSlot([&] { m_planList->selectFirst(); });
}

void PlanEditorPage::selectLastQuietly()
{
    withoutSelectSlot([&] { m_planList->selectLast(); });
}

bool PlanEditorPage::isPlanChanged(int slot) const
{
    return isPlanSlot(slot) && m_records->isChanged(slot);
}

void PlanEditorPage::sortPlanChannels(int slot)
{
    if (isPlanSlot(slot)) {
        PlanRecords::sortChannels(m_records->channels(slot));
    }
}

bool PlanEditorPage::hasChanges() const
{
    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot) {
        if (isPlanChanged(slot)) {
            return true;
        }
    }
    return false;
}

void PlanEditorPage::storeCurrentPlan()
{
    if (m_planList->count() > 0) {
        storePlanForm(m_currentPlan);
    }
}

void PlanEditorPage::storePlanForm(int slot)
{
    // After the last plan was removed the current slot is a free one, whose
    // record the form must not change.
    if (isNamed(slot)) {
        storeForm(slot);
    }
}

void PlanEditorPage::clearChangedPlans()
{
    m_changedPlans.clear();
}

bool PlanEditorPage::isNoChannelShown() const
{
    // isHidden tells whether the tip itself was hidden, so the answer also holds while the page is
    // not on screen; isVisible would then give false.
    return !m_area.tipFrame->isHidden();
}

// ---------------------------------------------------------------- the plan list

void PlanEditorPage::showPlans()
{
    // Cleared first, so that the form left from the last visit belongs to no plan and cannot be
    // stored into the records; the search for the first plan below also starts from it.
    m_currentPlan = -1;
    QVector<QPair<int, QString>> plans;
    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot) {
        if (isNamed(slot)) {
            plans.append({slot, PlanRecords::nameText(m_records->name(slot))});
        }
    }
    if (m_planList->showsPlans(plans)) {
        // The rows shown are those of the same plans: they stay (making a
        // row costs more than the whole rest of the page's opening), without
        // the marks of the last visit.
        for (int row = 0; row < m_planList->count(); ++row) {
            m_planList->setNoChannelTip(row, false);
        }
        m_planList->listWidget()->scrollToTop();
    } else {
        // Clearing can move the selection, which must not load a plan halfway through the refill.
        withoutSelectSlot([&] { m_planList->clearPlans(); });
        for (const auto& plan : plans) {
            m_planList->addPlanlist(plan.second, plan.first);
        }
    }
    selectFirstQuietly();
    // Plans are listed in slot order, so the lowest named slot is the one in the first row,
    // selected just above.
    for (int slot = 0; slot < MAX_GROUP_NUM && m_currentPlan < 0; ++slot) {
        if (isNamed(slot)) {
            m_currentPlan = slot;
        }
    }
    if (m_planList->count() > 0) {
        m_area.stack->setCurrentIndex(1);
        displayPlanChannel(m_currentPlan);
        showPlanForm(m_currentPlan, true);
    } else {
        clearChannelRows();
        m_area.stack->setCurrentIndex(0);
        showNoChannel(false);
        showEmptyForm();
    }
    updateChannelButtons();
}

void PlanEditorPage::reloadPlans()
{
    // Has to come first, because showPlans takes names, channels and form values from the records.
    m_records->reload();
    showPlans();
}

void PlanEditorPage::onNoPlan()
{
    m_area.stack->setCurrentIndex(0);
}

void PlanEditorPage::onSelectPlan(int planID)
{
    if (planID < 0) {
        return;
    }
    m_area.stack->setCurrentIndex(1);
    // The form still shows the plan selected before.
    storePlanForm(m_currentPlan);
    displayPlanChannel(planID);
    if (isPlanSlot(planID)) {
        showPlanForm(planID, false);
    }
    // Changed last, because the store above needs the old slot: going from slot 0 to slot 3 writes
    // the form into 0, shows 3 and only then makes 3 current.
    m_currentPlan = planID;
}

void PlanEditorPage::onCheckPlanName(const QString& name, int planID)
{
    // Names are compared in the form they are stored in.
    const QByteArray stored = PlanRecords::storedName(name);
    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot) {
        // The plan being renamed is skipped, so keeping its own name is no repeat. Exactly one of
        // the two signals is sent for each check.
        if (slot != planID && isNamed(slot) && stored == QByteArray(m_records->name(slot))) {
            emit signalPlanNameRepeat();
            return;
        }
    }
    emit signalPlanNameValid();
}

void PlanEditorPage::onAddNewPlan(const QString& name)
{
    // The plan shown so far gets its edits while m_currentPlan still names it; this happens even
    // when no slot is free and no plan is added.
    storePlanForm(m_currentPlan);
    const int slot = firstFreeSlot();
    if (slot < 0) {
        return;
    }
    createPlan(slot, name);
    m_currentPlan = slot;
    m_planList->addPlanlist(name, slot);
    // The widgets still hold the previous plan's values while m_currentPlan is the new slot
    // already, so a normal selection would store those values into the new plan.
    selectLastQuietly();
    m_area.stack->setCurrentIndex(1);
    clearChannelRows();
    // A new plan has no channels yet, which is not marked as a mistake before a save is tried.
    showNoChannel(false);
    updateChannelButtons();
    showNewPlanForm(slot);
}

void PlanEditorPage::onModifyPlanName(int planID, const QString& name)
{
    if (isPlanSlot(planID)) {
        // Changes only the working copy; the stored name follows with the next save.
        PlanRecords::setName(m_records->name(planID), name);
    }
}

void PlanEditorPage::onDelPlan(int planID)
{
    if (!isPlanSlot(planID)) {
        return;
    }
    GROUP_CHANGED removed(planID);
    // The name is copied before the reset below empties the record, because writeChanges later
    // announces the removed plan with it.
    std::memcpy(removed.name, m_records->name(planID), sizeof removed.name);
    m_changedPlans.push_back(removed);
    m_records->reset(planID);

    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot) {
        // The remaining plans are handed over in slot order, and the lowest of them becomes the
        // current one.
        if (isNamed(slot)) {
            m_planList->addPlanlist(PlanRecords::nameText(m_records->name(slot)), slot);
        }
    }
    selectFirstQuietly();
    int first = -1;
    for (int slot = 0; slot < MAX_GROUP_NUM && first < 0; ++slot) {
        if (isNamed(slot)) {
            first = slot;
        }
    }
    if (first < 0) {
        // The form of the removed plan is not stored.
        clearChannelRows();
        m_area.stack->setCurrentIndex(0);
        showEmptyForm();
    } else {
        // Set directly and not through onSelectPlan, which would first store the form on display.
        m_currentPlan = first;
        displayPlanChannel(first);
        showPlanForm(first, false);
    }
    updateChannelButtons();
}

// ---------------------------------------------------------------- channels

void PlanEditorPage::clearChannelRows()
{
    // The row pointers are dropped together with the pairs that run parallel to them, before the
    // panel clears the rows they point to.
    m_channelRows.clear();
    m_rowPairs.clear();
    m_area.channelWidget->clear();
    m_checkedRows = 0;
    setDelButtonEnabled(false);
}

void PlanEditorPage::setDelButtonEnabled(bool enabled)
{
    if (enabled) {
        // Enabling puts the normal caption and icon back first; the disabled look comes from the
        // style given in setUpChannelArea.
        m_area.delChannelBtn->setData(tr("Del Channel"), QString::fromLatin1(kDeleteIcon), QString(), QString());
    }
    m_area.delChannelBtn->setEnabled(enabled);
}

void PlanEditorPage::displayPlanChannel(int planIndex)
{
    if (!isPlanSlot(planIndex)) {
        clearChannelRows();
        return;
    }
    // The rows the panel shows already are given the plan's channels in
    // turn; only the rows beyond them are made, and the spare ones go.
    ChannelWidget* panel = m_area.channelWidget;
    const QVector<ChannelListItem*> shown = panel->items();
    m_channelRows.clear();
    m_rowPairs.clear();
    const PLAN_CHANNEL* pairs = m_records->channels(planIndex);
    QStringList names;
    for (int i = 0; i < MAX_GROUP_CHANNEL_NUM; ++i) {
        if (!PlanRecords::holdsChannel(pairs[i])) {
            continue;
        }
        ChannelListItem* row = nullptr;
        // With 5 rows on the panel, a plan of 3 channels takes the first 3 of them, while a plan
        // of 8 takes all 5 and gets 3 new ones.
        if (m_channelRows.size() < shown.size()) {
            row = shown[m_channelRows.size()];
            if (row->isChecked()) {
                // Unchecking would otherwise reach onSetDelChannel and lower a count that is reset
                // below anyway.
                const QSignalBlocker quiet(row);
                row->setChecked(false);
            }
        } else {
            row = new ChannelListItem(panel);
            // Only new rows are connected. A reused row has its connection already, and a second
            // one would count each of its checks twice.
            HARBROOK_CHECK_CONNECT(connect(row, SIGNAL(signalChannelCheck(int)), this, SLOT(onSetDelChannel(int))));
        }
        names.append(g_dataCenter->channelName(pairs[i].DeviceID, pairs[i].CameraIndex));
        row->setChannelId(pairs[i].CameraIndex);
        m_channelRows.append(row);
        // Entry r of both vectors describes the same row; onDelChannel relies on this to find the
        // pair behind a checked row.
        m_rowPairs.append(pairs[i]);
    }
    // Named once all are known: channels of many devices keep what tells
    // them from the others.
    const NameElide::DeviceMix mix(names);
    for (int i = 0; i < m_channelRows.size(); ++i)
        m_channelRows[i]->setChannelName(names[i], mix);
    // The smaller number is the count of reused rows: min(3, 5) drops the 2 spare ones, min(8, 5)
    // drops none.
    panel->keepFirst(std::min(m_channelRows.size(), shown.size()));
    m_checkedRows = 0;
    setDelButtonEnabled(false);
    // An empty plan shows the tip only if the list has marked it, so a plan just created or just
    // emptied in the picker stays unmarked.
    showNoChannel(m_channelRows.isEmpty() && m_planList->isCurrentNoChannel());
    panel->setItems(m_channelRows);
    updateChannelButtons();
}

void PlanEditorPage::showNoChannel(bool on)
{
    if (on) {
        m_area.tipFrame->show();
        m_area.errorFrame->setText(tr("No channel"));
    } else {
        m_area.tipFrame->hide();
    }
    // A new style sheet styles the frame's whole content (every channel row)
    // again: it is set only when the border changes.
    const QString style = frameStyle(m_area.channelFrame, on ? "#fa3239" : "#cccccc");
    if (m_area.channelFrame->styleSheet() != style) {
        m_area.channelFrame->setStyleSheet(style);
    }
}

void PlanEditorPage::updateChannelButtons()
{
    // The state follows from the rows at the time of the call, so this has to run after every
    // change to m_channelRows.
    const int rows = m_channelRows.size();
    if (rows < MAX_GROUP_CHANNEL_NUM) {
        m_area.addChannelBtn->setData(tr("Add Channel"), QString::fromLatin1(kAddIcon), QString(), QString());
    }
    m_area.addChannelBtn->setEnabled(rows < MAX_GROUP_CHANNEL_NUM);
    if (rows > 0) {
        m_area.showMoreBtn->setData(tr("showMore"), QString::fromLatin1(kShowMoreIcon), QString(), QString());
    }
    m_area.showMoreBtn->setEnabled(rows > 0);
}

void PlanEditorPage::onSetDelChannel(int checkState)
{
    // Holds the number of checked rows, one step per signal: two checks and one uncheck leave 1,
    // and the delete button stays enabled. It is right only if rows changed by the page itself
    // send no signal.
    m_checkedRows += checkState != 0 ? 1 : -1;
    setDelButtonEnabled(m_checkedRows != 0);
}

bool PlanEditorPage::isChannelInOtherPlan(int deviceSlot, int cameraIndex)
{
    // A free slot holds no channel, whatever its pairs read.
    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot) {
        // The current plan is left out because its pairs are being filled anew. The others are
        // read from the working copy, so channels given to them but not yet saved count as taken.
        if (slot == m_currentPlan || !isNamed(slot)) {
            continue;
        }
        const PLAN_CHANNEL* pairs = m_records->channels(slot);
        for (int i = 0; i < MAX_GROUP_CHANNEL_NUM; ++i) {
            if (pairs[i].DeviceID == deviceSlot && pairs[i].CameraIndex == cameraIndex) {
                return true;
            }
        }
    }
    return false;
}

void PlanEditorPage::displaySelectedChannel(QVector<SELECTED_CHANNEL>& channels)
{
    onDisplaySelectedChannel(channels);
}

void PlanEditorPage::onDisplaySelectedChannel(QVector<SELECTED_CHANNEL>& channelVector)
{
    if (!isPlanSlot(m_currentPlan)) {
        return;
    }
    PLAN_CHANNEL* pairs = m_records->channels(m_currentPlan);
    // The picked channels replace the old ones altogether: a channel that was in the plan and is
    // not picked again is gone.
    std::fill(pairs, pairs + MAX_GROUP_CHANNEL_NUM, PLAN_CHANNEL());
    if (channelVector.isEmpty()) {
        clearChannelRows();
        updateChannelButtons();
        return;
    }
    QStringList refused;
    for (const SELECTED_CHANNEL& picked : channelVector) {
        // A picked channel names its device, while the plan keeps the device's slot number, so it
        // is looked up here.
        const int device = g_dataCenter->findDevice(picked.DeviceName);
        const int camera = picked.CameraIndex;
        if (device < 0) {
            continue; // the device left the store meanwhile
        }
        if (isChannelInOtherPlan(device, camera)) {
            // Collected and reported in a single message after the loop; the remaining channels
            // are still added.
            refused << g_dataCenter->channelName(device, camera);
            continue;
        }
        const int free = PlanRecords::firstFreePair(pairs);
        // Once all pairs of the plan are taken, further channels are left out.
        if (free >= 0) {
            pairs[free] = PLAN_CHANNEL(static_cast<int16_t>(device), static_cast<int16_t>(camera));
        }
    }
    if (!refused.isEmpty()) {
        warning("tip.png", refusedChannelsText(refused.join(QStringLiteral(", "))));
    }
    // Sorted before the display, because the rows are made in the order of the pairs.
    sortPlanChannels(m_currentPlan);
    displayPlanChannel(m_currentPlan);
    updateChannelButtons();
    showNoChannel(false);
    m_planList->setNoChannelTip(-1, false);
}

void PlanEditorPage::onDelChannel()
{
    if (m_currentPlan < 0) {
        warning("tip.png", tr("Please select a Plan."));
        return;
    }
    if (m_channelRows.isEmpty()) {
        return;
    }
    if (!question(tr("Sure to delete?"))) {
        return;
    }
    PLAN_CHANNEL* pairs = m_records->channels(m_currentPlan);
    bool anyChecked = false;
    // Runs from the end, because a removal shifts the rows behind it: taking out row 1 of 4 moves
    // row 2 to place 1, which a forward loop would then skip.
    for (int r = m_channelRows.size() - 1; r >= 0; --r) {
        if (!m_channelRows[r]->isChecked()) {
            continue;
        }
        anyChecked = true;
        const PLAN_CHANNEL shown = m_rowPairs[r];
        for (int i = 0; i < MAX_GROUP_CHANNEL_NUM; ++i) {
            // Looked up by device and camera, since the row number is not the pair's index: rows
            // leave out empty pairs, so with pair 0 empty, row 0 shows pair 1.
            if (pairs[i].DeviceID == shown.DeviceID && pairs[i].CameraIndex == shown.CameraIndex) {
                pairs[i] = PLAN_CHANNEL();
            }
        }
        // Only the vectors shrink here. The widgets stay on the panel until displayPlanChannel
        // gives them other channels, unchecks them or drops the spare ones.
        m_channelRows.remove(r);
        m_rowPairs.remove(r);
    }
    if (!anyChecked) {
        warning("tip.png", tr("Please select an channel."));
        return;
    }
    if (m_channelRows.isEmpty()) {
        showNoChannel(true);
        // The mark must be set before the plan is displayed again, because displayPlanChannel
        // hides the tip of an empty plan that the list has not marked.
        m_planList->setNoChannelTip(-1, true);
    }
    displayPlanChannel(m_currentPlan);
}

// ---------------------------------------------------------------- save

bool PlanEditorPage::checkChannels()
{
    QVector<int> failing;
    for (int row = 0; row < m_planList->count(); ++row) {
        const int slot = m_planList->planIdAt(row);
        if (isNamed(slot) && !PlanRecords::hasChannel(m_records->channels(slot))) {
            // List rows are collected, not slots, as the marks and the selection below work by
            // row.
            failing << row;
        }
    }
    if (failing.isEmpty()) {
        return true;
    }
    // Shows the first failing plan at once, then the quiet selection moves the list to it without
    // loading it a second time. The tip comes after both, because displaying a plan that is not
    // marked yet hides it.
    onSelectPlan(m_planList->planIdAt(failing.first()));
    selectRowQuietly(failing.first());
    showNoChannel(true);
    for (int row : failing) {
        m_planList->setNoChannelTip(row, true);
    }
    return false;
}

bool PlanEditorPage::save()
{
    // The checks and the search for changes read only the records, so the form must be in them
    // first.
    storeCurrentPlan();
    if (!checkTimes() || !checkChannels()) {
        // False means that nothing was written, be it for a failed check, a declined question or a
        // failed write; the caller cannot tell them apart.
        return false;
    }
    if (!hasChanges()) {
        return true;
    }
    // In the first-run guide the changes are written without asking.
    if (!m_inGuide && !question(tr("Modify Schedule need to reboot Backup,Are you sure?"))) {
        return false;
    }
    std::vector<int> changedSlots;
    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot) {
        // A name is not required here, unlike in the write loop, so a slot emptied by a removal is
        // included when it differs from what is stored.
        if (isPlanChanged(slot)) {
            changedSlots.push_back(slot);
        }
    }
    return writeChanges(changedSlots);
}

bool PlanEditorPage::writeChanges(const std::vector<int>& changedSlots)
{
    // Taken before the first write, so that a failure can put the stored records back to this
    // state.
    m_records->keepStored();
    // Entries up to this count are removals made on the page. Those added later belong to this
    // attempt and are cut off on failure, so a second try does not list them twice.
    const size_t removals = m_changedPlans.size();
    bool begun = false;
    bool committed = false;
    auto fail = [&]() {
        // Rolls back only a transaction that is still open; the failure may also come from the
        // very attempt to begin one. The false it returns is passed on as the result of the save.
        if (begun && !committed) {
            g_dataCenter->rollbackTransaction();
        }
        m_records->restoreStored();
        m_changedPlans.resize(removals);
        warning("error.png", tr("Save failed."));
        return false;
    };
    auto begin = [&]() {
        // Begun with the first real write and only once, so a save that has nothing to write opens
        // no transaction.
        if (!begun) {
            begun = g_dataCenter->beginTransaction();
        }
        return begun;
    };

    // Plans removed on the page, in the order of their removal.
    for (size_t i = 0; i < removals; ++i) {
        const int slot = m_changedPlans[i].index;
        if (slot < 0) {
            continue;
        }
        if (!begin() || !m_records->deleteStored(slot)) {
            return fail();
        }
    }
    // The names stored before this save's writes (after its removals).
    QByteArray storedNames[MAX_GROUP_NUM];
    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot) {
        // Kept because the loop below deletes and rewrites these records: a plan renamed from "A"
        // to "B" is announced with "A", the name it was stored under.
        storedNames[slot] = m_records->storedName(slot);
    }
    // Every changed plan, in list order, is replaced.
    for (int row = 0; row < m_planList->count(); ++row) {
        const int slot = m_planList->planIdAt(row);
        if (!isNamed(slot) || !isPlanChanged(slot)) {
            continue;
        }
        if (!begin()) {
            return fail();
        }
        GROUP_CHANGED written(slot);
        std::strncpy(written.name, storedNames[slot].constData(), sizeof written.name - 1);
        m_changedPlans.push_back(written);
        // Deleted and then added, so that the slot ends with one stored record and not with a mix
        // of old and new channels or times.
        if (!m_records->deleteStored(slot) || !m_records->addStored(slot)) {
            return fail();
        }
    }
    if (begun) {
        committed = true; // a refused commit rolls back by itself
        if (!g_dataCenter->commitTransaction()) {
            return fail();
        }
    }
    // Reached only after a successful commit, since from here on the saved state is what later
    // edits are compared with.
    m_records->markSaved();
    if (!changedSlots.empty()) {
        // Sent before signalPlanChanged, so the changed slots are announced for stopping before
        // the list of changes goes out.
        emit signalStopAThread(changedSlots);
    }
    // Removals come first, then the rewritten plans: removing slot 4 and editing slot 1 gives the
    // entries 4 and 1. The queue is emptied only afterwards, so the next save starts without them.
    emit signalPlanChanged(m_changedPlans);
    m_changedPlans.clear();
    return true;
}
