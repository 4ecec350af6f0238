#pragma once
// The log page (tool-bar page 3, "Log Retrieval"): a page frame without OK
// and Cancel around the log search content. Its search request goes to the
// main window, which runs the log search thread (runSearch) and hands the
// rows back to onGetLogData.

#include "frame/ToolWidget.h"
#include "log/OperationLog.h"

#include <QList>

#include <ctime>

class LogSearchMainPage;
class LogSearchToShowThread;

class LogSearchWidget : public ToolWidget
{
    Q_OBJECT
public:
    explicit LogSearchWidget(QWidget *parent = nullptr);

    LogSearchMainPage *mainPage() const { return m_mainPage; }

    // The main window's part of a search: stores the condition in the search
    // thread, starts it and runs a modal busy dialog ("Searching...", parent
    // window) until the thread's signalSearchfinish. The dialog is destroyed
    // once it has closed. The thread's rows reach the page before the dialog
    // closes when its signalSendLogData is connected to onGetLogData (and
    // its signalSearchFailed to onSearchFailed).
    static void runSearch(QWidget *window, LogSearchToShowThread *thread, int type, time_t startTime,
                          time_t stopTime);

signals:
    void signalSearchBtnClickedInWidget(int logType, time_t startTime, time_t stopTime);

public slots:
    void onGetLogData(QList<LogToShow> log);
    // The search could not read the log; its rows follow.
    void onSearchFailed();

private:
    LogSearchMainPage *m_mainPage = nullptr;
};
