#pragma once
// The content of the log page: log type and time range, "Search", the count
// of the rows found, the result table and the XML export of the shown rows.
// The page reads no database: its request goes out as a signal and the rows
// come back through setLogData.

#include "log/LogThreads.h"

#include <QList>
#include <QWidget>

#include <ctime>

class DeviceListView;
class LogListModel;
class QModelIndex;

namespace velui {
class MoreRightPixmapDelegate;
}

namespace Ui {
class LogSearchMainPage;
}

class LogSearchMainPage : public QWidget
{
    Q_OBJECT
public:
    explicit LogSearchMainPage(QWidget *parent = nullptr);
    ~LogSearchMainPage() override;

    // Shows the rows of a search (numbered from 001) and their count; after
    // setSearchFailed also a tip that the log could not be read completely.
    void setLogData(QList<LogToShow> logs);
    // The search now under way could not read the log: the rows it sends
    // are those read before the failure.
    void setSearchFailed();

    int logType() const { return m_logType; }
    LogListModel *model() const { return m_model; }
    DeviceListView *view() const;

signals:
    void signalSearchBtnClickedInMainPage(int _iLogType, time_t _tmStartDateTime, time_t _tmStopDateTime);
    void signalStopChase();

public slots:
    void onSendSearchSignal();
    void onSetTypeToAll();
    void onSetTypeToOperation();
    void onSetTypeToException();
    // Export to a file named in the "Backup Log" dialog (no control of the
    // page reaches it).
    void onExpertBtnClicked();
    // Tells how an export ended: a success tip for WriteSuccess, else an
    // error tip.
    void onSolveWritrError(LogWriteXMLThread::ErrorCode error);
    // A tick changed: the export button is enabled while a row is ticked.
    void onSolveCheckBoxChange(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    // The export button: the file is asked for in a save dialog.
    void onExpertLog();

private:
    void initUi();
    void initConnection();
    // Writes the shown rows to the file on the export thread, behind a busy
    // dialog that lives only as long as the export.
    void exportTo(QString fileName);

    Ui::LogSearchMainPage *m_ui;
    LogListModel *m_model = nullptr;
    velui::MoreRightPixmapDelegate *m_delegate = nullptr;
    int m_logType = 0;
    bool m_searchFailed = false;
};

