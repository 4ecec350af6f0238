/*
 * Frames a page between a title and a bottom bar and passes the clicks on Home, OK and Cancel on
 * as its own signals. initUi has to run before initConnection, which connects the title created
 * there.
 */
#include "ToolWidget.h"

#include "frame/ToolTitle.h"
#include "ui_ToolWidget.h"

#include <widgets/ConnectReport.h>

ToolWidget::ToolWidget(QWidget* parent)
    : QFrame(parent)
    , m_ui(new Ui::ToolWidget)
{
    m_ui->setupUi(this);
    initUi();
    initConnection();
}

ToolWidget::~ToolWidget()
{
    delete m_ui;
}

void ToolWidget::initUi()
{
    m_toolTitle = new ToolTitle(this);
    m_toolTitle->setFixedHeight(57);
    m_ui->m_mainLayout->addWidget(m_toolTitle, 0, 0);
}

void ToolWidget::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_toolTitle, SIGNAL(signalHomePage()), this, SIGNAL(signalHomePage())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_okBtn, SIGNAL(clicked()), this, SIGNAL(signalOKButtonClicked())));
    HARBROOK_CHECK_CONNECT(
        connect(m_ui->m_cancelBtn, SIGNAL(clicked()), this, SIGNAL(signalCancelButtonClicked())));
}

void ToolWidget::addMainWidget(QWidget* widget)
{
    if (!widget)
        return;
    QGridLayout* layout = m_ui->m_mainLayout;
    // rowCount is the index of the first row not yet in the grid: with rows 0 and 1 present it is
    // 2, so the widget shares no cell with earlier ones.
    layout->addWidget(widget, layout->rowCount(), 0);
}

void ToolWidget::setTitle(const QString& title)
{
    m_toolTitle->setTitle(title);
}

QPushButton* ToolWidget::okButton() const
{
    return m_ui->m_okBtn;
}

QPushButton* ToolWidget::cancelButton() const
{
    return m_ui->m_cancelBtn;
}

void ToolWidget::hideBottomWidget()
{
    m_ui->bottomWidget->hide();
}

void ToolWidget::hideTitle()
{
    m_toolTitle->hide();
}
