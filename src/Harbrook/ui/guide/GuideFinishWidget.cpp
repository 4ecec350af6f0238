/*
 * Holds the two plan editors and the completion view, and passes calls from the guide to whichever
 * editor is shown. displayPlanType() sets m_type, and the saving, plan and channel methods choose
 * their editor by it. Signals of both editors are relayed under one set of names, so a receiver
 * has to ask planType() which editor sent them. Showing the completion view starts the timer that
 * ends the guide, unless stopCompletion() stops it first.
 */
#include "GuideFinishWidget.h"

#include "plan/ImmediateBackupMainPage.h"
#include "plan/PlanBackupMainPage.h"
#include "ui_GuideFinishWidget.h"

#include <widgets/ConnectReport.h>

#include <QTimer>

GuideFinishWidget::GuideFinishWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::GuideFinishWidget)
{
    ui->setupUi(this);
    // The style sheet paints the background of this plain widget.
    setAttribute(Qt::WA_StyledBackground, true);
    initPages();
    initConnection();
}

GuideFinishWidget::~GuideFinishWidget()
{
    delete ui;
}

// Both editors are created at once and stay alive while the other is shown, so switching the type
// loses no input. Guide mode is set before they can be seen or saved.
void GuideFinishWidget::initPages()
{
    m_manualEditor = new ImmediateBackupMainPage(this);
    m_manualEditor->setInGuide(true);
    m_scheduleEditor = new PlanBackupMainPage(this);
    m_scheduleEditor->setInGuide(true);
    ui->immedVerticalLayout->addWidget(m_manualEditor);
    ui->planVerticalLayout->addWidget(m_scheduleEditor);
}

void GuideFinishWidget::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_manualEditor, SIGNAL(signalAddChannel()), this, SIGNAL(signalAddChannel())));
    HARBROOK_CHECK_CONNECT(connect(m_scheduleEditor, SIGNAL(signalAddChannel()), this, SIGNAL(signalAddChannel())));
    // The signature is matched as text at run time, so it must be the same on both sides. The list
    // travels by reference: receivers work on the editor's own object, not on a copy.
    HARBROOK_CHECK_CONNECT(connect(m_manualEditor, SIGNAL(signalPlanChanged(std::vector<GROUP_CHANGED>&)), this,
                                   SIGNAL(signalPlanChanged(std::vector<GROUP_CHANGED>&))));
    HARBROOK_CHECK_CONNECT(connect(m_scheduleEditor, SIGNAL(signalPlanChanged(std::vector<GROUP_CHANGED>&)), this,
                                   SIGNAL(signalPlanChanged(std::vector<GROUP_CHANGED>&))));
    HARBROOK_CHECK_CONNECT(connect(m_manualEditor, SIGNAL(signalShowMore()), this, SIGNAL(signalShowDetails())));
    HARBROOK_CHECK_CONNECT(connect(m_scheduleEditor, SIGNAL(signalShowMore()), this, SIGNAL(signalShowDetails())));
}

// The type is also the page index of the stack, so the enum values must follow the order of the
// pages. Values outside 0 to 2 change nothing.
void GuideFinishWidget::displayPlanType(int type)
{
    if (type < ManualEditor || type > Completion)
        return;
    m_type = type;
    ui->stackedWidget->setCurrentIndex(type);
    // The timer is created once. Showing the completion view again neither restarts it nor revives
    // it after stopCompletion(), and going back to an editor does not stop it.
    if (type != Completion || m_timer)
        return;
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Stopped before the signal goes out, so a receiver that takes longer than the interval
        // cannot be called a second time.
        m_timer->stop();
        emit signalExitGuide();
    });
    m_timer->start(kCompletionDelayMs);
}

void GuideFinishWidget::stopCompletion()
{
    if (m_timer)
        m_timer->stop();
}

// The completion view has no editor, which leaves the pointer null and counts as success.
bool GuideFinishWidget::save()
{
    PlanEditorPage *editor = nullptr;
    if (m_type == ManualEditor)
        editor = m_manualEditor;
    else if (m_type == ScheduleEditor)
        editor = m_scheduleEditor;
    if (!editor)
        return true;
    if (!editor->save())
        return false;
    // Reached only after a successful save; a failed one keeps the list of changes for the next
    // try.
    editor->clearChangedPlans();
    return true;
}

// Null unless the schedule editor is shown, so callers must test the result; manualPlans() does
// the same for the manual editor.
GROUP_INFO *GuideFinishWidget::groups() const
{
    return m_type == ScheduleEditor && m_scheduleEditor ? m_scheduleEditor->groups() : nullptr;
}

MANUAL_PLAN_INFO *GuideFinishWidget::manualPlans() const
{
    return m_type == ManualEditor && m_manualEditor ? m_manualEditor->manualPlans() : nullptr;
}

int GuideFinishWidget::currentPlanIndex() const
{
    if (m_type == ManualEditor && m_manualEditor)
        return m_manualEditor->currentPlanIndex();
    if (m_type == ScheduleEditor && m_scheduleEditor)
        return m_scheduleEditor->currentPlanIndex();
    // The completion view gives 0 as well, so 0 alone does not prove that a plan is selected.
    return 0;
}

void GuideFinishWidget::displayPlanChannel(int planIndex)
{
    if (m_type == ManualEditor && m_manualEditor)
        m_manualEditor->displayPlanChannel(planIndex);
    else if (m_type == ScheduleEditor && m_scheduleEditor)
        m_scheduleEditor->displayPlanChannel(planIndex);
}

// Goes to the editor shown now, so the type must not change between an editor's request for
// channels and this reply. In the completion view the channels are dropped.
void GuideFinishWidget::onSelectedChannelGuide(QVector<SELECTED_CHANNEL> &selectChannel)
{
    if (m_type == ManualEditor && m_manualEditor)
        m_manualEditor->displaySelectedChannel(selectChannel);
    else if (m_type == ScheduleEditor && m_scheduleEditor)
        m_scheduleEditor->displaySelectedChannel(selectChannel);
}
