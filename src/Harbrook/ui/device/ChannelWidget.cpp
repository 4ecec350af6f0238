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
        m_flowLayout->addWidget(row);
    }
}

void ChannelWidget::clear()
{
    // Deletes what the layout holds, which is every row given by setItems,
    // also when setItems ran twice without a clear in between.
    while (QLayoutItem* item = m_flowLayout->takeAt(0)) {
        QWidget* row = item->widget();
        delete item;
        if (row) {
            row->setParent(nullptr);
            delete row;
        }
    }
    m_items.clear();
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
