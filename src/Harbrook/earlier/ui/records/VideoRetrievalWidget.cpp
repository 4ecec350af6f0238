/*
 * Puts a record search page, created as its child, into a titled frame.
 */
#include "VideoRetrievalWidget.h"

#include "VideoRetrievalMainPage.h"

VideoRetrievalWidget::VideoRetrievalWidget(QWidget* parent)
    : ToolWidget(parent)
    , m_mainPage(new VideoRetrievalMainPage(this))
{
    setTitle(tr("Record Search"));
    addMainWidget(m_mainPage);
}
