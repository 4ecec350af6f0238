/*
 * Turns each reported error into a row of text cells, and paints the table's empty space below
 * them. addError and addOstrandError differ in the cells they fill; both end in insertError, which
 * numbers and stamps the row, inserts it and emits signalSpread. ErrorView lets its base class
 * paint the rows first and then adds stripes down to the bottom edge.
 */
#include "ErrorModel.h"

#include "config/LanaguageManager.h"

#include <QDateTime>
#include <QPainter>

ErrorModel::ErrorModel(QObject* parent)
    : QStandardItemModel(parent)
{
    // Comes first because setHeaderData refuses a column the model does not have yet.
    setColumnCount(ColumnCount);
    const QString headers[ColumnCount] = {tr("ID"),     tr("Time"),   tr("IP Address"), tr("Port"),
                                          tr("Camera No."), tr("Status"), tr("Details"), tr("IP And Port")};
    for (int column = 0; column < ColumnCount; ++column)
        setHeaderData(column, Qt::Horizontal, headers[column], Qt::DisplayRole);
}

QString ErrorModel::statusText(int, int)
{
    return QString();
}

QString ErrorModel::detailsText(int, int)
{
    return QString();
}

void ErrorModel::addError(QString ip, int port, int mainType, int subType, int channelNumber, int error)
{
    const QString camera = channelNumber == -1 ? QStringLiteral("N/A") : QString::number(channelNumber);
    insertError(ip, port, camera, statusText(mainType, subType), detailsText(mainType, error));
}

void ErrorModel::addOstrandError(QString ip, int port, int, int, int)
{
    insertError(ip, port, QString(), QString(), QString());
}

void ErrorModel::insertError(const QString& ip, int port, const QString& camera, const QString& status,
                             const QString& details)
{
    // Read before the insert: with 4 rows listed, the new one becomes "005".
    const int rows = rowCount();

    auto* address = new velui::IpStandardItem(ip);
    address->setForeground(QBrush(QColor(QStringLiteral("#262626")), Qt::SolidPattern));
    // The sort key that ErrorMessageWidget::onSortTable selects for the address column.
    address->setData(velui::IPToFullString(ip), velui::IpFullStringRole);
    // The cells must stand in the order of the Column enum, since their place in the list decides
    // their column. The last one joins address and port with one space, the form onFilter's text
    // has to match.
    const QList<QStandardItem*> items = {
        new QStandardItem(QString::asprintf("%03d", rows + 1)),
        // The day name in the interface language.
        new QStandardItem(vel::LanaguageManager::instance()->locale().toString(QDateTime::currentDateTime(),
                                                                               QStringLiteral("yyyy-MM-dd hh:mm:ss ddd"))),
        address,
        new QStandardItem(QString::number(port)),
        new QStandardItem(camera),
        new QStandardItem(status),
        new QStandardItem(details),
        new QStandardItem(ip.trimmed() + QLatin1Char(' ') + QString::number(port)),
    };
    // The model takes ownership of the items.
    insertRow(0, items);
    // Emitted after the insert, so a receiver finds the row already listed.
    emit signalSpread();
}

// ------------------------------------------------------------------ ErrorView

ErrorView::ErrorView(QWidget* parent)
    : velui::TableView(parent)
{
    ShowGridLine(false);
}

void ErrorView::paintEvent(QPaintEvent* event)
{
    velui::TableView::paintEvent(event);
    if (!alternatingRowColors() || !model())
        return;
    const QMargins margins = viewport()->contentsMargins();
    int row = model()->rowCount(rootIndex());
    // Takes each row as kStripeHeight high: 3 rows and no top margin give y = 108. In a viewport
    // 200 high, stripes then start at 108, 144 and 180, the last one cut off by the edge.
    int y = margins.top() + kStripeHeight * row;
    const int height = viewport()->height();
    if (y >= height)
        return;
    QPainter painter(viewport());
    painter.setPen(Qt::NoPen);
    const int left = margins.left();
    const int width = viewport()->width() - margins.left() - margins.right();
    // row counts on from the last real row to keep the colours alternating: after 3 rows the first
    // stripe is row 3, odd, and gets #F5F5F5.
    for (; y < height; y += kStripeHeight, ++row) {
        painter.setBrush(QColor(row % 2 == 0 ? QStringLiteral("#FFFFFF") : QStringLiteral("#F5F5F5")));
        painter.drawRect(QRect(left, y, width, kStripeHeight));
    }
}
