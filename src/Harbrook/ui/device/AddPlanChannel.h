#pragma once
// The "Add Channel" slide-in panel: the channel picker that the plan pages and
// the first-run guide open to choose a plan's channels.
//
// The main window hands it the page's working plans, the current plan index
// and the plan type, calls initAllState and slides it in. On OK it calls
// collectSelectedChannels and reads selectedChannels; on OK and on close it
// calls stopLoading.
//
// The content is made on first use (the main window's first opening), so a
// program that never opens the picker builds none of it.

#include <widgets/BaseRightPushWidget.h>

#include "device/SelectedChannel.h"
#include "records/records.h"

class AddChannelWidget;

class AddPlanChannel : public BaseRightPushWidget {
    Q_OBJECT
public:
    explicit AddPlanChannel(QWidget* parent = nullptr);

    // Copy the caller's 32 records; a null pointer keeps the previous copy.
    void setGroups(const GROUP_INFO* groups);
    void setManualPlans(const MANUAL_PLAN_INFO* plans);
    // The plan being edited, -1 none.
    void setCurrentPlanIndex(int index);
    // 1 scheduled plans, 0 manual plans; another value applies no plan rule.
    void setPlanType(int type);
    // Rebuilds the device tree and the channel pages for the plans handed in.
    void initAllState();
    void collectSelectedChannels();
    QVector<SELECTED_CHANNEL>& selectedChannels();
    // Stops taking thumbnails and waits for the picture thread.
    void stopLoading();

    // The content, made now when it was not yet.
    AddChannelWidget* channelWidget();
    bool hasContent() const { return m_widget != nullptr; }

private:
    AddChannelWidget* m_widget = nullptr;
};
