/*
 * Passes a start and an end time straight to and from the form's two time edits, which are where
 * the values are kept.
 */
#include "TimeWidget.h"

#include "ui_TimeWidget.h"

TimeWidget::TimeWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::TimeWidget)
{
    m_ui->setupUi(this);
}

TimeWidget::~TimeWidget()
{
    delete m_ui;
}

QTime TimeWidget::startTime() const
{
    return m_ui->timeEditStart->time();
}

QTime TimeWidget::endTime() const
{
    return m_ui->timeEditEnd->time();
}

void TimeWidget::setTime(const QTime& start, const QTime& end)
{
    m_ui->timeEditStart->setTime(start);
    m_ui->timeEditEnd->setTime(end);
}
