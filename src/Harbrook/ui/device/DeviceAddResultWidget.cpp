/*
 * Shows the outcome of adding devices as a fixed-size dialog with a sortable table. The dialog
 * passes its rows to the model and owns no result data itself; the delegate paints each cell
 * through its base class and then writes the outcome word into the result column.
 */
#include "DeviceAddResultWidget.h"

#include "DeviceListDelegate.h"
#include "ui_DeviceAddResultWidget.h"

#include <QHeaderView>
#include <QPainter>

DeviceAddResultView::DeviceAddResultView(QWidget *parent)
    : velui::TableView(parent)
{
}

DeviceAddResultDelegate::DeviceAddResultDelegate(QAbstractItemView *view)
    : velui::TreeViewWithRightPixmapDelegate(view)
{
}

QStyle::State DeviceAddResultDelegate::ItemPixmapShowStateFlag(const QModelIndex &) const
{
    return QStyle::State_None;
}

void DeviceAddResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    // The base class paints first, with the adjusted option, so that the word drawn below lands on
    // top of the cell's background.
    velui::TreeViewWithRightPixmapDelegate::paint(painter, DeviceListDelegate::selectionLook(option, index), index);
    if (index.column() == DeviceAddResultModel::ResultColumn)
        DeviceListDelegate::drawNote(painter, option,
                                     index.data(Qt::UserRole + 1).toInt() == 1 ? tr("succeed") : tr("failed"));
}

DeviceAddResultWidget::DeviceAddResultWidget(QWidget *parent)
    : velui::BaseDialog(false, false, false, false, true, true, false, parent)
    , m_ui(new Ui::DeviceAddResultWidget)
{
    auto *form = new QWidget;
    m_ui->setupUi(form);
    m_model = new DeviceAddResultModel(this);
    m_view = new DeviceAddResultView(this);
    m_delegate = new DeviceAddResultDelegate(m_view);
    // The model has to be set before the columns are sized: without it the header has no sections,
    // and resizeSection would do nothing.
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternativeParams(35, QColor(QStringLiteral("#F7F7F7")), QColor(QStringLiteral("#FEFEFE")));
    m_view->header()->setSectionsClickable(true);
    m_view->header()->setStretchLastSection(true);
    m_view->setSortingEnabled(true);
    // Column -1 clears the sort indicator, so rows stay in the order they were added until the
    // user clicks a header.
    m_view->sortByColumn(-1, Qt::AscendingOrder);
    // The three widths add up to 380 of the dialog's 540; the stretched last column, the result,
    // takes what the margins leave of the other 160.
    m_view->header()->resizeSection(DeviceAddResultModel::NameColumn, 160);
    m_view->header()->resizeSection(DeviceAddResultModel::AddressColumn, 140);
    m_view->header()->resizeSection(DeviceAddResultModel::PortColumn, 80);
    m_ui->viewLayout->addWidget(m_view);
    setCenterWidget(form);
    setTitle(tr("Add Result"));
    SetFixedSize(540, 400);
}

DeviceAddResultWidget::~DeviceAddResultWidget()
{
    delete m_ui;
}

void DeviceAddResultWidget::addResult(const DEVICE_INFO &device, int kind, int code)
{
    m_model->addResult(device, kind, code);
}

void DeviceAddResultWidget::clear()
{
    m_model->clearResults();
}
