/*
 * Edits one plan name and settles it with the owner inside a single click. OK makes the local
 * checks and emits signalNewName; the owner's answer comes back as a nested call to onNameRepeat
 * or onNameValid. m_name keeps the name accepted last, and m_refused carries a refusal out of the
 * nested signalNewNameOk call.
 */
#include "plan/SetPlanNameWidget.h"

#include "ui_SetPlanNameWidget.h"

#include <velui_views.h>
#include <widgets/ConnectReport.h>

#include <QEvent>

SetPlanNameWidget::SetPlanNameWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::SetPlanNameWidget)
{
    ui->setupUi(this);
    // The widget filters its own events, which is why eventFilter compares watched with this.
    installEventFilter(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui->lineEdit->setText(m_name);
    clearError();
    HARBROOK_CHECK_CONNECT(connect(ui->m_confirmBtn, SIGNAL(clicked()), this, SLOT(onClickOKBtn())));
}

SetPlanNameWidget::~SetPlanNameWidget()
{
    delete ui;
}

void SetPlanNameWidget::setName(const QString& text)
{
    m_name = text;
    ui->lineEdit->setText(text);
    clearError();
}

QLineEdit* SetPlanNameWidget::lineEdit() const
{
    return ui->lineEdit;
}

QString SetPlanNameWidget::errorText() const
{
    return ui->errorTipLabel->text();
}

bool SetPlanNameWidget::isWarningShown() const
{
    // isHidden looks at the icon's own state, so the answer holds even while the pop-up itself is
    // not on screen.
    return !ui->m_warningIconLabel->isHidden();
}

void SetPlanNameWidget::showError(const QString& text)
{
    ui->lineEdit->setFocus();
    ui->errorTipLabel->setText(text);
    ui->m_warningIconLabel->show();
}

void SetPlanNameWidget::clearError()
{
    ui->errorTipLabel->clear();
    ui->m_warningIconLabel->hide();
}

void SetPlanNameWidget::onClickOKBtn()
{
    const QString text = ui->lineEdit->text().trimmed();
    if (text.isEmpty())
        showError(tr("Schedule name cannot be empty."));
    else if (velui::IsInputValid(text))
        emit signalNewName(text);
    else
        showError(tr("Nick name is Invalid."));
}

void SetPlanNameWidget::onClickClearBtn()
{
    ui->lineEdit->clear();
    clearError();
}

void SetPlanNameWidget::onNameRepeat()
{
    showError(tr("Nick name is repeat."));
}

void SetPlanNameWidget::onNameValid()
{
    // Taken before the emit, so a receiver can read the accepted text through name().
    m_name = ui->lineEdit->text().trimmed();
    // Must be reset before the emit: refuseName sets it during delivery and the test below reads
    // it. This relies on direct connections; a queued receiver would refuse only after the pop-up
    // had hidden.
    m_refused = false;
    emit signalNewNameOk();
    if (!m_refused)
        hide();
}

void SetPlanNameWidget::refuseName(const QString& text)
{
    m_refused = true;
    showError(text);
}

bool SetPlanNameWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::WindowDeactivate)
        hide();
    return QWidget::eventFilter(watched, event);
}
