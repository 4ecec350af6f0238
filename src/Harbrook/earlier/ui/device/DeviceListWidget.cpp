/*
 * Keeps each entry's identity in its Qt::UserRole data, so neither row numbers nor texts tell
 * which device is meant. A change of the selection reaches onSelectionChanged, which reads the
 * current entry's data and passes it on as the signal.
 */
#include "device/DeviceListWidget.h"

#include "ui_DeviceListWidget.h"

#include <widgets/ConnectReport.h>

#include <QListWidgetItem>

DeviceListWidget::DeviceListWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::DeviceListWidget)
{
    m_ui->setupUi(this);
    addAll();
    initConnect();
}

// The item is appended, so the list has to be empty for "All" to come first; the constructor and
// clearDevices both call this at such a moment.
void DeviceListWidget::addAll()
{
    auto* all = new QListWidgetItem(tr("All"), m_ui->deviceListWidget);
    all->setData(Qt::UserRole, -1);
}

DeviceListWidget::~DeviceListWidget()
{
    delete m_ui;
}

void DeviceListWidget::initConnect()
{
    HARBROOK_CHECK_CONNECT(
        connect(m_ui->deviceListWidget, SIGNAL(itemSelectionChanged()), this, SLOT(onSelectionChanged())));
}

void DeviceListWidget::addDevice(int deviceIndex, QString name)
{
    auto* item = new QListWidgetItem(name, m_ui->deviceListWidget);
    item->setData(Qt::UserRole, deviceIndex);
}

void DeviceListWidget::clearDevices()
{
    // All at once: taking a thousand entries out one by one makes the list
    // lay itself out a thousand times.
    QListWidget* list = m_ui->deviceListWidget;
    // Blocking keeps the selection that clear() drops from reaching onSelectionChanged. The former
    // state is put back afterwards, so a list the caller had already blocked stays blocked.
    const bool blocked = list->blockSignals(true);
    list->clear();
    addAll();
    list->blockSignals(blocked);
}

// -1 is always found, as "All" carries it.
bool DeviceListWidget::hasDevice(int deviceIndex) const
{
    for (int row = 0; row < m_ui->deviceListWidget->count(); ++row)
        if (m_ui->deviceListWidget->item(row)->data(Qt::UserRole).toInt() == deviceIndex)
            return true;
    return false;
}

int DeviceListWidget::currentDeviceId() const
{
    const QListWidgetItem* current = m_ui->deviceListWidget->currentItem();
    return current ? current->data(Qt::UserRole).toInt() : -2;
}

void DeviceListWidget::setSelectedCount(int count)
{
    m_ui->channelNum->setText(QString::number(count));
}

QListWidget* DeviceListWidget::listWidget() const
{
    return m_ui->deviceListWidget;
}

void DeviceListWidget::onSelectionChanged()
{
    const int id = currentDeviceId();
    // -2, no current entry, is held back; -1 passes because "All" is a valid choice.
    if (id >= -1)
        emit signalSelectDevice(id);
}
