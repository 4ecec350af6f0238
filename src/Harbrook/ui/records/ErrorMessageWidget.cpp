/*
 * Feeds reported errors into an ErrorModel, shows them in the table through a filtering and
 * sorting proxy, and copies the newest into the strip's labels. A report enters at onError; the
 * model inserts the row and answers with two signals, which lead to onSignalSpread and
 * onSetNewError. The flag m_spread holds the open or folded state, and signals tell the owner
 * about changes because the panel does not move itself. The constructor must call initUi before
 * initConnection, which connects to the model created there.
 */
#include "ErrorMessageWidget.h"

#include "ErrorMessageWidgetTable.h"
#include "ui_ErrorMessageWidget.h"

#include <velui.h>
#include <widgets/ConnectReport.h>

#include <QHeaderView>
#include <QRegExp>
#include <QToolButton>

ErrorMessageWidget::ErrorMessageWidget(QWidget *parent)
    : velui::ShadowEffectWidget(parent, QColor(0, 0, 0, 25), QMargins(0, 4, 0, 0), 20.0, 2.0)
    , m_ui(new Ui::ErrorMessageWidget)
{
    m_ui->setupUi(this);
    initUi();
    initConnection();
}

ErrorMessageWidget::~ErrorMessageWidget()
{
    delete m_ui;
}

ErrorView *ErrorMessageWidget::view() const
{
    return m_ui->errorView;
}

bool ErrorMessageWidget::hasError() const
{
    return m_model->rowCount() > 0;
}

void ErrorMessageWidget::initUi()
{
    // The model and the proxy are children of this widget and are deleted with it, so the
    // destructor frees only m_ui.
    m_model = new ErrorModel(this);
    m_proxy = new ErrorFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_ui->errorView->setModel(m_proxy);
    m_delegate = new velui::TreeViewWithLeftPixmapDelegate(m_ui->errorView);
    m_ui->errorView->setItemDelegate(m_delegate);
    m_ui->errorView->setAlternativeParams(36, QColor(QStringLiteral("#F5F5F5")), QColor(QStringLiteral("#FFFFFF")));

    m_ui->errorView->setSortingEnabled(true);
    // The highest number comes first, which puts the newest error on top until the user sorts
    // otherwise.
    m_ui->errorView->sortByColumn(ErrorModel::IdColumn, Qt::DescendingOrder);
    m_ui->errorView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_ui->searchEdit->setObjectName(QStringLiteral("ErrorMessageWidget_searchEdit"));
    // Style rules can select by object name, so the style is reloaded after the name has been set.
    ShareTools::reloadStyle() << m_ui->searchEdit << m_ui->searchEdit->searchButton();

    QHeaderView *header = m_ui->errorView->header();
    // The fixed sections take 70 + 180 + 4 * 100 = 650 pixels; the last column, the details, gets
    // whatever width remains.
    header->setStretchLastSection(true);
    header->resizeSection(ErrorModel::IdColumn, 70);
    header->resizeSection(ErrorModel::TimeColumn, 180);
    for (int column = ErrorModel::WeekColumn; column <= ErrorModel::DeviceColumn; ++column)
        header->resizeSection(column, 100);

    m_ui->searchEdit->lineEdit()->setPlaceholderText(tr("Filter"));
    m_ui->clearBtn->setData(tr("Clear"), QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/ic_empty.png"),
                            QString(), QString());
    m_ui->m_ctrlBtn->setCheckable(true);
    m_ui->m_ctrlBtn->setChecked(false);
}

void ErrorMessageWidget::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->clearBtn, SIGNAL(clicked()), this, SLOT(onClearBtnClicked())));
    HARBROOK_CHECK_CONNECT(connect(m_model, SIGNAL(signalSpread()), this, SLOT(onSignalSpread())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->searchEdit, SIGNAL(textChanged(const QString &)), this,
                                   SLOT(onFilterTextChanged(QString))));
    HARBROOK_CHECK_CONNECT(
        connect(m_ui->errorView->header(), SIGNAL(sectionClicked(int)), this, SLOT(onSortTable(int))));
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_ctrlBtn, SIGNAL(toggled(bool)), this, SLOT(onPopErrorWidget(bool))));
    HARBROOK_CHECK_CONNECT(connect(m_model,
                                   SIGNAL(signalNewError(QString, QString, QString, QString, QString, QString,
                                                         QString, QString)),
                                   this,
                                   SLOT(onSetNewError(QString, QString, QString, QString, QString, QString,
                                                      QString, QString))));
}

void ErrorMessageWidget::onSpread()
{
    m_spread = !m_spread;
    // The flag is already switched here, so a directly connected slot reads the new state from
    // isSpread().
    emit signalSpreadChanged();
    hide();
}

void ErrorMessageWidget::onError(int iGroupID, int backupMode, int iFlag, int iDeviceID, QString qstrContent)
{
    // This has to be tested before addError, since afterwards the list would no longer be empty.
    if (m_model->rowCount() == 0)
        emit signalShowSimple();
    // The new row must not be hidden by a filter typed earlier.
    m_ui->searchEdit->setText(QString());
    m_model->addError(iGroupID, backupMode, iFlag, iDeviceID, qstrContent);
}

void ErrorMessageWidget::onClearBtnClicked()
{
    m_model->removeRows(0, m_model->rowCount());
    m_model->resetSerial();
    m_ui->searchEdit->setText(QString());
    // Removing rows makes the model send no signalNewError, so the strip is blanked by hand and
    // its count becomes "(0)".
    onSetNewError(QStringLiteral("0"), QString(), QString(), QString(), QString(), QString(), QString(), QString());
}

void ErrorMessageWidget::onSignalSpread()
{
    // The model sends signalSpread with each accepted error; the check lets only the change from
    // folded to spread go out.
    if (m_spread)
        return;
    m_spread = true;
    emit signalSpreadChanged();
}

void ErrorMessageWidget::onFilter(QString ipAndPort)
{
    if (ipAndPort.isEmpty())
        return;
    onSignalSpread();
    m_ui->searchEdit->setText(ipAndPort);
}

void ErrorMessageWidget::onFilterTextChanged(QString text)
{
    // As a fixed string, the dots of an address match only dots and typed special characters are
    // taken literally.
    const QRegExp expression(text.trimmed(), Qt::CaseInsensitive, QRegExp::FixedString);
    m_proxy->setFilterExp(expression);
    // Setting the proxy's own (empty) expression makes it filter again.
    m_proxy->setFilterRegExp(QRegExp());
    // The first match becomes current. If nothing matches, index(0, 0) is invalid and the view has
    // no current row.
    m_ui->errorView->setCurrentIndex(m_proxy->index(0, 0));
}

void ErrorMessageWidget::onSortTable(int index)
{
    m_proxy->setSortRole(index == ErrorModel::AddressColumn ? int(velui::IpFullStringRole) : int(Qt::DisplayRole));
    m_ui->errorView->sortByColumn(index, m_ui->errorView->header()->sortIndicatorOrder());
}

void ErrorMessageWidget::onPopErrorWidget(bool flag)
{
    // m_spread still has its old value during this signal, so a directly connected slot must rely
    // on the argument, not on isSpread().
    emit signalPopupErrWidget(flag);
    // Raised, the table shows every error: the strip's copy of the newest
    // one is hidden.
    m_ui->widget->setVisible(!flag);
    m_spread = flag;
}

void ErrorMessageWidget::onSetNewError(QString num, QString index, QString time, QString week, QString planName,
                                       QString ip, QString deviceName, QString content)
{
    m_ui->m_errNumLabel->setText(index);
    m_ui->m_timeLabel->setText(time);
    m_ui->m_dayOfWeekLabel->setText(week);
    m_ui->m_planNameLabel->setText(planName);
    m_ui->m_deviceIPLabel->setText(ip);
    m_ui->m_devieceNameLabel->setText(deviceName);
    m_ui->m_errResultLabel->setText(content);
    // The count is the number of listed rows, while index is the running serial. Once the list is
    // at its cap the count stays at 2000 and the serial goes on rising.
    m_ui->m_countLabel->setText(QStringLiteral("(") + num + QStringLiteral(")"));
}
