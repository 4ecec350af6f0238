/*
 * Passes each call on to a channel picker that channelWidget creates on demand, so the setters may
 * come in any order before initAllState.
 */
#include "device/AddPlanChannel.h"

#include "device/AddChannelWidget.h"

AddPlanChannel::AddPlanChannel(QWidget* parent)
    : BaseRightPushWidget(parent)
{
    setTitle(tr("Add Channel"));
}

AddChannelWidget* AddPlanChannel::channelWidget()
{
    if (!m_widget) {
        m_widget = new AddChannelWidget(this);
        addMainWidget(m_widget);
    }
    return m_widget;
}

void AddPlanChannel::setGroups(const GROUP_INFO* groups)
{
    channelWidget()->setGroups(groups);
}

void AddPlanChannel::setManualPlans(const MANUAL_PLAN_INFO* plans)
{
    channelWidget()->setManualPlans(plans);
}

void AddPlanChannel::setCurrentPlanIndex(int index)
{
    channelWidget()->setCurrentPlanIndex(index);
}

void AddPlanChannel::setPlanType(int type)
{
    channelWidget()->setPlanType(type);
}

void AddPlanChannel::initAllState()
{
    channelWidget()->initAllState();
}

void AddPlanChannel::collectSelectedChannels()
{
    channelWidget()->collectSelectedChannels();
}

QVector<SELECTED_CHANNEL>& AddPlanChannel::selectedChannels()
{
    // The reference is to the picker's own list, which a later collectSelectedChannels works on
    // again.
    return channelWidget()->selectedChannels();
}

void AddPlanChannel::stopLoading()
{
    // Tests the pointer instead of calling channelWidget, so closing an unused panel does not
    // build the picker.
    if (m_widget) {
        m_widget->stopLoading();
    }
}
