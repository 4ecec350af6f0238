#pragma once
// The content of the earlier "Log Retrieval" page: the log type ("All",
// "Operation", "Exception"), the time range, "Search", and the result table.
// The page reads no database: its request goes out as a signal, and the rows
// come back through showLogs, which shows them in place of those of the
// search before; the count shows how many rows the search found. "Export
// File" does nothing.

#include "log/OperationLog.h"

#include <QList>
#include <QWidget>

#include <ctime>

class DeviceListView;
class LogListModel;

namespace Ui {
class LogSearchMainPage;
}

class LogSearchMainPage : public QWidget {
    Q_OBJECT
public:
    explicit LogSearchMainPage(QWidget* parent = nullptr);
    ~LogSearchMainPage() override;

    // Shows the rows of a search, in order and numbered from 001, and their
    // count.
    void showLogs(QList<LogToShow> logs);

    int logType() const { return m_logType; }
    LogListModel* model() const { return m_model; }
    DeviceListView* view() const;

signals:
    void sigSearchBtnClickedInMainPage(int _iLogType, time_t _tmStartDateTime, time_t _tmStopDateTime);

public slots:
    // Sends the type and the range as they are: nothing is checked.
    void slotOnSendSearchSignal();
    void slotSetTypeToAll();
    void slotSetTypeToOperation();
    void slotSetTypeToException();

private:
    void initConnection();

    Ui::LogSearchMainPage* m_ui;
    LogListModel* m_model = nullptr;
    int m_logType = 0;
};
