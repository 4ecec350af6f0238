/*
 * Moves manual plans between their records and the form. It supplies the type-specific steps of
 * the shared plan editor base: creating a record, reading the form into it and showing it again.
 * One table links the file-type buttons to their stored values and serves both directions. Edits
 * go to the record set in memory, and the time check reads that set, not the widgets, so the form
 * has to be stored before checking.
 */
#include "plan/ImmediateBackupMainPage.h"

#include "ui_ImmediateBackupMainPage.h"

#include "datacenter/DataCenter.h"
#include "plan/PlanRecords.h"
#include "qrm_clock.h"

#include <velui_controls.h>
#include <velui_inputs.h>

#include <QDateTime>
#include <QFontMetrics>
#include <QPixmap>

#include <algorithm>
#include <cstring>

namespace {

// Serves both as an index in the stream-type box and as a StreamType value, because storeForm
// saves the index itself.
const int kStreamAdaptive = 2;

// The file-type buttons in the order the form is read; their FileType values.
struct FileTypeChoice {
    // A pointer to member, not to a widget, so one constant table serves several pages; it is
    // resolved against a page's own m_ui.
    velui::RadioButton* Ui::ImmediateBackupMainPage::*button;
    int fileType;
};
const FileTypeChoice kFileTypes[] = {
    {&Ui::ImmediateBackupMainPage::m_allRadioBtn, 0},
    {&Ui::ImmediateBackupMainPage::m_continuousRadioBtn, 1},
    {&Ui::ImmediateBackupMainPage::m_alarmRadioBtn, 3},
    {&Ui::ImmediateBackupMainPage::m_motionRadioBtn, 2},
    {&Ui::ImmediateBackupMainPage::m_manualRadioBtn, 8},
};

QDateTime dateTimeOf(const KVX_TIME& t)
{
    // Fields are taken without an offset, so months count from 1. A date that does not exist, such
    // as month 0, gives an invalid QDateTime.
    return QDateTime(QDate(t.dwYear, t.dwMonth, t.dwDay), QTime(t.dwHour, t.dwMinute, t.dwSecond));
}

KVX_TIME kvxTime(const QDateTime& t)
{
    // Filled by position, from year down to second; milliseconds are dropped.
    return KVX_TIME{t.date().year(), t.date().month(), t.date().day(),
                    t.time().hour(), t.time().minute(), t.time().second()};
}

} // namespace

ImmediateBackupMainPage::ImmediateBackupMainPage(QWidget* parent)
    : PlanEditorPage(parent)
    , m_ui(new Ui::ImmediateBackupMainPage)
{
    m_ui->setupUi(this);
    initUi();
    // Called here and not in the base constructor, where virtual calls would not yet reach this
    // class's overrides. It also needs the widgets and channel area set up by initUi.
    showPlans();
}

ImmediateBackupMainPage::~ImmediateBackupMainPage()
{
    delete m_ui;
}

void ImmediateBackupMainPage::initUi()
{
    // The items must exist before a form is shown, since showing one selects an item by index.
    addStreamTypes(m_ui->streamTypeComBox);

    setUpChannelArea(channelAreaOf(m_ui, m_ui->m_leftWidget, m_ui->widget_3), &m_plans);

    m_ui->backupCamera->setText(starredCaption(tr("Backup Camera")));
    m_ui->m_fileTimeLabel->setText(starredCaption(tr("File Time")));
    m_ui->m_streamTypeLabel->setText(starredCaption(tr("Stream Type")));
    m_ui->m_fileTypeLabel->setText(starredCaption(tr("File Type")));
    for (const FileTypeChoice& choice : kFileTypes) {
        QAbstractButton* radio = m_ui->*choice.button;
        // The text's width in the button's font plus 30 pixels: a caption 50 pixels wide gives 80.
        radio->setFixedWidth(radio->fontMetrics().horizontalAdvance(radio->text()) + 30);
    }
    m_ui->m_noDataIcon->setPixmap(QPixmap(QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/img/img_empty")));
}

void ImmediateBackupMainPage::showEvent(QShowEvent* event)
{
    showNoChannel(false);
    PlanEditorPage::showEvent(event);
}

velui::RangeDateTimeEdit* ImmediateBackupMainPage::fileTimeEdit() const
{
    return m_ui->fileTimeLineEdit;
}

QComboBox* ImmediateBackupMainPage::streamTypeBox() const
{
    return m_ui->streamTypeComBox;
}

QAbstractButton* ImmediateBackupMainPage::fileTypeButton(int fileType) const
{
    for (const FileTypeChoice& choice : kFileTypes) {
        if (choice.fileType == fileType) {
            return m_ui->*choice.button;
        }
    }
    return m_ui->m_allRadioBtn;
}

int ImmediateBackupMainPage::getValidManualID()
{
    return firstFreeSlot();
}

// ---------------------------------------------------------------- records

void ImmediateBackupMainPage::createPlan(int slot, const QString& name)
{
    // Built apart and assigned as a whole, so nothing of an earlier plan in this slot survives.
    MANUAL_PLAN_INFO plan;
    PlanRecords::setName(plan.GroupName, name);
    m_plans[slot] = plan;
}

// ---------------------------------------------------------------- the form

void ImmediateBackupMainPage::showDefaultForm()
{
    m_ui->m_allRadioBtn->setChecked(true);
    m_ui->streamTypeComBox->setCurrentIndex(kStreamAdaptive);
    // The present comes from qrm::nowSeconds(), not from Qt's clock. At 14:30:05 the range runs
    // from 00:00:00 to 14:30:05 of that day.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(qrm::nowSeconds());
    m_ui->fileTimeLineEdit->setDateTimeRange(QDateTime(now.date(), QTime(0, 0, 0)), now);
}

void ImmediateBackupMainPage::storeForm(int slot)
{
    // Without a valid slot the form belongs to no plan and nothing is written.
    if (!isPlanSlot(slot)) {
        return;
    }
    MANUAL_PLAN_INFO& plan = m_plans[slot];
    // If no button is checked, the plan keeps the FileType it had.
    for (const FileTypeChoice& choice : kFileTypes) {
        if ((m_ui->*choice.button)->isChecked()) {
            plan.FileType = choice.fileType;
            break;
        }
    }
    QDateTime start;
    QDateTime end;
    // The span is stored even when it ends before it starts; checkTimes is what refuses it.
    m_ui->fileTimeLineEdit->getDateTimeRange(start, end);
    plan.FileStartTime = kvxTime(start);
    plan.FileEndTime = kvxTime(end);
    plan.StreamType = m_ui->streamTypeComBox->currentIndex();
}

void ImmediateBackupMainPage::showPlanForm(int slot, bool firstShow)
{
    // Unlike storeForm this does not check the slot, so the caller must pass a valid one. On the
    // first show a stored stream type of 5 becomes min(5, 2) = 2.
    const MANUAL_PLAN_INFO& plan = m_plans[slot];
    m_ui->fileTimeLineEdit->setDateTimeRange(dateTimeOf(plan.FileStartTime), dateTimeOf(plan.FileEndTime));
    fileTypeButton(plan.FileType)->setChecked(true);
    // A stored stream type the box does not offer shows as Adaptive when the
    // plans are first shown.
    m_ui->streamTypeComBox->setCurrentIndex(firstShow ? std::min(plan.StreamType, kStreamAdaptive) : plan.StreamType);
}

void ImmediateBackupMainPage::showNewPlanForm(int slot)
{
    // The new record is not read: the form starts from the defaults, which reach the record
    // through storeForm.
    Q_UNUSED(slot);
    showDefaultForm();
}

void ImmediateBackupMainPage::showEmptyForm()
{
    showDefaultForm();
}

QString ImmediateBackupMainPage::refusedChannelsText(const QString& names) const
{
    return tr("%1 had been added other Schedule.").arg(names);
}

bool ImmediateBackupMainPage::checkTimes()
{
    for (int slot = 0; slot < MAX_MANUAL_PLAN_NUM; ++slot) {
        const MANUAL_PLAN_INFO& plan = m_plans[slot];
        // Unused slots are skipped; their times mean nothing.
        if (!PlanRecords::isNamed(plan.GroupName)) {
            continue;
        }
        // Equal times are refused too: 10:00:00 to 10:00:00 fails, 10:00:00 to 10:00:01 passes.
        if (dateTimeOf(plan.FileStartTime) >= dateTimeOf(plan.FileEndTime)) {
            warning("error.png", tr("starttime must before endtime in %1.").arg(PlanRecords::nameText(plan.GroupName)));
            return false;
        }
    }
    return true;
}
