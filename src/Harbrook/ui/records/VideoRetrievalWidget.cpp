/*
 * Wraps the record search page in a titled tool frame without a bottom bar, and passes tree
 * refreshes down to it and cover requests up.
 */
#include "VideoRetrievalWidget.h"

#include "records/VideoRetrievalMainPage.h"

#include <widgets/ConnectReport.h>

VideoRetrievalWidget::VideoRetrievalWidget(QWidget* parent)
    : ToolWidget(parent)
{
    setTitle(tr("Video Retrieval"));
    m_mainPage = new VideoRetrievalMainPage(this);
    addMainWidget(m_mainPage);
    hideBottomWidget();
    HARBROOK_CHECK_CONNECT(connect(m_mainPage, SIGNAL(signalCover(bool)), this, SIGNAL(signalCover(bool))));
}

void VideoRetrievalWidget::initChannelTree()
{
    m_mainPage->initChannelTree();
}
