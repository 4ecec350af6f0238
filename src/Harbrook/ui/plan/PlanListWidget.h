#pragma once
// The left column of both plan pages: one row per plan with its name, an
// "Add Plan" button under the rows, and the two naming popups. The list owns
// no plan data: each row knows only the name shown and the plan slot, and the
// list tells its page through signals what the user did; the page keeps the
// plans, answers the name check and rebuilds the rows.
//
// A page that makes a row current itself (selectFirst, selectLast,
// setCurrentRow) while it reloads, adds or removes detaches signalSelectPlan
// from its own onSelectPlan around the call.

#include <QPair>
#include <QString>
#include <QVector>
#include <QWidget>

namespace Ui {
class PlanListWidget;
}

class PlanItemWidget;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class SetPlanNameWidget;

class PlanListWidget : public QWidget {
    Q_OBJECT
public:
    static const int kMaxPlans = 32;

    explicit PlanListWidget(QWidget* parent = nullptr);
    ~PlanListWidget() override;

    // Appends a row; the current row stays.
    void addPlanlist(const QString& name, int planId);
    // Removes every row and shows the empty state.
    void clearPlans();
    // Whether the rows show exactly these plans (slot and name), in this
    // order.
    bool showsPlans(const QVector<QPair<int, QString>>& plans) const;
    int count() const;
    int planIdAt(int row) const;
    // Row 0 <= row < count becomes current; anything else does nothing.
    void setCurrentRow(int row);
    // Row 0 becomes current; without rows the empty state shows.
    void selectFirst();
    void selectLast();
    // Row -1 is the current row; other rows outside the list are ignored.
    void setNoChannelTip(int row, bool visible);
    bool isCurrentNoChannel() const;

    int currentRow() const;
    PlanItemWidget* rowWidget(int row) const;
    QListWidget* listWidget() const;
    QPushButton* addButton() const;
    SetPlanNameWidget* addPopup() const { return m_addPopup; }
    SetPlanNameWidget* renamePopup() const { return m_renamePopup; }

signals:
    void signalNoPlan();
    void signalSelectPlan(int planId);
    void signalNewPlanName(QString name, int planId);
    void signalAddNewPlan(QString name);
    void signalPlanNameRepeat();
    void signalPlanNameValid();
    void signalModifyPlanName(int planID, QString name);
    void signalDelPlan(int planId);
    void signalPlanNumChanged(int num);

public slots:
    void onAddPlan();
    void onEditPlanName(int planID);
    void onRemovePlan(int planID);
    void onSelectionChanged();
    void onAddNewPlanOK();
    void onModifyNewPlanName();
    void onCurrentItemChanged(QListWidgetItem* curItem, QListWidgetItem* previousItem);

private:
    void initConnection();
    // The page's answers to the name check reach only the given popup.
    void routeNameAnswers(SetPlanNameWidget* popup);
    void limitAddButton();
    void enableAddButton();
    PlanItemWidget* currentRowWidget() const;

    Ui::PlanListWidget* m_ui;
    int m_editPlanId = 0;
    SetPlanNameWidget* m_addPopup;
    SetPlanNameWidget* m_renamePopup;
};
