/*
 * Ties the form's buttons, list and count label to one DeviceListModel. Both addRow methods append
 * to the model and then set the label from its row count, so a row added through model() directly
 * would leave the label behind. A click on "Add" is passed on as the page's own signal for its
 * owner to handle.
 */
#include "device/DeviceManagementMainPage.h"

#include "ui_DeviceManagementMainPage.h"

#include "device/DeviceFeedback.h"
#include "device/DeviceListModel.h"

#include <widgets/ConnectReport.h>

#include <QHeaderView>

DeviceManagementMainPage::DeviceManagementMainPage(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::DeviceManagementMainPage)
{
    m_ui->setupUi(this);
    m_ui->m_addBtn->setData(tr("Add"), DeviceFeedback::icon("add_nor.png"), QString(), QString());
    m_ui->m_detelBtn->setData(tr("Delete"), DeviceFeedback::icon("ic_empty.png"), QString(), QString());
    initConnection();
    m_model = new DeviceListModel(this);
    // The model brings the columns, so it is set before the resize below, which would otherwise
    // find no section. The view does not own the model; the page does, as its parent.
    m_ui->treeView->setModel(m_model);
    // The check column as wide as its box, as the rows' boxes sit.
    m_ui->treeView->header()->resizeSection(DeviceListModel::CheckColumn, 40);
}

DeviceManagementMainPage::~DeviceManagementMainPage()
{
    // The form object is no QObject child and needs this delete; the widgets it set up and the
    // model go with the page.
    delete m_ui;
}

void DeviceManagementMainPage::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_addBtn, SIGNAL(clicked()), this, SIGNAL(signalAddDevice())));
}

DeviceListView* DeviceManagementMainPage::view() const
{
    return m_ui->treeView;
}

void DeviceManagementMainPage::addRow(const DEVICE_INFO& device)
{
    m_model->addRow(device);
    m_ui->m_deviceNumLabel->setText(QString::number(m_model->rowCount()));
}

void DeviceManagementMainPage::addRow(const QString& name, const QString& address, int port)
{
    m_model->addRow(name, address, port);
    m_ui->m_deviceNumLabel->setText(QString::number(m_model->rowCount()));
}
