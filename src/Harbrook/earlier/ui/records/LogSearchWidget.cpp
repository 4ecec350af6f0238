/*
 * Puts the log search page into a tool frame and passes its traffic through unchanged: the request
 * goes up from signal to signal, the rows go down to the page.
 */
#include "LogSearchWidget.h"

#include "LogSearchMainPage.h"

#include <widgets/ConnectReport.h>

LogSearchWidget::LogSearchWidget(QWidget* parent)
    : ToolWidget(parent)
    , m_mainPage(new LogSearchMainPage(this))
{
    addMainWidget(m_mainPage);
    setTitle(tr("Log Retrieval"));
    HARBROOK_CHECK_CONNECT(connect(m_mainPage, SIGNAL(sigSearchBtnClickedInMainPage(int, time_t, time_t)), this,
                                   SIGNAL(sigSearchBtnClickedInWidget(int, time_t, time_t))));
}

void LogSearchWidget::onGetLogData(QList<LogToShow> logs)
{
    m_mainPage->showLogs(logs);
}
