/*
 * Edits the weekly side of the scheduled plans: it fills the time table and the stream type from
 * the current plan's record and reads them back on request. The base page decides when, calling
 * the overrides here as plans are selected, added, removed or saved, and reaches the same m_groups
 * records through the pointer it is given in initUi. The time rules read those records and not the
 * widgets, so the form has to be stored before they are checked.
 */
#include "plan/PlanBackupMainPage.h"

#include "ui_PlanBackupMainPage.h"

#include "datacenter/DataCenter.h"
#include "plan/BackupTimeTable.h"
#include "plan/CopyBackupTimeWidget.h"
#include "plan/PlanListWidget.h"
#include "plan/PlanRecords.h"

#include <velui_controls.h>
#include <widgets/ConnectReport.h>

#include <QDateTime>
#include <QPixmap>

#include <algorithm>
#include <cstring>

namespace {

// Position of "Adaptive" in the list that addStreamTypes fills (0, 1, 2); the two must change
// together.
const int kStreamAdaptive = 2;
// Only gives two times of day a date, so that a window running past midnight can be compared;
// which day it is has no bearing.
const QDate kReferenceDay(2011, 11, 27);

QTime timeOf(const SCHEDULE_TIME& t)
{
    return QTime(t.Hour, t.Minute, t.Second);
}

} // namespace

PlanBackupMainPage::PlanBackupMainPage(QWidget* parent)
    : PlanEditorPage(parent)
    , m_ui(new Ui::PlanBackupMainPage)
{
    // The order matters: initUi creates the plan list and the copy dialog that initConnection
    // connects, and showPlans needs both the list and the records. It is called here and not in
    // the base constructor, where the overrides of this class would not yet be reached.
    m_ui->setupUi(this);
    initUi();
    initConnection();
    showPlans();
}

PlanBackupMainPage::~PlanBackupMainPage()
{
    delete m_ui;
}

void PlanBackupMainPage::initUi()
{
    m_ui->label_3->setText(starredCaption(tr("Backup Time")));
    m_ui->label->setText(starredCaption(tr("Stream Type")));
    m_ui->label_2->setText(starredCaption(tr("Backup Camera")));
    addStreamTypes(m_ui->streamTypeComBox);
    m_ui->streamTypeComBox->setCurrentIndex(kStreamAdaptive);

    setUpChannelArea(channelAreaOf(m_ui, m_ui->widget, m_ui->widget_4), &m_groups);

    m_copyDialog = new CopyBackupTimeWidget(this);
    m_ui->m_noDataIcon->setPixmap(QPixmap(QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/img/img_empty")));
    m_ui->scrollArea->setVerticalScrollBar(new velui::VerScrollBar(m_ui->scrollArea));
}

void PlanBackupMainPage::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->copyBtn, SIGNAL(clicked()), this, SLOT(onBtnCopy())));
    HARBROOK_CHECK_CONNECT(connect(m_copyDialog, SIGNAL(signalDiapalySchedule()), this, SLOT(onUpdateSchedule())));
    HARBROOK_CHECK_CONNECT(connect(planList(), SIGNAL(signalPlanNumChanged(int)), this, SLOT(onPlanNumChanged(int))));
}

void PlanBackupMainPage::showEvent(QShowEvent* event)
{
    // A page that is shown again starts without the missing-channel mark; a save that fails the
    // channel check sets it anew.
    showNoChannel(false);
    PlanEditorPage::showEvent(event);
}

BackupTimeTable* PlanBackupMainPage::timeTable() const
{
    return m_ui->tableViewBackUpTime;
}

QComboBox* PlanBackupMainPage::streamTypeBox() const
{
    return m_ui->streamTypeComBox;
}

QPushButton* PlanBackupMainPage::copyButton() const
{
    return m_ui->copyBtn;
}

// ---------------------------------------------------------------- records

void PlanBackupMainPage::createPlan(int slot, const QString& name)
{
    GROUP_INFO plan;
    PlanRecords::setName(plan.GroupName, name);
    for (int r = 0; r < WEEKDAY_SCHEDULE_NUM; ++r) {
        WEEKDAY_SCHEDULE& row = plan.Schedule[r];
        row.TaskStartTime = {18, 0, 0};
        // Counted in seconds: 18:00:00 plus 21599 s ends at 23:59:59, one second before the next
        // day.
        row.Duration = 21599;
        row.FileDate = 1;
        row.FileStartTime = {18, 0, 0};
        row.FileType = 0;
        // Only row 0, the whole week, starts enabled, so a new plan meets the rule that at least
        // one row is in use.
        row.IsEanbel = r == 0 ? 1 : 0;
    }
    plan.IsUsed = 1;
    // The whole record is replaced, so nothing of a plan that held the slot earlier stays behind.
    m_groups[slot] = plan;
}

// ---------------------------------------------------------------- the form

void PlanBackupMainPage::displaySchedule(int planIndex)
{
    if (isPlanSlot(planIndex)) {
        m_ui->tableViewBackUpTime->displaySchedule(m_groups[planIndex]);
    }
}

void PlanBackupMainPage::storeSchedule(int planIndex)
{
    if (isPlanSlot(planIndex)) {
        m_ui->tableViewBackUpTime->storeSchedule(m_groups[planIndex], planIndex);
    }
}

void PlanBackupMainPage::storeForm(int slot)
{
    if (isPlanSlot(slot)) {
        storeSchedule(slot);
        // The record keeps the list position itself as the stream type, so reordering the entries
        // would change what stored plans mean.
        m_groups[slot].StreamType = m_ui->streamTypeComBox->currentIndex();
    }
}

void PlanBackupMainPage::showPlanForm(int slot, bool firstShow)
{
    Q_UNUSED(firstShow);
    displaySchedule(slot);
    m_ui->streamTypeComBox->setCurrentIndex(m_groups[slot].StreamType);
}

void PlanBackupMainPage::showNewPlanForm(int slot)
{
    // The plan takes the shown stream type when it is next stored.
    m_ui->streamTypeComBox->setCurrentIndex(kStreamAdaptive);
    displaySchedule(slot);
}

void PlanBackupMainPage::showEmptyForm()
{
}

QString PlanBackupMainPage::refusedChannelsText(const QString& names) const
{
    return names + tr(" had been added other Schedule");
}

void PlanBackupMainPage::onPlanNumChanged(int num)
{
    m_ui->copyBtn->setEnabled(num > 1);
}

// ---------------------------------------------------------------- weekly rules

QString PlanBackupMainPage::weekdayName(int row)
{
    switch (row) {
    case 0:
        return tr("WholeWeek");
    case 1:
        return tr("Monday");
    case 2:
        return tr("Tuesday");
    case 3:
        return tr("Wednesday");
    case 4:
        return tr("Thursday");
    case 5:
        return tr("Friday");
    case 6:
        return tr("Saturday");
    case 7:
        return tr("Sunday");
    default:
        return QStringLiteral(" ");
    }
}

void PlanBackupMainPage::timeError(const QString& text)
{
    warning("error.png", text);
}

bool PlanBackupMainPage::checkTimes()
{
    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot) {
        const GROUP_INFO& plan = m_groups[slot];
        if (!PlanRecords::isNamed(plan.GroupName)) {
            continue;
        }
        const QString name = PlanRecords::nameText(plan.GroupName);
        bool anyEnabled = false;
        for (int r = 0; r < WEEKDAY_SCHEDULE_NUM; ++r) {
            const WEEKDAY_SCHEDULE& row = plan.Schedule[r];
            if (row.IsEanbel == 0) {
                continue;
            }
            anyEnabled = true;
            // An empty range is refused too: 08:00 to 08:00 fails, 08:00 to 08:01 passes.
            if (timeOf(row.FileEndTime) <= timeOf(row.FileStartTime)) {
                // Both texts go into one arg call, so a plan name that contains "%2" is not taken
                // for a placeholder.
                timeError(tr("file starttime and file endtime conflict at Plan %1 on %2.").arg(name, weekdayName(r)));
                return false;
            }
            // With FileDate 0 the task may start only once the file range is over: for files up to
            // 18:00, a start at 17:59 fails and one at 18:00 passes.
            if (row.FileDate == 0 && timeOf(row.TaskStartTime) < timeOf(row.FileEndTime)) {
                timeError(
                    tr("Schedule starttime and file endtime conflict at plan %1 on %2.").arg(name, weekdayName(r)));
                return false;
            }
            if (row.Duration == 0) {
                timeError(tr("Schedule starttime and Schedule endtime conflict at plan %1 on %2.")
                              .arg(name, weekdayName(r)));
                return false;
            }
        }
        if (!anyEnabled) {
            timeError(tr("At plan %1 ,schedule time must be config.").arg(name));
            return false;
        }
        // A day's window must end before the next day's window starts.
        for (int day = 1; day < WEEKDAY_SCHEDULE_NUM - 1; ++day) {
            const WEEKDAY_SCHEDULE& today = plan.Schedule[day];
            const WEEKDAY_SCHEDULE& next = plan.Schedule[day + 1];
            if (today.IsEanbel != 1 || next.IsEanbel == 0) {
                continue;
            }
            // Monday 18:00 with 90000 s ends on Tuesday at 19:00 and so collides with a Tuesday
            // start at 18:00; an end exactly at the next start passes. Row 0 is no single day and
            // stays out of this comparison.
            const QDateTime end = QDateTime(kReferenceDay, timeOf(today.TaskStartTime)).addSecs(today.Duration);
            const QDateTime nextStart = QDateTime(kReferenceDay.addDays(1), timeOf(next.TaskStartTime));
            if (end > nextStart) {
                timeError(tr("At plan %1 ,the schedule end time of %2 is earlier than the Schedule start time of %3.")
                              .arg(name, weekdayName(day), weekdayName(day + 1)));
                return false;
            }
        }
    }
    return true;
}

void PlanBackupMainPage::onBtnCopy()
{
    if (planList()->count() < 2) {
        return;
    }
    // Stored first, because checkTimes and the copy dialog work on the records and would otherwise
    // miss what was just typed.
    storeForm(m_currentPlan);
    if (!checkTimes()) {
        return;
    }
    m_copyDialog->setPlans(m_currentPlan, m_groups.records());
    const QPoint corner = m_ui->copyBtn->mapToGlobal(QPoint(0, m_ui->copyBtn->height()));
    // Offset from the button's lower left corner: a corner at (300, 200) puts the dialog at (284,
    // 192).
    m_copyDialog->move(corner.x() - 16, corner.y() - 8);
    m_copyDialog->show();
    m_copyDialog->activateWindow();
}

void PlanBackupMainPage::onUpdateSchedule()
{
    // The dialog was handed the page's own records, so the table is filled from them again to
    // match.
    displaySchedule(m_currentPlan);
    warning("success.png", tr("backup schedule success."));
}
