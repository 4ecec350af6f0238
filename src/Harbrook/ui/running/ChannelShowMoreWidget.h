#pragma once
// The slide-in panel "Channel Infomation": the channel list of one plan
// (ChannelShowMoreInfo) in the frame of the right-hand panels.

#include <widgets/BaseRightPushWidget.h>

#include "records/records.h"

class ChannelShowMoreInfo;

class ChannelShowMoreWidget : public BaseRightPushWidget {
    Q_OBJECT
public:
    explicit ChannelShowMoreWidget(QWidget* parent = nullptr);

    void setPlanData(GROUP_INFO* plans);
    void setManualPlanData(MANUAL_PLAN_INFO* plans);
    void setCurrentPlan(int slot);
    int getCurrentPlan() const;
    void showChannels(int kind);
    void applyChanges();
    void stopLoading();

    ChannelShowMoreInfo* info() const { return m_info; }

private:
    ChannelShowMoreInfo* m_info;
};
