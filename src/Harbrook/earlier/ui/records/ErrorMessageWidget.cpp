/*
 * Ties the error model, a filter proxy and the table view together behind the panel's controls. A
 * reported error first clears the filter and then enters the model, whose signalSpread marks the
 * panel as spread and whose row signals refresh the counter. Typed text and header clicks work on
 * the proxy, so the model keeps its own row order. The toggle only emits a request and switches
 * one inner widget; moving the panel is left to the receiver.
 */
#include "ErrorMessageWidget.h"

#include "ErrorModel.h"
#include "ui_ErrorMessageWidget.h"

#include <share_tools.h>
#include <velui_controls.h>
#include <velui_inputs.h>
#include <widgets/CMutilColumnFilterProxyModel.h>
#include <widgets/ConnectReport.h>

#include <QHeaderView>
#include <QRegExp>
#include <QToolButton>

ErrorMessageWidget::ErrorMessageWidget(QWidget* parent)
    : velui::ShadowEffectWidget(parent, QColor(0, 0, 0, 25), QMargins(0, 4, 0, 0), 20.0, 2.0)
    , m_ui(new Ui::ErrorMessageWidget)
{
    m_ui->setupUi(this);

    // The model lives as long as the panel.
    m_model = new ErrorModel(this);
    m_proxy = new CMutilColumnFilterProxyModel(this);
    m_delegate = new velui::TreeViewWithLeftPixmapDelegate(m_ui->errorView);
    m_proxy->setSourceModel(m_model);
    m_ui->errorView->setModel(m_proxy);
    m_ui->errorView->setItemDelegate(m_delegate);
    m_ui->errorView->setSortingEnabled(true);
    // The ID texts are zero-padded, so descending text order puts the newest error on top.
    m_ui->errorView->sortByColumn(ErrorModel::IdColumn, Qt::DescendingOrder);
    m_ui->errorView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_ui->searchEdit->setObjectName(QStringLiteral("ErrorMessageWidget_searchEdit"));
    // Reloaded after the object name is set, because style sheet rules can select by that name.
    ShareTools::reloadStyle() << m_ui->searchEdit << m_ui->searchEdit->searchButton();

    m_ui->errorView->setColumnHidden(ErrorModel::AddressAndPortColumn, true);
    // Widths for the columns from ID to Status; Details gets none here.
    const int widths[] = {70, 180, 100, 60, 100, 120};
    for (int column = 0; column < 6; ++column)
        m_ui->errorView->setColumnWidth(column, widths[column]);

    m_ui->searchEdit->setPlaceholderText(tr("Filter"));
    m_ui->clearBtn->setData(tr("Clear"), QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/ic_empty.png"),
                            QString(), QString());
    m_ui->m_ctrlBtn->setCheckable(true);

    // The counter runs only when the model changes, so the warning icon has to be hidden by hand
    // for the empty start.
    initConnection();
    m_ui->m_warningIconLabel->hide();
}

ErrorMessageWidget::~ErrorMessageWidget()
{
    delete m_ui;
}

ErrorView* ErrorMessageWidget::view() const
{
    return m_ui->errorView;
}

void ErrorMessageWidget::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->clearBtn, SIGNAL(clicked()), this, SLOT(onClearBtnClicked())));
    HARBROOK_CHECK_CONNECT(connect(m_model, SIGNAL(signalSpread()), this, SLOT(onSignalSpread())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->searchEdit, SIGNAL(textChanged(const QString&)), this,
                                   SLOT(onFilterTextChanged(const QString&))));
    HARBROOK_CHECK_CONNECT(
        connect(m_ui->errorView->header(), SIGNAL(sectionClicked(int)), this, SLOT(onSortTable(int))));
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_ctrlBtn, SIGNAL(toggled(bool)), this, SLOT(onPopErrorWidget(bool))));
    // The bar counts the rows the list holds; its warning sign shows while
    // there is one.
    const auto count = [this] {
        // Counts the model, not the proxy: with 5 errors and a filter that leaves 2, the bar still
        // says 5.
        m_ui->m_errMsgLabel->setText(tr("Error Message (%1)").arg(m_model->rowCount()));
        m_ui->m_warningIconLabel->setVisible(m_model->rowCount() > 0);
    };
    // rowsInserted and rowsRemoved arrive after the change, so rowCount already has the new value.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, count);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, count);
    connect(m_model, &QAbstractItemModel::modelReset, this, count);
}

void ErrorMessageWidget::onSpread()
{
    // Changed before the signal, so a listener that calls isSpread() gets the new state.
    m_spread = !m_spread;
    emit signalSpreadChanged();
    hide();
}

void ErrorMessageWidget::onOstrandError(QString ip, int port, int type, int channelNumber, int error)
{
    // The new row must not be hidden by a filter typed earlier.
    m_ui->searchEdit->setText(QString());
    m_model->addOstrandError(ip, port, type, channelNumber, error);
}

void ErrorMessageWidget::onError(QString ip, int port, int mainType, int subType, int channelNumber, int error)
{
    // Cleared before the row goes in, for the same reason as in onOstrandError.
    m_ui->searchEdit->setText(QString());
    m_model->addError(ip, port, mainType, subType, channelNumber, error);
}

void ErrorMessageWidget::onClearBtnClicked()
{
    // Row numbers come from the row count, so the next error after this starts again at 001.
    m_model->removeRows(0, m_model->rowCount());
    m_ui->searchEdit->setText(QString());
}

void ErrorMessageWidget::onSignalSpread()
{
    // The model emits signalSpread for each error; this guard passes on only the one that changes
    // the state.
    if (m_spread)
        return;
    m_spread = true;
    emit signalSpreadChanged();
}

void ErrorMessageWidget::onFilter(QString ipAndPort)
{
    if (ipAndPort.isEmpty())
        return;
    // Spreads first, then sets the text; the textChanged connection runs onFilterTextChanged, so
    // the proxy needs no call here.
    onSignalSpread();
    m_ui->searchEdit->setText(ipAndPort);
}

void ErrorMessageWidget::onFilterTextChanged(QString text)
{
    // FixedString takes the text literally, so the dots of an address match only dots.
    m_proxy->setFilterExp(QRegExp(text.trimmed(), Qt::CaseInsensitive, QRegExp::FixedString));
    // Setting the proxy's own (empty) expression makes it filter again.
    m_proxy->setFilterRegExp(QRegExp());
    // Makes the first remaining row current. When nothing matches, the index is invalid and no row
    // is current.
    m_ui->errorView->setCurrentIndex(m_proxy->index(0, 0));
}

void ErrorMessageWidget::onSortTable(int index)
{
    // Plain text order would put an address part of 10 before one of 9, so this column sorts by
    // the role that ErrorModel fills from IPToFullString. The role is set before the sort that
    // uses it.
    m_proxy->setSortRole(index == ErrorModel::AddressColumn ? int(velui::IpFullStringRole) : int(Qt::DisplayRole));
    // The header has already turned its indicator when sectionClicked arrives, so its order is the
    // one the user asked for.
    m_ui->errorView->sortByColumn(index, m_ui->errorView->header()->sortIndicatorOrder());
}

void ErrorMessageWidget::onPopErrorWidget(bool flag)
{
    emit signalPopupErrWidget(flag);
    // Visible only while the list is closed: flag true hides it.
    m_ui->widget->setVisible(!flag);
}
