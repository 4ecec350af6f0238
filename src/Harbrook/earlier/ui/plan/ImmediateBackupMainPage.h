#pragma once
// The earlier "Backup Now" page: a plan-name editor for the manual plans. It
// keeps a working copy of the data store's 32 manual plans, lists the named
// ones and lets the user add, rename, delete and select plans by name. The
// form for file type, file time, stream type and cameras is shown but
// neither filled from a plan nor read back, and nothing is written: the data
// store and the database never see a change made here.
//
// Name checks compare the stored (cut) forms of every slot, the renamed
// plan's own included.

#include "records/records.h"

#include <QWidget>

#include <memory>

class PlanListWidget;

namespace Ui {
class ImmediateBackupMainPage;
}

class ImmediateBackupMainPage : public QWidget {
    Q_OBJECT
public:
    explicit ImmediateBackupMainPage(QWidget* parent = nullptr);
    ~ImmediateBackupMainPage() override;

    PlanListWidget* planList() const { return m_planList; }
    const MANUAL_PLAN_INFO* plans() const { return m_plans.get(); }
    int currentPlan() const { return m_currentPlan; }

signals:
    void signalPlanNameRepeat();
    void signalPlanNameValid();

private slots:
    void onNoPlan();
    void onSelectPlan(int id);
    void onCheckPlanName(QString name);
    void onAddNewPlan(QString name);
    void onModifyPlanName(int planID, QString name);
    void onDelPlan(int planID);

private:
    void initLabels();
    void initConnection();

    std::unique_ptr<MANUAL_PLAN_INFO[]> m_plans;
    Ui::ImmediateBackupMainPage* ui;
    PlanListWidget* m_planList = nullptr;
    int m_currentPlan = -1;
};
