#pragma once
// The earlier "Plan Backup" page: the page frame around PlanBackupMainPage.
// OK saves and hides the page when the save succeeds; Cancel is not used.
// The main window slides the channel picker and the channel details panel in
// for it (signalAddChannel, signalShowMore), hands the picker's choice back
// through signalSelectedChannel and reaches the page's working copy through
// groups and currentPlanIndex.

#include "device/SelectedChannel.h"
#include "frame/ToolWidget.h"
#include "records/records.h"

#include <QVector>

class PlanBackupMainPage;

class PlanBackupWidget : public ToolWidget {
    Q_OBJECT
public:
    explicit PlanBackupWidget(QWidget* parent = nullptr);

    // Rebuilds the channel rows of a plan.
    void displayPlanChannel(int planIndex);
    int currentPlanIndex() const;
    // The page's working copy of the 32 plans.
    GROUP_INFO* groups();

    PlanBackupMainPage* mainPage() const { return m_mainPage; }

signals:
    void signalAddChannel();
    void signalShowMore();
    void signalSelectedChannel(QVector<SELECTED_CHANNEL> channels);

public slots:
    void onBtnClickedOk();

private:
    void initConnect();

    PlanBackupMainPage* m_mainPage;
};
