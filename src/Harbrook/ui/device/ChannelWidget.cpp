#include "device/ChannelWidget.h"

#include "device/ChannelListItem.h"

#include <widgets/QFlowLayout.h>

#include <QMouseEvent>
#include <QRubberBand>

ChannelWidget::ChannelWidget(QWidget* parent)
    : QWidget(parent)
    , m_flowLayout(new QFlowLayout(this, -1, -1, -1))
    , m_rubberBand(new QRubberBand(QRubberBand::Rectangle, this))
{
    // Built on the panel, the flow layout is already the panel's layout.
}

void ChannelWidget::setItems(const QVector<ChannelListItem*>& rows)
{
    m_items = rows;
    for (ChannelListItem* row : rows) {
        // A row that the panel shows already keeps its place.
        if (m_flowLayout->indexOf(row) < 0)
            m_flowLayout->addWidget(row);
    }
}

void ChannelWidget::keepFirst(int count)
{
    count = qBound(0, count, m_items.size());
    const QVector<ChannelListItem*> gone = m_items.mid(count);
    m_items.resize(count);
    // Deleting a row takes it out of the layout; as in clear, it keeps the
    // panel as its parent until it goes.
    qDeleteAll(gone);
}

void ChannelWidget::clear()
{
    // Deletes what the layout holds, which is every row given by setItems,
    // also when setItems ran twice without a clear in between. The rows are
    // deleted while they are still the panel's children: taking a row out
    // of the window first (no parent) walks the window's whole focus chain,
    // once per row, and a window holds many thousands of widgets.
    QVector<QWidget*> rows;
    while (QLayoutItem* item = m_flowLayout->takeAt(0)) {
        if (QWidget* row = item->widget())
            rows.append(row);
        delete item;
    }
    m_items.clear();
    qDeleteAll(rows);
}

void ChannelWidget::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->pos();
    m_currentPoint = m_pressPoint;
    m_dragRect = QRect();
    QWidget::mousePressEvent(event);
}

void ChannelWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
}

void ChannelWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::NoButton) {
        m_currentPoint = event->pos();
        // Level with the press point in either direction: no rectangle.
        if (m_currentPoint.x() == m_pressPoint.x() || m_currentPoint.y() == m_pressPoint.y()) {
            m_dragRect = QRect();
        } else {
            m_dragRect = QRect(m_pressPoint, m_currentPoint).normalized();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void ChannelWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
}

void ChannelWidget::resizeEvent(QResizeEvent*)
{
}
