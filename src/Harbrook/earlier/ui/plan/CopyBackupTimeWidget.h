#pragma once
// The earlier "Copy Time" pop-up of the plan page: a small frameless window
// listing the page's other named plans as radio buttons (at most one chosen).
// OK copies the chosen plan's whole schedule (all eight rows) over the
// current plan's schedule in the page's working copy, emits
// signalDiapalySchedule and hides; without a choice it stays open. It hides
// when its window is deactivated, so a click elsewhere copies nothing.

#include "records/records.h"

#include <QVector>
#include <QWidget>

class QRadioButton;
class QVBoxLayout;

namespace Ui {
class CopyBackupTimeWidget;
}

class CopyBackupTimeWidget : public QWidget {
    Q_OBJECT
public:
    explicit CopyBackupTimeWidget(QWidget* parent = nullptr);
    ~CopyBackupTimeWidget() override;

    // Lists the named plans of plans (32 records, kept by address) other
    // than currentPlan, in slot order. A currentPlan below 0 only empties the
    // list; a null plans keeps the address held before.
    void setPlans(int currentPlan, GROUP_INFO* plans);

    bool eventFilter(QObject* watched, QEvent* event) override;

    const QVector<QRadioButton*>& planButtons() const { return m_buttons; }
    int currentPlan() const { return m_currentPlan; }

signals:
    void signalDiapalySchedule();

public slots:
    void onOkBtnClicked();

private:
    void initConnect();
    // The first slot whose name reads as text; -1 for none.
    int findPlan(const QString& text) const;

    Ui::CopyBackupTimeWidget* ui;
    GROUP_INFO* m_plans = nullptr;
    QVector<QRadioButton*> m_buttons;
    QVBoxLayout* m_buttonLayout = nullptr;
    int m_currentPlan = -1;
};
