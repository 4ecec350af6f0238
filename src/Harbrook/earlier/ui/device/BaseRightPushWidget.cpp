/*
 * Builds the panel's frame and reduces its three buttons to two signals, with close and Cancel
 * sharing onClose(); acting on them is left to whoever listens.
 */
#include "device/BaseRightPushWidget.h"

#include "ui_BaseRightPushWidget.h"

#include <widgets/ConnectReport.h>

BaseRightPushWidget::BaseRightPushWidget(QWidget* parent)
    : QFrame(parent)
    , m_ui(new Ui::RightPushWidget)
{
    m_ui->setupUi(this);
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_closeBtn, SIGNAL(clicked()), this, SLOT(onClose())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_cancelBtn, SIGNAL(clicked()), this, SLOT(onClose())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_okBtn, SIGNAL(clicked()), this, SLOT(onConfirm())));
}

BaseRightPushWidget::~BaseRightPushWidget()
{
    delete m_ui;
}

void BaseRightPushWidget::addMainWidget(QWidget* content)
{
    // Null is ignored. The layout gives the content a parent inside this panel, which then
    // destroys it.
    if (content)
        m_ui->m_mainLayout->addWidget(content);
}

void BaseRightPushWidget::setTitle(const QString& text)
{
    m_ui->m_titleLable->setText(text);
}

void BaseRightPushWidget::onClose()
{
    emit signalHideWidget();
}

void BaseRightPushWidget::onConfirm()
{
    emit signalOkWidget();
}
