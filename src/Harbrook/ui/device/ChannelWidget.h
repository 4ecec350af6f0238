#pragma once
// The panel of channel rows (ChannelListItem): laid out left to right and
// wrapped into further lines. The panel owns the rows from setItems until the
// next clear; callers keep only non-owning copies of the pointers.

#include <QPoint>
#include <QRect>
#include <QVector>
#include <QWidget>

class ChannelListItem;
class QFlowLayout;
class QRubberBand;

class ChannelWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChannelWidget(QWidget* parent = nullptr);

    // Shows the rows in their order; the panel becomes their parent. Rows
    // the panel shows already stay where they are.
    void setItems(const QVector<ChannelListItem*>& rows);
    // Keeps the first count rows of the list and deletes the others, so that
    // a caller can show another list in the rows it has.
    void keepFirst(int count);
    // Removes every row from the panel and deletes it.
    void clear();

    const QVector<ChannelListItem*>& items() const { return m_items; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QVector<ChannelListItem*> m_items;
    QFlowLayout* m_flowLayout;
    QPoint m_pressPoint;
    QPoint m_currentPoint;
    // The drag from the press point to the pointer, normalised; empty while
    // the pointer is level with the press point. A drag has no effect yet.
    QRect m_dragRect;
    // Kept for a drag selection; never shown.
    QRubberBand* m_rubberBand;
};
