/*
 * Frames the log search content, passing its search request outward and the results inward
 * unchanged. runSearch() touches no page: it holds its caller in the busy dialog's event loop
 * while the thread works, and the rows travel by signals. onSearchFailed() has to arrive before
 * onGetLogData(), because the page looks at the failure mark when the rows come in.
 */
#include "LogSearchWidget.h"

#include "LogSearchMainPage.h"
#include "device/DeviceFeedback.h"
#include "log/LogThreads.h"

#include <velui_dialogs.h>
#include <widgets/ConnectReport.h>

LogSearchWidget::LogSearchWidget(QWidget *parent)
    : ToolWidget(parent)
{
    m_mainPage = new LogSearchMainPage(this);
    addMainWidget(m_mainPage);
    setTitle(tr("Log Retrieval"));
    hideBottomWidget();
    HARBROOK_CHECK_CONNECT(connect(m_mainPage, SIGNAL(signalSearchBtnClickedInMainPage(int, time_t, time_t)), this,
                                   SIGNAL(signalSearchBtnClickedInWidget(int, time_t, time_t))));
}

void LogSearchWidget::onGetLogData(QList<LogToShow> log)
{
    m_mainPage->setLogData(log);
}

void LogSearchWidget::onSearchFailed()
{
    m_mainPage->setSearchFailed();
}

void LogSearchWidget::runSearch(QWidget *window, LogSearchToShowThread *thread, int type, time_t startTime,
                                time_t stopTime)
{
    if (!thread)
        return;
    // A run that has just reported its end may still be returning.
    thread->wait();
    velui::ChaseDialog busy(window, DeviceFeedback::icon("waiting.gif"), QString(), false, tr("Searching..."));
    HARBROOK_CHECK_CONNECT(connect(thread, SIGNAL(signalSearchfinish()), &busy, SLOT(OnImmediatelyStopChase())));
    // Stored after the wait and before the start, so no run is under way while the condition
    // changes.
    thread->setSearchCondition(type, static_cast<int64_t>(startTime), static_cast<int64_t>(stopTime));
    thread->start(QThread::InheritPriority);
    busy.exec();
}
