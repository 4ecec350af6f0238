/*
 * Routes the three buttons through plain slots to virtual methods, so a subclass changes what
 * closing or confirming does without touching the connections. Each show runs resetContent()
 * first.
 */
#include "BaseRightPushWidget.h"

#include "ConnectReport.h"
#include "ui_BaseRightPushWidget.h"

BaseRightPushWidget::BaseRightPushWidget(QWidget* parent)
    : QFrame(parent)
    , m_ui(new Ui::BaseRightPushWidget)
{
    m_ui->setupUi(this);
    // SIGNAL and SLOT names are resolved at run time: a renamed slot still compiles and only the
    // check reports it.
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_closeBtn, SIGNAL(clicked()), this, SLOT(onClose())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_cancelBtn, SIGNAL(clicked()), this, SLOT(onClose())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_okBtn, SIGNAL(clicked()), this, SLOT(onConfirm())));
}

BaseRightPushWidget::~BaseRightPushWidget()
{
    delete m_ui;
}

void BaseRightPushWidget::setTitle(const QString& title)
{
    m_ui->m_titleLable->setText(title);
}

void BaseRightPushWidget::addMainWidget(QWidget* widget)
{
    if (widget) {
        QGridLayout* layout = m_ui->m_mainLayout;
        // An empty grid still reports one row.
        const int row = layout->count() == 0 ? 0 : layout->rowCount();
        // In an empty grid the first widget gets row 0; rowCount() is then 1, so the second gets
        // row 1.
        layout->addWidget(widget, row, 0);
    }
}

void BaseRightPushWidget::setOkButtonEnabled(bool enabled)
{
    m_ui->m_okBtn->setEnabled(enabled);
}

void BaseRightPushWidget::hideButtons()
{
    m_ui->m_cancelBtn->hide();
    m_ui->m_okBtn->hide();
}

void BaseRightPushWidget::onClose()
{
    closePanel();
}

void BaseRightPushWidget::onConfirm()
{
    confirmPanel();
}

void BaseRightPushWidget::closePanel()
{
    // Hidden first, so directly connected receivers find the panel already closed.
    hide();
    emit signalHideWidget();
}

void BaseRightPushWidget::confirmPanel()
{
    emit signalOkWidget();
}

void BaseRightPushWidget::resetContent()
{
}

void BaseRightPushWidget::showEvent(QShowEvent* event)
{
    resetContent();
    QFrame::showEvent(event);
}
