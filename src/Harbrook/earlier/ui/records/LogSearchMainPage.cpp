/*
 * Gathers a log type and a time range, sends them out as one signal, and shows whatever rows are
 * handed to showLogs. The radio buttons start no search: each stores its number in m_logType,
 * which the next click on Search reads together with the date fields. Request and result are not
 * tied to each other here, so the table shows the rows passed last.
 */
#include "LogSearchMainPage.h"

#include "LogListModel.h"
#include "device/DeviceListView.h"
#include "ui_LogSearchMainPage.h"

#include <velui_controls.h>
#include <widgets/ConnectReport.h>

#include <QBoxLayout>
#include <QDateTime>
#include <QHeaderView>

LogSearchMainPage::LogSearchMainPage(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::LogSearchMainPage)
{
    m_ui->setupUi(this);
    m_model = new LogListModel(this);

    m_ui->m_exportBtn->setData(tr("Export File"), QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/ic_export.png"),
                               QString(), QString());
    // The left column is too narrow for the two date-times side by side.
    if (auto* range = qobject_cast<QBoxLayout*>(m_ui->m_dateEdit->layout())) {
        // Stacked fields need more height than side by side, so the height cap is lifted; the
        // Fixed policy then keeps the widget at its size hint instead of letting it take spare
        // room. With another kind of layout nothing is changed.
        range->setDirection(QBoxLayout::TopToBottom);
        m_ui->m_dateEdit->setMaximumHeight(QWIDGETSIZE_MAX);
        m_ui->m_dateEdit->setSizePolicy(m_ui->m_dateEdit->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    }
    // Set before the widths, because a column has to exist before it can be sized.
    m_ui->logView->setModel(m_model);
    m_ui->logView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sized by ColumnCount: a column added there without a width here would get 0.
    const int widths[LogListModel::ColumnCount] = {48, 64, 185, 140, 290, 265};
    for (int column = 0; column < LogListModel::ColumnCount; ++column)
        m_ui->logView->setColumnWidth(column, widths[column]);

    initConnection();
}

LogSearchMainPage::~LogSearchMainPage()
{
    delete m_ui;
}

DeviceListView* LogSearchMainPage::view() const
{
    return m_ui->logView;
}

void LogSearchMainPage::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->searchBtn, SIGNAL(clicked()), this, SLOT(slotOnSendSearchSignal())));
    // clicked is not emitted by setChecked, so checking a radio button from code would leave
    // m_logType as it is.
    HARBROOK_CHECK_CONNECT(connect(m_ui->allTypeRadBtn, SIGNAL(clicked()), this, SLOT(slotSetTypeToAll())));
    HARBROOK_CHECK_CONNECT(
        connect(m_ui->operationTypeRadBtn, SIGNAL(clicked()), this, SLOT(slotSetTypeToOperation())));
    HARBROOK_CHECK_CONNECT(
        connect(m_ui->exceptionTypeRadBtn, SIGNAL(clicked()), this, SLOT(slotSetTypeToException())));
}

void LogSearchMainPage::showLogs(QList<LogToShow> logs)
{
    m_model->setLogs(logs);
    // Counts the rows passed in; an empty search shows 0.
    m_ui->m_logSearchNumLabel->setText(QString::number(logs.size()));
}

void LogSearchMainPage::slotOnSendSearchSignal()
{
    QDateTime start;
    QDateTime stop;
    m_ui->m_dateEdit->getDateTimeRange(start, stop);
    // Both ends go out as whole seconds since 1970 in UTC, the unit the search condition uses.
    emit sigSearchBtnClickedInMainPage(m_logType, static_cast<time_t>(start.toTime_t()),
                                       static_cast<time_t>(stop.toTime_t()));
}

// The numbers in these three slots are the ones LogSearchToShowThread::setSearchCondition takes,
// so they cannot be renumbered here alone.
void LogSearchMainPage::slotSetTypeToAll()
{
    m_logType = 0;
}

void LogSearchMainPage::slotSetTypeToOperation()
{
    m_logType = 1;
}

void LogSearchMainPage::slotSetTypeToException()
{
    m_logType = 2;
}
