/*
 * Copies one plan's weekly schedule onto others, working directly in the caller's plan array.
 * setPlans must run first: it stores the array and source slot and builds the check boxes. OK
 * turns each checked box back into a slot through its text, overwrites that plan's rows, then
 * signals and hides. The popup also watches its own events to close when it loses activation,
 * except while its own warning is being shown.
 */
#include "plan/CopyBackupTimeWidget.h"

#include "ui_CopyBackupTimeWidget.h"

#include "plan/PlanRecords.h"

#include <velui_controls.h>
#include <core/velui_core.h>
#include <velui_dialogs.h>
#include <widgets/ConnectReport.h>

#include <QDir>
#include <QEvent>
#include <QVBoxLayout>

namespace {

const char kStyleFolder[] = ":/Quayhold/Qss/Quayhold/";

} // namespace

CopyBackupTimeWidget::CopyBackupTimeWidget(QWidget* parent)
    : velui::ShadowEffectWidget(parent, QColor(0, 0, 0, 50), QMargins(16, 16, 16, 16), 20.0, 2.0)
    , m_ui(new Ui::CopyBackupTimeWidget)
{
    m_ui->setupUi(this);
    // The Dialog flag makes this a window of its own even with a parent, and so one that gets
    // WindowDeactivate.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, true);
    // The widget filters its own events, so eventFilter below sees its deactivation.
    installEventFilter(this);
    initUi();
    initConnect();
    QString sheet;
    const QDir styles(QString::fromLatin1(kStyleFolder));
    // Joined in file name order. For rules of equal weight the later one wins, so the names decide
    // which file overrides which.
    for (const QString& file : styles.entryList(QDir::Files, QDir::Name)) {
        sheet += velui::File::ReadAll(styles.filePath(file));
    }
    setStyleSheet(sheet);
}

CopyBackupTimeWidget::~CopyBackupTimeWidget()
{
    delete m_ui;
}

void CopyBackupTimeWidget::initUi()
{
    m_boxLayout = new QVBoxLayout(m_ui->checkBoxWidget);
    m_boxLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_boxLayout->setContentsMargins(0, 0, 0, 0);
    m_ui->scrollArea->setVerticalScrollBar(new velui::VerScrollBar(m_ui->scrollArea));
}

void CopyBackupTimeWidget::initConnect()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->okButton, SIGNAL(clicked()), this, SLOT(onOkBtnClicked())));
}

void CopyBackupTimeWidget::clearPlanBoxes()
{
    for (QAbstractButton* box : m_planBoxes) {
        m_boxLayout->removeWidget(box);
        delete box;
    }
    // The boxes are gone, so the list handed out by planBoxes() must not keep their pointers.
    m_planBoxes.clear();
}

void CopyBackupTimeWidget::setPlans(int sourcePlan, GROUP_INFO* plans)
{
    // Done before the checks, so a refused call leaves no boxes behind. The old array and source
    // may then remain stored, but OK does nothing without boxes.
    clearPlanBoxes();
    if (sourcePlan < 0) {
        return;
    }
    m_sourcePlan = sourcePlan;
    if (!plans) {
        return;
    }
    // Borrowed, not copied: the array needs MAX_GROUP_NUM entries and must live as long as the
    // popup may use it.
    m_plans = plans;
    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot) {
        if (slot == sourcePlan || !PlanRecords::isNamed(plans[slot].GroupName)) {
            continue;
        }
        velui::CheckBox* box = new velui::CheckBox(this);
        box->setFixedSize(184, 32);
        box->setText(PlanRecords::nameText(plans[slot].GroupName));
        m_boxLayout->addWidget(box);
        m_planBoxes.append(box);
    }
}

int CopyBackupTimeWidget::planIndexByName(const QString& name) const
{
    // The boxes carry no slot number, just the name. The lowest slot with that name wins, so this
    // relies on plan names being distinct.
    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot) {
        if (PlanRecords::isNamed(m_plans[slot].GroupName) && PlanRecords::nameText(m_plans[slot].GroupName) == name) {
            return slot;
        }
    }
    return -1;
}

void CopyBackupTimeWidget::onOkBtnClicked()
{
    // setPlans turns away just negative sources, so the slot is checked here before it indexes the
    // array.
    if (m_planBoxes.isEmpty() || !m_plans || !isPlanSlot(m_sourcePlan)) {
        return;
    }
    bool copied = false;
    for (QAbstractButton* box : m_planBoxes) {
        if (!box->isChecked()) {
            continue;
        }
        const int target = planIndexByName(box->text());
        if (target < 0) {
            continue;
        }
        for (int r = 0; r < WEEKDAY_SCHEDULE_NUM; ++r) {
            WEEKDAY_SCHEDULE& row = m_plans[target].Schedule[r];
            // The assignment below replaces the whole row, GroupID included, so the target's own
            // value is kept aside and put back.
            const int16_t ownGroup = row.GroupID;
            row = m_plans[m_sourcePlan].Schedule[r];
            row.GroupID = ownGroup;
        }
        copied = true;
    }
    // Stays false when no box is checked and also when no checked name is found any more; both
    // lead to the warning.
    if (copied) {
        emit signalDiapalySchedule();
        hide();
    } else {
        // The warning takes the activation; the popup stays open behind it.
        m_warning = true;
        velui::TipDialogWithButtom::showWarnMessageInfo(
            QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/tip.png"), tr("Please select one or more plan."),
            this);
        m_warning = false;
    }
}

bool CopyBackupTimeWidget::eventFilter(QObject* watched, QEvent* event)
{
    // m_warning is set just around the warning call, so a deactivation arriving during it does not
    // hide the popup. The event is still passed on to the base class.
    if (watched == this && event->type() == QEvent::WindowDeactivate && !m_warning) {
        hide();
    }
    return velui::ShadowEffectWidget::eventFilter(watched, event);
}
