/*
 * Shows a strip of page buttons and turns a click into the number of the page to open. initUi
 * gives five buttons their caption and image; initConnection puts all six into one button group,
 * whose ids go out through signalShowWidget. The bar only reports the click, and the receiver of
 * the signal switches the pages.
 */
#include "ToolBar.h"

#include "ui_ToolBar.h"

#include <widgets/ConnectReport.h>

#include <QButtonGroup>
#include <QPainter>

namespace {
const QString kIconFolder = QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/");
}

ToolBar::ToolBar(QWidget* parent)
    : velui::ShadowEffectWidget(parent, QColor(0, 0, 0, 50), QMargins(0, 0, 0, 4), 5.0, 2.0)
    , m_ui(new Ui::ToolBar)
{
    m_ui->setupUi(this);
    initUi();
    initConnection();
}

ToolBar::~ToolBar()
{
    delete m_ui;
}

void ToolBar::initUi()
{
    // The first image's name has a blank before ".png", as the skin names it.
    m_ui->m_immediateBackupBtn->setData(tr("Immediate backup"), kIconFolder + QStringLiteral("ic_backnow .png"),
                                        QString(), QString());
    m_ui->m_planBackupBtn->setData(tr("Plan backup"), kIconFolder + QStringLiteral("ic_planbackup.png"), QString(),
                                   QString());
    m_ui->m_recordSearchBtn->setData(tr("Record Search"), kIconFolder + QStringLiteral("ic_recordsearch.png"),
                                     QString(), QString());
    m_ui->m_logSearchBtn->setData(tr("Log Search"), kIconFolder + QStringLiteral("ic_logsearch.png"), QString(),
                                  QString());
    m_ui->m_deviceManagerBtn->setData(tr("Device Management"), kIconFolder + QStringLiteral("ic_device.png"),
                                      QString(), QString());
}

void ToolBar::initConnection()
{
    m_buttonGroup = new QButtonGroup(this);
    // The main window uses the id as an index into its page array, so these numbers and its Page
    // values have to change together.
    m_buttonGroup->addButton(m_ui->m_immediateBackupBtn, 0);
    m_buttonGroup->addButton(m_ui->m_planBackupBtn, 1);
    m_buttonGroup->addButton(m_ui->m_recordSearchBtn, 2);
    m_buttonGroup->addButton(m_ui->m_logSearchBtn, 3);
    m_buttonGroup->addButton(m_ui->m_deviceManagerBtn, 4);
    m_buttonGroup->addButton(m_ui->m_configBtn, 5);
    HARBROOK_CHECK_CONNECT(connect(m_buttonGroup, SIGNAL(idClicked(int)), this, SIGNAL(signalShowWidget(int))));
}

void ToolBar::paintEvent(QPaintEvent* event)
{
    // The base class's paintEvent is not called: the bar fills its whole rectangle with white, and
    // without a pen there is no outline.
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setBrush(QBrush(Qt::white));
    painter.setPen(Qt::NoPen);
    painter.drawRect(rect());
}
