#pragma once
// PlanWidget: the home page of the earlier build, the running-backup page.
//
// It shows either its "no tasks" sheet or the sheet with the plan cards. Its
// task slots start one backup task per plan number on a scheduler (two tasks
// at once; one scheduler for today's windows, one for past windows, made on
// first use), pause it again, and feed the task's progress into the cards.
// Nothing in the earlier build connects or calls those slots, so the page
// stays on its "no tasks" sheet, and startBackup starts nothing.
//
// The page owns the schedulers and tasks it makes: they live until the page
// goes, which stops and waits for the tasks still running.

#include <velui_widget.h>

#include <QList>
#include <QMap>

class BaseTask;
class PlanDetailWidget;
class PlanView;
class ThreadManager;

namespace velui {
class ChaseDialog;
}

namespace Ui {
class PlanWidget;
}

class PlanWidget : public velui::Widget {
    Q_OBJECT
public:
    explicit PlanWidget(QWidget* parent = nullptr);
    ~PlanWidget() override;

    // Starts nothing.
    void startBackup();

    PlanView* planView() const { return m_planView; }
    PlanDetailWidget* detailWidget() const { return m_detailWidget; }
    // The task recorded for a plan number (today's or the past window); null
    // when there is none.
    BaseTask* currentTask(int plan) const { return m_currentTasks.value(plan); }
    BaseTask* pastTask(int plan) const { return m_pastTasks.value(plan); }

signals:
    void signalShowDetails();

public slots:
    void onPause();
    void onContinue();
    // Adds the sample card "Plan B" and shows the card count.
    void onStart();
    // Shows the details popup under the Details button.
    void onDetails();

private slots:
    // A task for the plan on the current scheduler, and the card sheet.
    void onStartPlanTask(int iGroupID);
    // A task for the plan's past window on the past scheduler.
    void onStartPastPlanTask(int iGroupID);
    // Pauses the plan's task and forgets it; the "no tasks" sheet once no
    // task is recorded.
    void onStopPlanTask(int iGroupID);
    void onStopPastPlanTask(int iGroupID);
    // A card "Plan A" for the plan and window.
    void onAddPlan(int iGroudID, int flag, int size);
    void onSetTaskChannelInfo(int iGroupID, int flag, int channelID, int channelTotalSize);
    void onUpdateTaskInfo(int iGroupID, int flag, int totalBackupSize, int totalPercent, int channelBackupSize,
                          int channelPercent);
    // The "Search..." busy dialog, counted: the first start opens it (and
    // runs it modally), the last matching stop closes it.
    void onStartChase();
    void onStopChase();

private:
    void initUi();
    void initConnection();
    void startTask(int plan, int isPast);
    void stopTask(int plan, int isPast);

    Ui::PlanWidget* m_ui;
    PlanView* m_planView = nullptr;
    PlanDetailWidget* m_detailWidget = nullptr;
    ThreadManager* m_currentScheduler = nullptr;
    ThreadManager* m_pastScheduler = nullptr;
    QMap<int, BaseTask*> m_currentTasks;
    QMap<int, BaseTask*> m_pastTasks;
    int m_backupType = 0;
    velui::ChaseDialog* m_busyDialog = nullptr;
    int m_busyCount = 0;
    // Every task made, freed after the schedulers.
    QList<BaseTask*> m_tasks;
};
