#include "device/AddPlanChannel.h"

#include "device/AddChannelWidget.h"

AddPlanChannel::AddPlanChannel(QWidget* parent)
    : BaseRightPushWidget(parent)
{
    setTitle(tr("Add Channel"));
    m_widget = new AddChannelWidget(this);
    addMainWidget(m_widget);
}

void AddPlanChannel::setGroups(const GROUP_INFO* groups)
{
    m_widget->setGroups(groups);
}

void AddPlanChannel::setManualPlans(const MANUAL_PLAN_INFO* plans)
{
    m_widget->setManualPlans(plans);
}

void AddPlanChannel::setCurrentPlanIndex(int index)
{
    m_widget->setCurrentPlanIndex(index);
}

void AddPlanChannel::setPlanType(int type)
{
    m_widget->setPlanType(type);
}

void AddPlanChannel::initAllState()
{
    m_widget->initAllState();
}

void AddPlanChannel::collectSelectedChannels()
{
    m_widget->collectSelectedChannels();
}

QVector<SELECTED_CHANNEL>& AddPlanChannel::selectedChannels()
{
    return m_widget->selectedChannels();
}

void AddPlanChannel::stopLoading()
{
    m_widget->stopLoading();
}
