#pragma once
// Item views, items and pixmap delegates of the GUI toolkit, and the address
// and name helpers that go with them.
//
// Action cells carry up to three pixmaps under the roles 436, 437 and 438
// (tool tips under 466, 467 and 468). On a mouse event a view invokes its
// delegate's "OnMouseEvent" by name; it answers the role of the pixmap under
// the pointer, or 356 when there is none.

#include <QHash>
#include <QHeaderView>
#include <QMetaType>
#include <QStandardItem>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>

class QHoverEvent;
class QMouseEvent;

namespace velui {

enum ItemDataRole {
    NoPixmapRole = 356,
    HeaderCheckBoxRole = 386,
    FirstPixmapRole = 436,
    SecondPixmapRole = 437,
    ThirdPixmapRole = 438,
    PixmapDataRole = 439,
    FirstPixmapTipRole = 466,
    SecondPixmapTipRole = 467,
    ThirdPixmapTipRole = 468,
    UserNameRole = 3257,
    PasswordRole = 3258,
    IpFullStringRole = 3262,
    DomainModeRole = 3264,
    IpAddressRole = 3265
};

// "192.168.1.2" -> "192.168.001.002" (sorts as text in address order); any
// other text is returned unchanged.
QString IPToFullString(const QString& ip);
// True for exactly four dot-separated decimal numbers of 0 to 255.
bool ParseIp4(const QString& text);
// A name that may serve as a plan or file name: not blank, no control
// characters, none of ' \ / : * ? " < > |, not "." or "..".
bool IsInputValid(const QString& text);
// A local path as style-sheet URL text (quoted), for url(...).
QString ParseUrl(const QString& path);

// An item whose rows order by address (IPToFullString of the texts).
class IpStandardItem : public QStandardItem {
public:
    IpStandardItem();
    explicit IpStandardItem(const QString& text);

    bool operator<(const QStandardItem& other) const override;
    QStandardItem* clone() const override;
};

// What the toolkit's views share: grid lines and alternating row colours.
class AbstractItemView {
public:
    virtual ~AbstractItemView() = default;

    void ShowGridLine(bool show);
    bool isGridLineShown() const { return m_gridLine; }
    // Row height, and the colours of the odd and the even rows.
    void setAlternativeParams(int rowHeight, const QColor& alternate, const QColor& base);
    int rowHeight() const { return m_rowHeight; }

protected:
    virtual QAbstractItemView* itemView() = 0;
    void paintGridLines(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const;

    bool m_gridLine = true;
    int m_rowHeight = 35;
};

// A header that shows a tick box in sections whose header data holds true
// under HeaderCheckBoxRole. The box stands for the tick boxes of the rows in
// that column: it shows them all ticked, none, or some (partly ticked), and a
// click ticks every row, or unticks every row when all were ticked. It is
// drawn as the view draws the rows' boxes.
class HeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit HeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // What the box of the section shows, from the rows' boxes of its column.
    Qt::CheckState sectionCheckState(int section) const;

signals:
    // After a click on the box has ticked (true) or unticked every row.
    void signalCheckStateChanged(int section, bool checked);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool hasCheckBox(int section) const;
    void setRowsChecked(int section, bool checked);
    void forgetStates();

    // Known states of the sections, until the model changes.
    mutable QHash<int, Qt::CheckState> m_states;
};

// A table on a tree view (no root decoration, rows of equal height).
class TableView : public QTreeView, public AbstractItemView {
    Q_OBJECT
public:
    explicit TableView(QWidget* parent = nullptr);

protected:
    QAbstractItemView* itemView() override { return this; }
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
};

class TreeView : public QTreeView, public AbstractItemView {
    Q_OBJECT
public:
    explicit TreeView(QWidget* parent = nullptr);

protected:
    QAbstractItemView* itemView() override { return this; }
};

// Paints the cell and its pixmaps, finds the pixmap under the pointer.
class TableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TableDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The role of the pixmap under the event's position (NoPixmapRole when
    // none); a release also remembers it as the pressed one.
    Q_INVOKABLE velui::ItemDataRole OnMouseEvent(const QModelIndex& index,
                                                 const QStyleOptionViewItem& option,
                                                 QAbstractItemView* view, QMouseEvent* event);
    Q_INVOKABLE void OnMouseEvent(const QModelIndex& index, const QStyleOptionViewItem& option,
                                  QAbstractItemView* view, QMouseEvent* event,
                                  velui::ItemDataRole& role);
    // Follows the pointer for the hover look and the pixmap's tool tip.
    Q_INVOKABLE void OnHoverEvent(const QModelIndex& index, const QStyleOptionViewItem& option,
                                  QAbstractItemView* view, QHoverEvent* event);

    // Where the pixmap of a role is drawn in a cell (empty when none).
    virtual QRect pixmapRect(const QStyleOptionViewItem& option, const QModelIndex& index,
                             int role) const;
    // The state the pixmaps of a cell are drawn in.
    virtual QStyle::State ItemPixmapShowStateFlag(const QModelIndex& index) const;

    ItemDataRole hoveredRole() const { return m_hoverRole; }

protected:
    static constexpr int kPixmapGap = 8;
    ItemDataRole roleAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                        const QPoint& pos) const;
    void paintPixmaps(QPainter* painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index) const;

    QPersistentModelIndex m_hoverIndex;
    ItemDataRole m_hoverRole = NoPixmapRole;
};

// Pixmaps at the right end of the cell, after the text.
class TreeViewWithRightPixmapDelegate : public TableDelegate {
    Q_OBJECT
public:
    explicit TreeViewWithRightPixmapDelegate(QAbstractItemView* view);
};

// The first pixmap at the left of the cell, the text after it.
class TreeViewWithLeftPixmapDelegate : public TableDelegate {
    Q_OBJECT
public:
    explicit TreeViewWithLeftPixmapDelegate(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QRect pixmapRect(const QStyleOptionViewItem& option, const QModelIndex& index,
                     int role) const override;
};

// Elides long text and shows the whole text as the cell's tool tip; its
// pixmaps sit at the right like TreeViewWithRightPixmapDelegate's.
class MoreRightPixmapDelegate : public TableDelegate {
    Q_OBJECT
public:
    explicit MoreRightPixmapDelegate(QAbstractItemView* view);

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace velui

Q_DECLARE_METATYPE(velui::ItemDataRole)
