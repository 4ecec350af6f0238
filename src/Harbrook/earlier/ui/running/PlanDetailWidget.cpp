/*
 * Wraps a generated form in a shadowed popup whose close button hides it rather than destroying
 * it, so the same instance can be shown again later.
 */
#include "running/PlanDetailWidget.h"

#include "ui_PlanDetailWidget.h"

#include <widgets/ConnectReport.h>

#include <QColor>
#include <QMargins>

PlanDetailWidget::PlanDetailWidget(QWidget* parent)
    : velui::ShadowEffectWidget(parent, QColor(0, 0, 0, 30), QMargins(0, 0, 0, 0), 5.0, 2.0)
    , m_ui(new Ui::PlanDetailWidget)
{
    m_ui->setupUi(this);
    initConnection();
}

PlanDetailWidget::~PlanDetailWidget()
{
    delete m_ui;
}

void PlanDetailWidget::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_closeBtn, SIGNAL(clicked()), this, SLOT(hide())));
}
