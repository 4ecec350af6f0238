/*
 * Supplies the helpers, header and delegates behind the toolkit's item views. HeaderView derives a
 * section's check box from the boxes of the rows, caches the result until the model reports a
 * change, and writes a press back to the rows. The delegates draw up to three pixmaps in a cell
 * and report which one lies under a position. Painting and hit testing take their places from
 * pixmapRect, so the two agree. OnHoverEvent stores the hovered cell and pixmap that later paints
 * read, so the highlight follows only the hover events passed to it.
 */
#include "velui_views.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QToolTip>

namespace velui {

namespace {

// The order is the layout order: the right-aligned delegate walks it from the end and the
// left-aligned one from the start, so the first pixmap is leftmost in both.
const int kPixmapRoles[] = {FirstPixmapRole, SecondPixmapRole, ThirdPixmapRole};

// Relies on the tip roles having the same order and spacing as the pixmap roles. NoPixmapRole has
// no tip, so callers must rule it out first.
int tipRoleFor(int pixmapRole)
{
    return pixmapRole - FirstPixmapRole + FirstPixmapTipRole;
}

// The model may supply a pixmap or the path of an image file. Anything else, or a file that can't
// be loaded, gives a null pixmap, which callers treat as absent.
QPixmap pixmapOf(const QModelIndex& index, int role)
{
    const QVariant v = index.data(role);
    if (v.canConvert<QPixmap>()) {
        return v.value<QPixmap>();
    }
    if (v.type() == QVariant::String && !v.toString().isEmpty()) {
        return QPixmap(v.toString());
    }
    return QPixmap();
}

// Accepts ASCII digits only, since toUInt alone would also let a plus sign through.
bool allDigits(const QString& text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

} // namespace

QString IPToFullString(const QString& ip)
{
    if (!ParseIp4(ip)) {
        return ip;
    }
    QStringList parts = ip.split(QLatin1Char('.'));
    for (QString& p : parts) {
        p = QStringLiteral("%1").arg(p.toUInt(), 3, 10, QLatin1Char('0'));
    }
    return parts.join(QLatin1Char('.'));
}

bool ParseIp4(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4) {
        return false;
    }
    for (const QString& p : parts) {
        if (!allDigits(p) || p.size() > 3 || p.toUInt() > 255) {
            return false;
        }
    }
    return true;
}

bool IsInputValid(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String("..")) {
        return false;
    }
    static const QString refused = QStringLiteral("'\\/:*?\"<>|");
    // The characters are checked in the untrimmed text, so a name ending in a line break is
    // refused although trimming would have removed it. Spaces around a name are let through.
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || refused.contains(c)) {
            return false;
        }
    }
    return true;
}

QString ParseUrl(const QString& path)
{
    QString escaped = path;
    // Backslashes must be doubled before quotes are escaped; the other way round, the backslash
    // put before a quote would be doubled too.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// ------------------------------------------------------------ IpStandardItem

IpStandardItem::IpStandardItem() = default;

IpStandardItem::IpStandardItem(const QString& text)
    : QStandardItem(text)
{
}

bool IpStandardItem::operator<(const QStandardItem& other) const
{
    return IPToFullString(text()) < IPToFullString(other.text());
}

// A model that uses this item as its prototype creates new items through clone(); without the
// override they would be plain items and lose the address order.
QStandardItem* IpStandardItem::clone() const
{
    return new IpStandardItem(*this);
}

// ---------------------------------------------------------- AbstractItemView

void AbstractItemView::ShowGridLine(bool show)
{
    m_gridLine = show;
    if (QAbstractItemView* v = itemView()) {
        v->viewport()->update();
    }
}

void AbstractItemView::setAlternativeParams(int rowHeight, const QColor& alternate,
                                            const QColor& base)
{
    m_rowHeight = rowHeight;
    QAbstractItemView* v = itemView();
    if (!v) {
        return;
    }
    v->setAlternatingRowColors(true);
    QPalette pal = v->palette();
    pal.setColor(QPalette::Base, base);
    pal.setColor(QPalette::AlternateBase, alternate);
    v->setPalette(pal);
    // Uniform heights let the tree view measure one row instead of all, which holds only while the
    // rows are equally high.
    if (auto* tree = qobject_cast<QTreeView*>(v)) {
        tree->setUniformRowHeights(true);
    }
    v->viewport()->update();
}

void AbstractItemView::paintGridLines(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    Q_UNUSED(index);
    if (!m_gridLine) {
        return;
    }
    painter->save();
    painter->setPen(QColor(0xE6, 0xE6, 0xE6));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

// ---------------------------------------------------------------- HeaderView

HeaderView::HeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
    setSectionsClickable(true);
}

void HeaderView::setModel(QAbstractItemModel* newModel)
{
    if (model())
        disconnect(model(), nullptr, this, nullptr);
    QHeaderView::setModel(newModel);
    forgetStates();
    if (!newModel)
        return;
    // Any change of the rows may change what the boxes show.
    connect(newModel, &QAbstractItemModel::dataChanged, this, &HeaderView::forgetStates);
    connect(newModel, &QAbstractItemModel::rowsInserted, this, &HeaderView::forgetStates);
    connect(newModel, &QAbstractItemModel::rowsRemoved, this, &HeaderView::forgetStates);
    connect(newModel, &QAbstractItemModel::modelReset, this, &HeaderView::forgetStates);
    connect(newModel, &QAbstractItemModel::layoutChanged, this, &HeaderView::forgetStates);
}

// Drops the cached state of every section, not just the changed one; each is counted again when
// next asked for.
void HeaderView::forgetStates()
{
    m_states.clear();
    viewport()->update();
}

bool HeaderView::hasCheckBox(int section) const
{
    // logicalIndexAt gives -1 where there is no section, so negative values must be refused here.
    return section >= 0 && model() && model()->headerData(section, orientation(), HeaderCheckBoxRole).toBool();
}

// Counts the checkable top-level cells of the section and caches the outcome. With three boxes,
// two ticked gives PartiallyChecked, three gives Checked and none gives Unchecked; a section
// without boxes is Unchecked as well. Cells that aren't checkable don't count, and a partially
// checked cell counts as a box that isn't ticked.
Qt::CheckState HeaderView::sectionCheckState(int section) const
{
    if (!hasCheckBox(section))
        return Qt::Unchecked;
    const auto known = m_states.constFind(section);
    if (known != m_states.constEnd())
        return known.value();
    int boxes = 0;
    int ticked = 0;
    const QAbstractItemModel* rows = model();
    const int count = orientation() == Qt::Horizontal ? rows->rowCount() : rows->columnCount();
    for (int i = 0; i < count; ++i) {
        const QModelIndex index =
            orientation() == Qt::Horizontal ? rows->index(i, section) : rows->index(section, i);
        if (!(rows->flags(index) & Qt::ItemIsUserCheckable))
            continue;
        ++boxes;
        if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked)
            ++ticked;
    }
    const Qt::CheckState state = boxes == 0 || ticked == 0 ? Qt::Unchecked
                                 : ticked == boxes         ? Qt::Checked
                                                           : Qt::PartiallyChecked;
    m_states.insert(section, state);
    return state;
}

void HeaderView::setRowsChecked(int section, bool checked)
{
    QAbstractItemModel* rows = model();
    const int count = orientation() == Qt::Horizontal ? rows->rowCount() : rows->columnCount();
    const QVariant value = checked ? Qt::Checked : Qt::Unchecked;
    // Ticking goes from the first row down and unticking from the last row
    // up, so that a page that looks for the first ticked row after each
    // change finds it (or its absence) at once.
    for (int n = 0; n < count; ++n) {
        const int i = checked ? n : count - 1 - n;
        const QModelIndex index =
            orientation() == Qt::Horizontal ? rows->index(i, section) : rows->index(section, i);
        const Qt::ItemFlags flags = rows->flags(index);
        if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
            continue;
        // Cells that already have the value are skipped, which spares the model a needless change
        // signal.
        if (index.data(Qt::CheckStateRole) != value)
            rows->setData(index, value, Qt::CheckStateRole);
    }
}

void HeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (!hasCheckBox(logicalIndex)) {
        return;
    }
    // The rows' boxes are the view's item check indicators: the same style,
    // size and place in the cell.
    const QWidget* view = parentWidget() ? parentWidget() : this;
    QStyleOptionViewItem box;
    box.initFrom(view);
    box.rect = rect;
    box.features = QStyleOptionViewItem::HasCheckIndicator;
    box.checkState = sectionCheckState(logicalIndex);
    box.state |= QStyle::State_Enabled;
    box.state |= box.checkState == Qt::Checked     ? QStyle::State_On
                 : box.checkState == Qt::Unchecked ? QStyle::State_Off
                                                   : QStyle::State_NoChange;
    box.rect = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, view);
    view->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, view);
}

void HeaderView::mousePressEvent(QMouseEvent* event)
{
    const int section = logicalIndexAt(event->pos());
    if (hasCheckBox(section)) {
        // An unticked or partly ticked section ticks its rows; only a fully ticked one unticks
        // them.
        const bool checked = sectionCheckState(section) != Qt::Checked;
        setRowsChecked(section, checked);
        // Cleared before the signal, so a slot that asks for the section's state gets a fresh
        // count. The signal carries the requested state; disabled rows keep their own.
        forgetStates();
        emit signalCheckStateChanged(section, checked);
        // The base class doesn't see this press, so it can't start a section resize or move.
        return;
    }
    QHeaderView::mousePressEvent(event);
}

// ------------------------------------------------------- TableView, TreeView

TableView::TableView(QWidget* parent)
    : QTreeView(parent)
{
    setHeader(new HeaderView(Qt::Horizontal, this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    // Without tracking, the mouse would be reported only while a button is held down.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover, true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void TableView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const
{
    // The line goes on after the cells, which would otherwise paint over it.
    QTreeView::drawRow(painter, option, index);
    paintGridLines(painter, option, index);
}

TreeView::TreeView(QWidget* parent)
    : QTreeView(parent)
{
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover, true);
    m_gridLine = false;
}

// ------------------------------------------------------------- TableDelegate

TableDelegate::TableDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

// Places the pixmaps from the right edge leftwards until the wanted role is reached; absent ones
// take no room. With a gap of 4, say, and a right edge at 199, a last pixmap 16 wide covers 180 to
// 195, and the next one ends at 176. An absent pixmap gives an empty rectangle.
QRect TableDelegate::pixmapRect(const QStyleOptionViewItem& option, const QModelIndex& index,
                                int role) const
{
    // Right-aligned: the last pixmap nearest the right edge.
    int right = option.rect.right() - kPixmapGap;
    for (int i = 2; i >= 0; --i) {
        const int r = kPixmapRoles[i];
        const QPixmap pm = pixmapOf(index, r);
        if (pm.isNull()) {
            continue;
        }
        // Dividing by the pixel ratio turns device pixels into the logical units of the cell
        // rectangle.
        const QSize size = pm.size() / pm.devicePixelRatio();
        const QRect rect(right - size.width() + 1, option.rect.center().y() - size.height() / 2,
                         size.width(), size.height());
        if (r == role) {
            return rect;
        }
        right = rect.left() - kPixmapGap;
    }
    return QRect();
}

QStyle::State TableDelegate::ItemPixmapShowStateFlag(const QModelIndex& index) const
{
    // The validity test matters because two invalid indexes compare equal.
    return (m_hoverIndex.isValid() && m_hoverIndex == index) ? QStyle::State_MouseOver
                                                             : QStyle::State_None;
}

ItemDataRole TableDelegate::roleAt(const QStyleOptionViewItem& option,
                                                  const QModelIndex& index, const QPoint& pos) const
{
    if (!index.isValid()) {
        return NoPixmapRole;
    }
    for (int r : kPixmapRoles) {
        // An absent pixmap's empty rectangle contains no point, so it can't be hit.
        if (pixmapRect(option, index, r).contains(pos)) {
            return ItemDataRole(r);
        }
    }
    return NoPixmapRole;
}

void TableDelegate::paintPixmaps(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    const bool hovered = ItemPixmapShowStateFlag(index) & QStyle::State_MouseOver;
    for (int r : kPixmapRoles) {
        const QPixmap pm = pixmapOf(index, r);
        if (pm.isNull()) {
            continue;
        }
        const QRect rect = pixmapRect(option, index, r);
        painter->save();
        // In the hovered cell the pixmap under the mouse stays opaque and the others are dimmed;
        // if the mouse is beside them, all are. Other cells are drawn at full opacity.
        if (hovered && m_hoverRole != r) {
            painter->setOpacity(0.7);
        }
        painter->drawPixmap(rect, pm);
        painter->restore();
    }
}

void TableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    paintPixmaps(painter, option, index);
}

ItemDataRole TableDelegate::OnMouseEvent(const QModelIndex& index,
                                         const QStyleOptionViewItem& option,
                                         QAbstractItemView* view, QMouseEvent* event)
{
    Q_UNUSED(view);
    if (!event) {
        return NoPixmapRole;
    }
    // The event position and option.rect must share one coordinate system, that of the viewport.
    return roleAt(option, index, event->pos());
}

void TableDelegate::OnMouseEvent(const QModelIndex& index, const QStyleOptionViewItem& option,
                                 QAbstractItemView* view, QMouseEvent* event, ItemDataRole& role)
{
    role = OnMouseEvent(index, option, view, event);
}

void TableDelegate::OnHoverEvent(const QModelIndex& index, const QStyleOptionViewItem& option,
                                 QAbstractItemView* view, QHoverEvent* event)
{
    // The old cell is remembered before the state changes, because both it and the new cell need a
    // repaint to lose or gain the highlight.
    const QPersistentModelIndex before = m_hoverIndex;
    if (!event || event->type() == QEvent::HoverLeave) {
        m_hoverIndex = QPersistentModelIndex();
        m_hoverRole = NoPixmapRole;
    } else {
        m_hoverIndex = index;
        m_hoverRole = roleAt(option, index, event->pos());
    }
    if (view) {
        if (before.isValid()) {
            view->update(before);
        }
        if (m_hoverIndex.isValid()) {
            view->update(m_hoverIndex);
        }
        // An empty tip clears the one left by the previous pixmap.
        const QString tip = m_hoverRole == NoPixmapRole
            ? QString()
            : index.data(tipRoleFor(m_hoverRole)).toString();
        view->viewport()->setToolTip(tip);
    }
}

// ----------------------------------------------------------- derived styles

TreeViewWithRightPixmapDelegate::TreeViewWithRightPixmapDelegate(QAbstractItemView* view)
    : TableDelegate(view)
{
}

TreeViewWithLeftPixmapDelegate::TreeViewWithLeftPixmapDelegate(QAbstractItemView* view)
    : TableDelegate(view)
{
}

// Mirrors the base layout from the left edge. With a cell at 0 and a gap of 4, a first pixmap 16
// wide covers 4 to 19 and the next starts at 24; the 1 is added because QRect::right() is the last
// pixel inside.
QRect TreeViewWithLeftPixmapDelegate::pixmapRect(const QStyleOptionViewItem& option,
                                                 const QModelIndex& index, int role) const
{
    int left = option.rect.left() + kPixmapGap;
    for (int r : kPixmapRoles) {
        const QPixmap pm = pixmapOf(index, r);
        if (pm.isNull()) {
            continue;
        }
        const QSize size = pm.size() / pm.devicePixelRatio();
        const QRect rect(left, option.rect.center().y() - size.height() / 2, size.width(),
                         size.height());
        if (r == role) {
            return rect;
        }
        left = rect.right() + 1 + kPixmapGap;
    }
    return QRect();
}

void TreeViewWithLeftPixmapDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    // The text starts after the pixmaps.
    QStyleOptionViewItem textOption(option);
    int used = 0;
    for (int r : kPixmapRoles) {
        const QRect rect = pixmapRect(option, index, r);
        if (!rect.isEmpty()) {
            // Pixmaps run left to right, so the last one found sets the width. If it ends at pixel
            // 19 of a cell at 0, used is 20, and with a gap of 4 the text area starts at 22.
            used = rect.right() + 1 - option.rect.left();
        }
    }
    if (used > 0) {
        textOption.rect.setLeft(option.rect.left() + used + kPixmapGap / 2);
    }
    QStyledItemDelegate::paint(painter, textOption, index);
    // Takes the original option, since the narrowed one would shift the pixmaps as well.
    paintPixmaps(painter, option, index);
}

MoreRightPixmapDelegate::MoreRightPixmapDelegate(QAbstractItemView* view)
    : TableDelegate(view)
{
}

bool MoreRightPixmapDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                        const QStyleOptionViewItem& option,
                                        const QModelIndex& index)
{
    // Shows the cell's full text as its tip, whether or not the text is cut off, and ahead of the
    // model's own tip. Cells without text and other help events go to the base class.
    if (event && event->type() == QEvent::ToolTip && index.isValid()) {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            QToolTip::showText(event->globalPos(), text, view);
            return true;
        }
    }
    return TableDelegate::helpEvent(event, view, option, index);
}

} // namespace velui
