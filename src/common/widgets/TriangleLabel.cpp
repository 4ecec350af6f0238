/*
 * Fills the upper left half of the label in red and writes a white text in it, without calling
 * QLabel's own painting. QLabel::setText() is not virtual, so a call through a QLabel pointer does
 * not reach the corner text.
 */
#include "TriangleLabel.h"

#include <QPainter>
#include <QPolygon>

TriangleLabel::TriangleLabel(QWidget* parent)
    : QLabel(parent)
{
}

void TriangleLabel::setText(const QString& text)
{
    m_cornerText = text;
    update();
}

void TriangleLabel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    const QColor red(0xFA, 0x32, 0x39);
    painter.setPen(red);
    painter.setBrush(red);
    QPolygon triangle;
    triangle << QPoint(0, 0) << QPoint(width(), 0) << QPoint(0, height());
    painter.drawPolygon(triangle);
    painter.setPen(Qt::white);
    // The far corner of this box, (width / 2, height / 2), lies on the diagonal, so the box is the
    // largest of its shape inside the triangle.
    painter.drawText(QRect(0, 0, width() / 2, height() / 2), Qt::AlignRight, m_cornerText);
}
