/*
 * Shows a page's name beside a home button and passes that button's click on as signalHomePage. It
 * does not change pages itself: the widget that owns the title has to connect the signal.
 */
#include "ToolTitle.h"

#include "ui_ToolTitle.h"

#include <widgets/ConnectReport.h>

ToolTitle::ToolTitle(QWidget* parent)
    : velui::ShadowEffectWidget(parent, QColor(0, 0, 0, 50), QMargins(0, 0, 0, 0), 5.0, 2.0)
    , m_ui(new Ui::ToolTitle)
{
    m_ui->setupUi(this);
    m_ui->m_homeBtn->setData(tr("Home Page"),
                             QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/ic_forwardBack.png"),
                             QString(), QString());
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_homeBtn, SIGNAL(clicked()), this, SIGNAL(signalHomePage())));
}

ToolTitle::~ToolTitle()
{
    delete m_ui;
}

void ToolTitle::setTitle(const QString& title)
{
    m_ui->m_titleLabel->setText(title);
}
