#pragma once
// The earlier "Log Retrieval" page (tool-bar page 3): the log search content
// in a page frame. Its search request is relayed to the main window, which
// runs the log search thread and hands the rows back through onGetLogData.
// The frame's OK and Cancel stay visible and do nothing here.

#include "frame/ToolWidget.h"
#include "log/OperationLog.h"

#include <QList>

#include <ctime>

class LogSearchMainPage;
class QStandardItemModel;

class LogSearchWidget : public ToolWidget {
    Q_OBJECT
public:
    explicit LogSearchWidget(QWidget* parent = nullptr);

    // Appends the rows to the page's table.
    void onGetLogData(QList<LogToShow> logs);

    LogSearchMainPage* mainPage() const { return m_mainPage; }

signals:
    void sigSearchBtnClickedInWidget(int logType, time_t startTime, time_t stopTime);
    void sigSetModelSignal(QStandardItemModel& model);

private:
    LogSearchMainPage* m_mainPage;
};
