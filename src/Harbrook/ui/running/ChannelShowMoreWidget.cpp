/*
 * Puts the channel list into a titled slide-in frame and hands each call on to it unchanged. The
 * list holds all the state, so its order of calls applies here too: plan records and current plan
 * first, then showChannels, and applyChanges to keep edits.
 */
#include "running/ChannelShowMoreWidget.h"

#include "running/ChannelShowMoreInfo.h"

ChannelShowMoreWidget::ChannelShowMoreWidget(QWidget* parent)
    : BaseRightPushWidget(parent)
{
    setTitle(tr("Channel Infomation"));
    m_info = new ChannelShowMoreInfo(this);
    addMainWidget(m_info);
}

void ChannelShowMoreWidget::setPlanData(GROUP_INFO* plans)
{
    m_info->setPlanData(plans);
}

void ChannelShowMoreWidget::setManualPlanData(MANUAL_PLAN_INFO* plans)
{
    m_info->setManualPlanData(plans);
}

void ChannelShowMoreWidget::setCurrentPlan(int slot)
{
    m_info->setCurrentPlan(slot);
}

int ChannelShowMoreWidget::getCurrentPlan() const
{
    return m_info->getCurrentPlan();
}

void ChannelShowMoreWidget::showChannels(int kind)
{
    m_info->showChannels(kind);
}

void ChannelShowMoreWidget::applyChanges()
{
    m_info->applyChanges();
}

void ChannelShowMoreWidget::stopLoading()
{
    m_info->stopLoading();
}
