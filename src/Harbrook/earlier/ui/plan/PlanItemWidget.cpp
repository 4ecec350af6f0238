/*
 * Turns presses over two icon areas into edit and remove requests. The icons are hit-tested by
 * rectangle here, and a press only sets a mark that the release acts on.
 */
#include "plan/PlanItemWidget.h"

#include "ui_PlanItemWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

PlanItemWidget::PlanItemWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::PlanItemWidget)
{
    ui->setupUi(this);
    showIcons(false);
}

PlanItemWidget::~PlanItemWidget()
{
    delete ui;
}

QRect PlanItemWidget::editRect() const
{
    // Both icon areas hang on the right edge: at a width of 200 this one covers x 142 to 165 and
    // removeRect 172 to 195.
    return QRect(width() - 58, 4, 24, 24);
}

QRect PlanItemWidget::removeRect() const
{
    return QRect(width() - 28, 4, 24, 24);
}

void PlanItemWidget::showIcons(bool on)
{
    ui->m_writeNameBtn->setVisible(on);
    ui->m_removeBtn->setVisible(on);
}

void PlanItemWidget::enterEvent(QEvent* event)
{
    m_hovered = true;
    showIcons(true);
    QWidget::enterEvent(event);
}

void PlanItemWidget::leaveEvent(QEvent* event)
{
    m_hovered = false;
    showIcons(false);
    QWidget::leaveEvent(event);
}

void PlanItemWidget::mousePressEvent(QMouseEvent* event)
{
    if (m_hovered) {
        if (editRect().contains(event->pos()))
            m_editPressed = true;
        if (removeRect().contains(event->pos()))
            m_removePressed = true;
    }
    // Ignored here, so the list makes the row current.
    QWidget::mousePressEvent(event);
}

void PlanItemWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_hovered) {
        if (m_editPressed) {
            m_editPressed = false;
            emit signalEdit();
        }
        if (m_removePressed) {
            // The mark is cleared before the signal, because the list's handler takes away the row
            // this widget lies on.
            m_removePressed = false;
            emit signalRemove();
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void PlanItemWidget::paintEvent(QPaintEvent*)
{
    // A plain QWidget subclass paints no style sheet background unless it draws PE_Widget itself.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
