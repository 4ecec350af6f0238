/*
 * Takes a plan name from the line edit, checks it on OK or Return, and passes it on with the plan
 * id, staying open until one of the two answer slots is called. The name in m_name changes only in
 * setPlanName and onNameValid, so a refused or abandoned entry leaves the previous one in place.
 * Window activation, key and mouse handling all run through eventFilter, which watches both the
 * popup and its line edit.
 */
#include "plan/SetPlanNameWidget.h"

#include "ui_SetPlanNameWidget.h"

#include <velui_inputs.h>
#include <velui_views.h>
#include <widgets/ConnectReport.h>
#include <widgets/TipMessageItem.h>

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QRegExp>
#include <QStringList>

namespace {

const int kMaxNameLength = 32;

} // namespace

SetPlanNameWidget::SetPlanNameWidget(QWidget* parent)
    : velui::ShadowEffectWidget(parent, QColor(0, 0, 0, 20), QMargins(6, 6, 8, 8), 20.0, 2.0)
    , m_ui(new Ui::SetPlanNameWidget)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, true);
    installEventFilter(this);
    m_ui->lineEdit->installEventFilter(this);
    initUi();
    initConnection();
}

SetPlanNameWidget::~SetPlanNameWidget()
{
    delete m_ui;
}

QString SetPlanNameWidget::refusedPattern()
{
    static const char refused[] = {'\'', '\\', '/', ':', '*', '?', '"', '<', '>', '|'};
    QStringList parts;
    for (char c : refused) {
        parts << QRegExp::escape(QString(QLatin1Char(c)));
    }
    return QLatin1Char('(') + parts.join(QLatin1Char('|')) + QLatin1Char(')');
}

void SetPlanNameWidget::initUi()
{
    m_ui->lineEdit->setText(m_name);
    hideError();
    // The line edit is the validator's parent and deletes it.
    m_ui->lineEdit->setValidator(new velui::RegExpValidator(
        kMaxNameLength, QRegExp(refusedPattern(), Qt::CaseSensitive, QRegExp::RegExp), m_ui->lineEdit));
    fitSize();
}

void SetPlanNameWidget::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_confirmBtn, SIGNAL(clicked()), this, SLOT(onClickOKBtn())));
}

void SetPlanNameWidget::fitSize()
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(12);
    const int labelWidth = QFontMetrics(font).horizontalAdvance(m_ui->m_planNameLabel->text());
    // The width follows the translated label: a text 60 pixels wide gives 359.
    setFixedWidth(labelWidth + 299);
    setFixedHeight(172);
}

void SetPlanNameWidget::setPlanName(const QString& name)
{
    m_name = name;
    m_ui->lineEdit->setText(name);
    hideError();
}

void SetPlanNameWidget::setPlanId(int planId)
{
    m_planId = planId;
}

QLineEdit* SetPlanNameWidget::lineEdit() const
{
    return m_ui->lineEdit;
}

TipMessageItem* SetPlanNameWidget::errorFrame() const
{
    return m_ui->errorFrame;
}

bool SetPlanNameWidget::isErrorShown() const
{
    // isHidden tells whether the frame itself was hidden, so the answer does not depend on the
    // popup being on screen, as isVisible would.
    return !m_ui->errorFrame->isHidden();
}

void SetPlanNameWidget::showError(const QString& text, bool withIcon)
{
    m_ui->lineEdit->setFocus();
    m_ui->errorFrame->setText(text);
    m_ui->errorFrame->show();
    if (withIcon) {
        m_ui->errorLabel->show();
    }
}

void SetPlanNameWidget::hideError()
{
    m_ui->errorFrame->hide();
    m_ui->errorLabel->hide();
}

void SetPlanNameWidget::onClickOKBtn()
{
    // Only this copy is trimmed; the field keeps what was typed. A name of blanks alone becomes
    // empty and is refused.
    const QString text = m_ui->lineEdit->text().trimmed();
    if (text.isEmpty()) {
        showError(tr("Schedule name cannot be empty."), true);
        return;
    }
    if (!velui::IsInputValid(text)) {
        showError(tr("Nick name is Invalid."), true);
        return;
    }
    emit signalNewName(text, m_planId);
}

void SetPlanNameWidget::onClickClearBtn()
{
    m_ui->lineEdit->clear();
    hideError();
}

void SetPlanNameWidget::onNameRepeat()
{
    showError(tr("Nick name is repeat."), false);
}

void SetPlanNameWidget::onNameValid()
{
    // The field is read again and trimmed as in onClickOKBtn. The name is stored before the
    // signal, so a directly connected slot already gets it from planName().
    m_name = m_ui->lineEdit->text().trimmed();
    emit signalNewNameOk();
    hide();
}

bool SetPlanNameWidget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        // The line edit is watched too, so the test limits hiding to the popup's own deactivation.
        if (watched == this) {
            hide();
        }
        return false;
    case QEvent::WindowActivate:
        m_ui->lineEdit->setFocus();
        return false;
    case QEvent::MouseButtonPress:
        if (watched == m_ui->lineEdit) {
            hideError();
        }
        // The press is passed on, so the line edit still places its cursor.
        return false;
    case QEvent::KeyPress: {
        // Return in the name confirms it, as OK does.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_ui->lineEdit && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            onClickOKBtn();
            // The key is consumed here, so the line edit does not handle it a second time.
            return true;
        }
        return false;
    }
    default:
        return velui::ShadowEffectWidget::eventFilter(watched, event);
    }
}
