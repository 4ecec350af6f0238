/*
 * Ties together the log page's search controls, result table and export. A search leaves as a
 * signal with type and time range, and setLogData() later fills the model and the count label. A
 * tick travels from the model's dataChanged to onSolveCheckBoxChange(), which switches the export
 * button. Both ways to export meet in exportTo(), which starts a writer thread, waits in a busy
 * dialog and learns the outcome through onSolveWritrError().
 */
#include "LogSearchMainPage.h"

#include "LogListModel.h"
#include "LogSearchFileExpertDialog.h"
#include "device/DeviceFeedback.h"
#include "device/DeviceListView.h"
#include "ui_LogSearchMainPage.h"

#include <framework/ToolApplicationHull.h>
#include <velui.h>
#include <widgets/ConnectReport.h>
#include <widgets/FileDialogFolder.h>

#include <QDateTime>
#include <QHeaderView>

LogSearchMainPage::LogSearchMainPage(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::LogSearchMainPage)
{
    m_ui->setupUi(this);
    // 0 selects all types, matching the radio button checked next; the type slots set 0, 1 or 2.
    m_logType = 0;
    m_ui->allTypeRadBtn->setChecked(true);
    m_model = new LogListModel(this);
    // The model must be set before initUi(), because the header has no sections to size or hide
    // without it.
    m_ui->logView->setModel(m_model);
    m_delegate = new velui::MoreRightPixmapDelegate(m_ui->logView);
    m_ui->logView->setItemDelegateForColumn(LogListModel::OperationColumn, m_delegate);
    m_ui->m_exportBtn->setEnabled(false);
    initUi();
    initConnection();
}

// Finds the writer threads through the parent that exportTo() gives them. Destroying a QThread
// that is still running ends the program.
LogSearchMainPage::~LogSearchMainPage()
{
    // An export still writing must end before its thread object goes.
    for (LogWriteXMLThread *thread : findChildren<LogWriteXMLThread *>())
        thread->wait();
    // This frees only the struct of pointers; the widgets themselves are children of the page.
    delete m_ui;
}

DeviceListView *LogSearchMainPage::view() const
{
    return m_ui->logView;
}

void LogSearchMainPage::initUi()
{
    m_ui->m_exportBtn->setData(tr("Export File"), DeviceFeedback::icon("ic_export.png"), QString(), QString());
    m_ui->m_exportBtn->setDisabledStyle(QString(), DeviceFeedback::icon("ic_export_dis.png"));

    m_ui->logView->setAlternativeParams(35, QColor(QStringLiteral("#F7F7F7")), QColor(QStringLiteral("#FEFEFE")));
    m_ui->logView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = m_ui->logView->header();
    header->setStretchLastSection(true);
    const int widths[LogListModel::ColumnCount] = {48, 64, 185, 140, 290, 265};
    for (int column = 0; column < LogListModel::ColumnCount; ++column)
        header->resizeSection(column, widths[column]);
    // With this column hidden the contents column is the last visible one and takes the stretch,
    // so it grows beyond 290 once the view is wider than 48 + 64 + 185 + 140 + 290 = 727.
    m_ui->logView->setColumnHidden(LogListModel::OperationColumn, true);

    if (vel::ToolApplicationHull::instance()->language() == vel::ToolApplicationHull::English)
        m_ui->typeRadioLayout->setSpacing(8);
}

void LogSearchMainPage::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->searchBtn, SIGNAL(clicked()), this, SLOT(onSendSearchSignal())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->allTypeRadBtn, SIGNAL(clicked()), this, SLOT(onSetTypeToAll())));
    HARBROOK_CHECK_CONNECT(
        connect(m_ui->operationTypeRadBtn, SIGNAL(clicked()), this, SLOT(onSetTypeToOperation())));
    HARBROOK_CHECK_CONNECT(
        connect(m_ui->exceptionTypeRadBtn, SIGNAL(clicked()), this, SLOT(onSetTypeToException())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_exportBtn, SIGNAL(clicked()), this, SLOT(onExpertLog())));
    HARBROOK_CHECK_CONNECT(connect(m_model, SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)), this,
                                   SLOT(onSolveCheckBoxChange(QModelIndex, QModelIndex))));
}

void LogSearchMainPage::setLogData(QList<LogToShow> logs)
{
    m_model->setLogs(logs);
    m_ui->m_logSearchNumLabel->setText(QString::number(logs.size()));
    // The mark is set before the rows arrive and used up here, so the tip appears once and the
    // next search starts without it. The rows are already in the table by then.
    if (m_searchFailed) {
        m_searchFailed = false;
        DeviceFeedback::showTip("error.png", tr("The log could not be read completely."), this);
    }
}

void LogSearchMainPage::setSearchFailed()
{
    m_searchFailed = true;
}

void LogSearchMainPage::onSendSearchSignal()
{
    QDateTime start;
    QDateTime end;
    m_ui->m_dateEdit->getDateTimeRange(start, end);
    // toTime_t() gives whole seconds since 1970 in UTC as an unsigned 32-bit number, widened here
    // to time_t.
    emit signalSearchBtnClickedInMainPage(m_logType, static_cast<time_t>(start.toTime_t()),
                                          static_cast<time_t>(end.toTime_t()));
}

void LogSearchMainPage::onSetTypeToAll()
{
    m_logType = 0;
}

void LogSearchMainPage::onSetTypeToOperation()
{
    m_logType = 1;
}

void LogSearchMainPage::onSetTypeToException()
{
    m_logType = 2;
}

void LogSearchMainPage::onSolveCheckBoxChange(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // The change covers a block of columns and matters only if column 0 lies in it: columns 0 to 5
    // pass, 2 to 4 do not.
    if (topLeft.column() > LogListModel::CheckColumn || bottomRight.column() < LogListModel::CheckColumn)
        return;
    m_ui->m_exportBtn->setEnabled(m_model->checkedCount() > 0);
}

void LogSearchMainPage::onExpertLog()
{
    const QString fileName = velui::FileDialog::getSaveFileName(this, tr("Expert To File"), FileDialogFolder::start(),
                                                                QStringLiteral("*.xml"));
    // An empty name means that the save dialog was cancelled.
    if (fileName.isEmpty())
        return;
    FileDialogFolder::rememberFile(fileName);
    exportTo(fileName);
}

void LogSearchMainPage::onExpertBtnClicked()
{
    FileExpertDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString fileName = dialog.filePath();
    if (fileName.isEmpty())
        return;
    exportTo(fileName);
}

void LogSearchMainPage::exportTo(QString fileName)
{
    // The comparison is case-sensitive: "log" becomes "log.xml", and "log.XML" becomes
    // "log.XML.xml".
    if (!fileName.endsWith(QStringLiteral(".xml")))
        fileName += QStringLiteral(".xml");

    velui::ChaseDialog busy(this, DeviceFeedback::icon("waiting.gif"), QString(), false, tr("Searching..."));
    // The page is the parent so that its destructor can find a running thread; otherwise the
    // thread object goes through deleteLater() once finished() is sent.
    auto *thread = new LogWriteXMLThread(this);
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalStopChase()), &busy, SLOT(OnImmediatelyStopChase())));
    HARBROOK_CHECK_CONNECT(connect(thread, SIGNAL(signalWriteFinish()), &busy, SLOT(OnImmediatelyStopChase())));
    // Whatever the run reported, the dialog ends with the thread.
    HARBROOK_CHECK_CONNECT(connect(thread, SIGNAL(finished()), &busy, SLOT(OnImmediatelyStopChase())));
    // A signal sent from the writer thread reaches the page as a queued call, and Qt can queue an
    // argument only if its type is registered under the name used in the signature.
    qRegisterMetaType<LogWriteXMLThread::ErrorCode>("LogWriteXMLThread::ErrorCode");
    HARBROOK_CHECK_CONNECT(connect(thread, SIGNAL(signalErrorCode(LogWriteXMLThread::ErrorCode)), this,
                                   SLOT(onSolveWritrError(LogWriteXMLThread::ErrorCode))));
    HARBROOK_CHECK_CONNECT(connect(thread, SIGNAL(finished()), thread, SLOT(deleteLater())));

    // The rows are copied here, on this thread; the export thread writes the
    // copy and never reads the model.
    thread->setExportParam(fileName, m_logType, m_model);
    // All connections stand before the start, so even a very short run cannot end unnoticed: its
    // queued signals wait until the event loop of busy.exec() delivers them.
    thread->start(QThread::InheritPriority);
    busy.exec();
}

void LogSearchMainPage::onSolveWritrError(LogWriteXMLThread::ErrorCode error)
{
    // Every code other than WriteSuccess is shown as the same failure.
    if (error == LogWriteXMLThread::WriteSuccess)
        DeviceFeedback::showTip("success.png", tr("Export successful."), this);
    else
        DeviceFeedback::showTip("error.png", tr("Export failed."), this);
}
