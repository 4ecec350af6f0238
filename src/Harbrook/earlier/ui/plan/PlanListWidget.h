#pragma once
// The earlier plan list at the left edge of both plan pages: plan names with
// their slots, an "Add Plan" button and an empty-list page. The list holds
// names and slots only; the owning page keeps the records.
//
// Exchange with the owner, all by signals:
// - "Add Plan" or a row's edit icon opens a name pop-up; the typed name goes
//   out as signalNewPlanName and the owner answers at once with its
//   signalPlanNameRepeat or signalPlanNameValid (connected to the list's
//   signals of those names), which reach the pop-up opened last only.
// - An accepted new name goes out as signalAddNewPlan; the owner creates the
//   record and calls addPlanlist. When the owner adds no row (it has no free
//   slot), the add pop-up stays open and says so. A new name that leaves 32
//   rows disables "Add Plan"; every removal enables it again.
// - An accepted rename changes the row and goes out as signalModifyPlanName.
// - A row's remove icon emits signalDelPlan (row still listed), removes the
//   row and, for the last one, shows the empty page and emits signalNoPlan.
// - A change of the current row emits signalSelectPlan with its slot.

#include <QString>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class SetPlanNameWidget;

namespace Ui {
class PlanListWidget;
}

class PlanListWidget : public QWidget {
    Q_OBJECT
public:
    explicit PlanListWidget(QWidget* parent = nullptr);
    ~PlanListWidget() override;

    // Appends a row (name, slot under Qt::UserRole) with its icons and shows
    // the list page. No limit is checked; the current row stays.
    void addPlanlist(const QString& name, int planSlot);
    int planCount() const;
    void selectLastPlan();
    // The first row, or the empty page (no signal) without rows.
    void selectFirstPlan();

    // The owner's side of the exchange, in this order: the list's requests
    // to the owner's slots onNoPlan(), onSelectPlan(int),
    // onCheckPlanName(QString), onAddNewPlan(QString),
    // onModifyPlanName(int, QString) and onDelPlan(int), then the owner's
    // signalPlanNameRepeat() and signalPlanNameValid() to the list's. Each
    // failure is reported naming function.
    void connectOwner(QObject* owner, const char* function);
    // selectLastPlan without the owner's onSelectPlan hearing of it.
    void selectLastPlanQuietly(QObject* owner, const char* function);

    QListWidget* listWidget() const;
    QPushButton* addPlanButton() const;
    SetPlanNameWidget* addNamePopup() const { return m_addNameWidget; }
    SetPlanNameWidget* renameNamePopup() const { return m_modifyNameWidget; }
    // 0 the empty page, 1 the list.
    int currentPage() const;

signals:
    void signalNoPlan();
    void signalSelectPlan(int planSlot);
    void signalNewPlanName(const QString& name);
    void signalAddNewPlan(const QString& name);
    void signalPlanNameRepeat();
    void signalPlanNameValid();
    void signalModifyPlanName(int planID, const QString& name);
    void signalDelPlan(int planSlot);

private slots:
    void onAddPlan();
    void onEditPlanName();
    void onRemovePlan();
    void onSelectionChanged();
    void onAddNewPlanOK();
    void onModifyNewPlanName();

private:
    void initConnection();
    // Routes the owner's answers to popup only.
    void routeAnswers(SetPlanNameWidget* popup, const char* function);

    Ui::PlanListWidget* ui;
    SetPlanNameWidget* m_addNameWidget = nullptr;
    SetPlanNameWidget* m_modifyNameWidget = nullptr;
    int m_planSlot = 0;
};
