#pragma once
// The last step of the first-run guide: the manual-backup editor, the
// schedule editor and the completion view in one stack, one of them shown.
// "OK" saves the shown editor (without the reboot question, since the
// editors are in guide mode); after a successful save the guide shows
// "Configuration complete." and ends 2000 ms later.

#include "device/SelectedChannel.h"
#include "records/group_changed.h"
#include "records/records.h"

#include <QVector>
#include <QWidget>

#include <vector>

class ImmediateBackupMainPage;
class PlanBackupMainPage;
class QTimer;

namespace Ui {
class GuideFinishWidget;
}

class GuideFinishWidget : public QWidget
{
    Q_OBJECT
public:
    // What the stack shows.
    enum Type { ManualEditor = 0, ScheduleEditor = 1, Completion = 2 };

    explicit GuideFinishWidget(QWidget *parent = nullptr);
    ~GuideFinishWidget() override;

    // Shows the editor or the completion view; the completion view starts
    // the timer that ends the guide.
    void displayPlanType(int type);
    // Saves the shown editor; true also when nothing needed saving and for
    // the completion view.
    bool save();

    int planType() const { return m_type; }
    GROUP_INFO *groups() const;
    MANUAL_PLAN_INFO *manualPlans() const;
    int currentPlanIndex() const;
    void displayPlanChannel(int planIndex);

    ImmediateBackupMainPage *manualEditor() const { return m_manualEditor; }
    PlanBackupMainPage *scheduleEditor() const { return m_scheduleEditor; }
    // Null until the completion view was first shown.
    QTimer *completionTimer() const { return m_timer; }

    static constexpr int kCompletionDelayMs = 2000;

signals:
    void signalExitGuide();
    void signalAddChannel();
    void signalPlanChanged(std::vector<GROUP_CHANGED> &changed);
    void signalShowDetails();

public slots:
    void onSelectedChannelGuide(QVector<SELECTED_CHANNEL> &selectChannel);
    // The guide ends by another way: the completion view no longer ends it.
    void stopCompletion();

private:
    void initPages();
    void initConnection();

    Ui::GuideFinishWidget *ui;
    ImmediateBackupMainPage *m_manualEditor = nullptr;
    PlanBackupMainPage *m_scheduleEditor = nullptr;
    int m_type = ManualEditor;
    QTimer *m_timer = nullptr;
};
