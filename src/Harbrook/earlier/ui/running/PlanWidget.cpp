/*
 * Runs backup tasks for plans and mirrors their reports as cards. Current and past windows are
 * kept apart, each with its own task map and a scheduler made on first start. startTask creates,
 * connects and starts a task; its signals then add the card, name the channel and update progress,
 * and reports without a card are dropped. stopTask pauses the task and takes it from its map, but
 * the object stays in m_tasks until the destructor. A counted busy dialog is handled separately.
 */
#include "running/PlanWidget.h"

#include "ui_PlanWidget.h"

#include "ThreadManager.h"
#include "backup/BackupTaskExecute.h"
#include "datacenter/DataCenter.h"
#include "running/PlanDetailWidget.h"
#include "running/PlanView.h"

#include <velui_controls.h>
#include <velui_dialogs.h>
#include <widgets/ConnectReport.h>

namespace {

const char kIconFolder[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/";
// Tasks a scheduler runs at once.
constexpr int kTasksAtOnce = 2;

QString icon(const char* name)
{
    return QLatin1String(kIconFolder) + QLatin1String(name);
}

} // namespace

PlanWidget::PlanWidget(QWidget* parent)
    : velui::Widget(parent)
    , m_ui(new Ui::PlanWidget)
{
    m_ui->setupUi(this);
    initUi();
    initConnection();
}

PlanWidget::~PlanWidget()
{
    // Deleting a scheduler stops its running tasks and waits for them.
    delete m_currentScheduler;
    delete m_pastScheduler;
    // Comes after both schedulers, since a task still running must not be freed. Stopped tasks are
    // freed here too, as m_tasks keeps each one created.
    qDeleteAll(m_tasks);
    delete m_ui;
}

void PlanWidget::initUi()
{
    m_planView = new PlanView;
    m_detailWidget = new PlanDetailWidget(this);
    m_detailWidget->hide();
    m_ui->m_mainLoyout->addWidget(m_planView);

    m_ui->m_detailsBtn->setData(tr("Details"), icon("ic_bakcupdetails.png"), QString(), QString());
    m_ui->m_pauseBtn->setData(tr("Pause"), icon("ic_stop_3.png"), QString(), QString());
    m_ui->m_continueBtn->setData(tr("Continue"), icon("ic_play_1.png"), QString(), QString());
}

void PlanWidget::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_detailsBtn, SIGNAL(clicked()), this, SLOT(onDetails())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_pauseBtn, SIGNAL(clicked()), this, SLOT(onPause())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_continueBtn, SIGNAL(clicked()), this, SLOT(onStart())));
}

void PlanWidget::startBackup()
{
}

void PlanWidget::onPause()
{
}

void PlanWidget::onContinue()
{
}

void PlanWidget::onStart()
{
    PLAN_ITEM_INFO info;
    info.name = QStringLiteral("Plan B");
    info.startTime = QStringLiteral("2018-03-15 14:00:00");
    info.endTime = QStringLiteral("2018-03-15 16:00:00");
    // Plan number -1 and flag 0 are the defaults, so a repeated click names the same key, is
    // refused and leaves the count unchanged.
    m_planView->addPlan(info);
    m_ui->m_numberLabel->setText(QString::number(m_planView->planCount()));
}

void PlanWidget::onDetails()
{
    m_detailWidget->move(m_ui->m_detailsBtn->pos() + QPoint(0, 36));
    m_detailWidget->show();
}

void PlanWidget::startTask(int plan, int isPast)
{
    QMap<int, BaseTask*>& tasks = isPast ? m_pastTasks : m_currentTasks;
    // A reference to the member pointer, so the scheduler created below is kept for later calls.
    ThreadManager*& scheduler = isPast ? m_pastScheduler : m_currentScheduler;
    // A second task for the same plan and window is refused until stopTask has taken the first
    // out.
    if (tasks.contains(plan))
        return;
    if (!scheduler) {
        scheduler = new ThreadManager;
        scheduler->init(kTasksAtOnce);
    }
    // The task works on the list of the plan it is started for.
    auto* task = new BackupTaskExecute(plan, isPast, 0);
    m_tasks.append(task);
    // Connected before the start so that the first report is not lost; one emitted from a worker
    // thread is queued to this widget's thread.
    connect(task, SIGNAL(signalStartGroupDownLoad(int, int, int)), this, SLOT(onAddPlan(int, int, int)));
    connect(task, SIGNAL(signalStartChannelDownLoad(int, int, int, int)), this,
            SLOT(onSetTaskChannelInfo(int, int, int, int)));
    connect(task, SIGNAL(signalBackupProgress(int, int, int, int, int, int)), this,
            SLOT(onUpdateTaskInfo(int, int, int, int, int, int)));
    scheduler->addTask(task);
    scheduler->start(task);
    tasks.insert(plan, task);
}

void PlanWidget::stopTask(int plan, int isPast)
{
    QMap<int, BaseTask*>& tasks = isPast ? m_pastTasks : m_currentTasks;
    ThreadManager* scheduler = isPast ? m_pastScheduler : m_currentScheduler;
    // take returns null for an unknown plan. A non-null task implies that startTask made the
    // scheduler, so the pointer needs no check.
    if (BaseTask* task = tasks.take(plan))
        scheduler->pause(task);
    // The page changes once both maps are empty, so a past task still in its map keeps the shown
    // page.
    if (m_currentTasks.isEmpty() && m_pastTasks.isEmpty())
        m_ui->stackedWidget->setCurrentWidget(m_ui->m_noPlanPage);
}

void PlanWidget::onStartPlanTask(int iGroupID)
{
    // Returns before the page switch below, which startTask's own check would not prevent.
    if (m_currentTasks.contains(iGroupID))
        return;
    startTask(iGroupID, 0);
    m_ui->stackedWidget->setCurrentWidget(m_ui->m_planPage);
}

void PlanWidget::onStartPastPlanTask(int iGroupID)
{
    startTask(iGroupID, 1);
}

void PlanWidget::onStopPlanTask(int iGroupID)
{
    stopTask(iGroupID, 0);
}

void PlanWidget::onStopPastPlanTask(int iGroupID)
{
    stopTask(iGroupID, 1);
}

void PlanWidget::onAddPlan(int iGroudID, int flag, int size)
{
    Q_UNUSED(size);
    PLAN_ITEM_INFO info;
    info.name = QStringLiteral("Plan A");
    info.planId = iGroudID;
    info.backupType = m_backupType;
    // Any nonzero flag becomes 1, so that a later lookup with 1 finds the card.
    info.flag = flag != 0 ? 1 : 0;
    m_planView->addPlan(info);
}

void PlanWidget::onSetTaskChannelInfo(int iGroupID, int flag, int channelID, int channelTotalSize)
{
    const QString name = g_dataCenter->channelNameOfSlot(iGroupID, m_backupType, channelID);
    m_planView->setChannelInfo(iGroupID, flag, name, channelTotalSize);
}

void PlanWidget::onUpdateTaskInfo(int iGroupID, int flag, int totalBackupSize, int totalPercent,
                                  int channelBackupSize, int channelPercent)
{
    m_planView->updateTaskInfo(iGroupID, flag, totalBackupSize, totalPercent, channelBackupSize, channelPercent);
}

void PlanWidget::onStartChase()
{
    // The count rises before the modal run: two starts and one stop leave it at 1 with the dialog
    // open, and the second stop closes it.
    const int before = m_busyCount++;
    if (before != 0 || m_busyDialog)
        return;
    m_busyDialog = new velui::ChaseDialog(this, icon("waiting.gif"), tr("Search..."), false);
    // Blocks here until the dialog ends, while its event loop still delivers onStopChase.
    m_busyDialog->exec();
}

void PlanWidget::onStopChase()
{
    if (--m_busyCount != 0 || !m_busyDialog)
        return;
    // The dialog's modal run in onStartChase may still be on the stack: it
    // ends first, then the dialog goes.
    m_busyDialog->OnImmediatelyStopChase();
    m_busyDialog->deleteLater();
    m_busyDialog = nullptr;
}
