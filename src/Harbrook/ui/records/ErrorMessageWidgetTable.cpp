/*
 * Turns failure reports into table rows, orders them for display and paints the empty area below
 * them. addError looks up plan and device names in g_dataCenter when the report arrives and stores
 * them as text, so later changes to the plans or devices do not alter listed rows. It keeps the
 * newest row at source row 0 and trims from the bottom; sorting happens in the proxy and leaves
 * that order untouched.
 */
#include "ErrorMessageWidgetTable.h"

#include "config/LanaguageManager.h"
#include "datacenter/DataCenter.h"
#include "utils/utils.h"

#include <core/velui_core.h>

#include <QDateTime>
#include <QLoggingCategory>
#include <QPainter>

Q_LOGGING_CATEGORY(lcErrorPanel, "harbrook.errorpanel")

namespace {

const char *const kNoName = "*****";

QString localText(const std::string &bytes)
{
    return velui::ConvertToUnicode(QByteArray::fromStdString(bytes));
}

} // namespace

// ------------------------------------------------------------------ ErrorModel

ErrorModel::ErrorModel(QObject *parent)
    : QStandardItemModel(parent)
{
    insertColumns(0, ColumnCount);
    const QString headers[ColumnCount] = {tr("ID"),        tr("Time"),        tr("Week"),   tr("Plan Name"),
                                          tr("Device IP"), tr("Device Name"), tr("Details")};
    for (int column = 0; column < ColumnCount; ++column)
        setHeaderData(column, Qt::Horizontal, headers[column], Qt::DisplayRole);
}

QString ErrorModel::planName(int iGroupID, int backupMode)
{
    // Only the lower bound is checked here. The caller, addError, has already refused slots from
    // MAX_GROUP_NUM upwards, and any new caller must do the same before the arrays are indexed.
    if (iGroupID < 0 || !g_dataCenter)
        return QString::fromLatin1(kNoName);
    if (backupMode == 0)
        return localText(fieldText(g_dataCenter->m_groups[iGroupID].GroupName));
    if (backupMode == 1)
        return localText(fieldText(g_dataCenter->m_manualPlans[iGroupID].GroupName));
    return QString::fromLatin1(kNoName);
}

void ErrorModel::addError(int iGroupID, int backupMode, int iFlag, int iDeviceID, QString content)
{
    qCDebug(lcErrorPanel).noquote() << "iGroupID " << iGroupID << "   backupMode " << backupMode << "   iFlag "
                                    << iFlag << "   iDeviceID " << iDeviceID;
    // -1 passes, as it stands for no plan or no device. A dropped report uses up no serial number
    // and sends no signal.
    if (iDeviceID < -1 || iDeviceID >= MAX_DEVICE_NUM || iGroupID < -1 || iGroupID >= MAX_GROUP_NUM)
        return;

    ++m_serial;
    // Room is made before the insertion: at 2000 rows, row 1999, the oldest, goes, and the new row
    // brings the count back to 2000.
    if (rowCount() > m_rowCap - 1)
        removeRow(m_rowCap - 1);
    // Taken after the trimming and before the insertion, so rows + 1 below is the count including
    // the new row.
    const int rows = rowCount();

    const QDateTime now = QDateTime::currentDateTime();
    // Four digits are a minimum: 7 becomes "0007" and 10000 stays "10000".
    const QString serial = QString::asprintf("%04d", m_serial);
    const QString time = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The day name in the interface language.
    const QString week = vel::LanaguageManager::instance()->locale().toString(now.date(), QStringLiteral("ddd"));
    const QString plan = planName(iGroupID, backupMode);
    QString address = QStringLiteral("0.0.0.0");
    QString device = QString::fromLatin1(kNoName);
    if (iDeviceID >= 0 && g_dataCenter) {
        const DEVICE_INFO &info = g_dataCenter->m_devices[iDeviceID];
        address = QString::fromLatin1(fieldText(info.DeviceIP).c_str());
        device = localText(fieldText(info.DeviceName));
    }

    auto *addressItem = new velui::IpStandardItem(address);
    addressItem->setForeground(QBrush(QColor(QStringLiteral("#262626")), Qt::SolidPattern));
    addressItem->setData(velui::IPToFullString(address), velui::IpFullStringRole);
    // The order must match the Column enum, because the items are placed by position. The model
    // takes ownership of them on insertion.
    const QList<QStandardItem *> items = {new QStandardItem(serial), new QStandardItem(time),
                                          new QStandardItem(week),   new QStandardItem(plan),
                                          addressItem,               new QStandardItem(device),
                                          new QStandardItem(content)};
    insertRow(0, items);

    // Both signals follow the insertion, so a directly connected slot finds the new row in the
    // model.
    emit signalSpread();
    emit signalNewError(QString::number(rows + 1), serial, time, week, plan, address, device, content);
}

// ------------------------------------------------------- ErrorFilterProxyModel

ErrorFilterProxyModel::ErrorFilterProxyModel(QObject *parent)
    : CMutilColumnFilterProxyModel(parent)
{
}

bool ErrorFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (left.column() == ErrorModel::IdColumn && right.column() == ErrorModel::IdColumn) {
        bool leftOk = false;
        bool rightOk = false;
        // Compared as text, "10000" would sort before "9999". If either side is not a number, the
        // base class decides.
        const qlonglong l = left.data(Qt::DisplayRole).toString().toLongLong(&leftOk);
        const qlonglong r = right.data(Qt::DisplayRole).toString().toLongLong(&rightOk);
        if (leftOk && rightOk)
            return l < r;
    }
    return CMutilColumnFilterProxyModel::lessThan(left, right);
}

// ------------------------------------------------------------------ ErrorView

namespace {
const int kBandHeight = 36;
}

ErrorView::ErrorView(QWidget *parent)
    : velui::TableView(parent)
{
    ShowGridLine(false);
}

void ErrorView::paintEvent(QPaintEvent *event)
{
    // The base class paints the rows first; the code below fills only the space they leave.
    velui::TableView::paintEvent(event);
    if (!alternatingRowColors() || !model())
        return;
    // The stripes go on where the rows end, in the rows' own height.
    const int rows = model()->rowCount(rootIndex());
    // This height serves when there are no rows or the last one has no visible height.
    int band = kBandHeight;
    int top = viewport()->contentsMargins().top() + rows * band;
    if (rows > 0) {
        const QRect last = visualRect(model()->index(rows - 1, 0, rootIndex()));
        if (last.height() > 0) {
            band = last.height();
            // QRect::bottom() is the last pixel inside the rectangle: a row at 72 with height 36
            // ends at 107, so the stripes start at 108.
            top = last.bottom() + 1;
        }
    }
    const int bottom = viewport()->height();
    if (top >= bottom)
        return;
    const QMargins margins = viewport()->contentsMargins();
    const int left = margins.left();
    const int width = viewport()->width() - margins.left() - margins.right();
    QPainter painter(viewport());
    painter.setPen(Qt::NoPen);
    // The first stripe takes the place of row number rows, counted from 0, and odd places are
    // grey: after three rows it is place 3, grey.
    bool grey = rows % 2 != 0;
    // The band is at least one pixel high, so the loop ends. The last stripe may reach past the
    // bottom, where the viewport clips it.
    for (; top < bottom; top += band) {
        painter.setBrush(QColor(grey ? QStringLiteral("#F5F5F5") : QStringLiteral("#FFFFFF")));
        painter.drawRect(QRect(left, top, width, band));
        grey = !grey;
    }
}
