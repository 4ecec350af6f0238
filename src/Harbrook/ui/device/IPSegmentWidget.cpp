/*
 * Turns a typed IPv4 range and one shared login into a list of device entries. validate() checks
 * the fields from the top down and stops at the first failure, which it reports in the error frame
 * of the field concerned. collectDevices() then reads the same fields again without checking them,
 * so it has to follow a validate() that returned true, with no edit in between. fields() pairs the
 * inputs with their error frames and serves the constructor, the event filter and clearErrors()
 * alike.
 */
#include "IPSegmentWidget.h"

#include "DeviceFormSupport.h"
#include "ui_IPSegmentWidget.h"

#include <IPGenerator.h>
#include <velui_views.h>
#include <widgets/ConnectReport.h>

#include <QEvent>

IPSegmentWidget::IPSegmentWidget(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::IPSegmentWidget)
{
    m_ui->setupUi(this);
    m_ui->editStartIP->setValidator(DeviceFormSupport::addressValidator(m_ui->editStartIP));
    m_ui->editEndIP->setValidator(DeviceFormSupport::addressValidator(m_ui->editEndIP));
    DeviceFormSupport::setUpCommonFields(m_ui->editPort, m_ui->editUserName, m_ui->editPassword,
                                         m_ui->deviceStreamCtrlLineEdit);
    // Return pressed in any of the fields leaves the form as signalEnterHited, and the filter
    // installed here is what lets eventFilter() see mouse presses on them. The error frames start
    // hidden.
    for (const auto &f : fields()) {
        f.first->installEventFilter(this);
        HARBROOK_CHECK_CONNECT(connect(f.first, SIGNAL(returnPressed()), this, SIGNAL(signalEnterHited())));
        f.second->hide();
    }
    // textEdited fires for typing only, not for setText() or clear(), so emptying the form from
    // code does not mark the addresses as invalid.
    HARBROOK_CHECK_CONNECT(connect(m_ui->editStartIP, &QLineEdit::textEdited, this, [this] {
        DeviceFormSupport::markAddress(m_ui->editStartIP, m_ui->startIpErrorFrame, tr("The IP address is invalid."));
    }));
    HARBROOK_CHECK_CONNECT(connect(m_ui->editEndIP, &QLineEdit::textEdited, this, [this] {
        DeviceFormSupport::markAddress(m_ui->editEndIP, m_ui->ipErrorFrame, tr("The IP address is invalid."));
    }));
}

IPSegmentWidget::~IPSegmentWidget()
{
    // The Ui object is a plain struct outside Qt's parent tree and needs its own delete; the
    // widgets it points to are children of this widget and go with it.
    delete m_ui;
}

QList<QPair<QLineEdit *, TipMessageItem *>> IPSegmentWidget::fields() const
{
    return {{m_ui->editStartIP, m_ui->startIpErrorFrame},
            {m_ui->editEndIP, m_ui->ipErrorFrame},
            {m_ui->editPort, m_ui->portErrorFrame},
            {m_ui->editUserName, m_ui->usernameErrorFrame},
            {m_ui->editPassword, m_ui->pwdErrorFrame},
            {m_ui->deviceStreamCtrlLineEdit, m_ui->flowCtrlErrorFrame}};
}

bool IPSegmentWidget::validate()
{
    using DeviceFormSupport::fail;
    const QString start = m_ui->editStartIP->text();
    const QString end = m_ui->editEndIP->text();
    if (start.isEmpty())
        return fail(m_ui->startIpErrorFrame, m_ui->editStartIP, tr("The IP address cannot be empty."));
    if (!DeviceFormSupport::isAddress(start))
        return fail(m_ui->startIpErrorFrame, m_ui->editStartIP, tr("The IP address is invalid."));
    if (end.isEmpty())
        return fail(m_ui->ipErrorFrame, m_ui->editEndIP, tr("The IP address cannot be empty."));
    if (!DeviceFormSupport::isAddress(end))
        return fail(m_ui->ipErrorFrame, m_ui->editEndIP, tr("The IP address is invalid."));
    const QStringList from = start.split(QLatin1Char('.'));
    const QStringList to = end.split(QLatin1Char('.'));
    if (from.size() != 4 || to.size() != 4)
        return false;
    // With the first two numbers equal, the size of the range depends on the last two alone, which
    // the arithmetic below relies on. Faults of the range as a whole are shown at the end address
    // and pass no field to fail().
    if (from[0] != to[0] || from[1] != to[1])
        return fail(m_ui->ipErrorFrame, nullptr,
                    tr("The first 2 decimal numbers of the two IP addresses should be the same."));
    const int third = to[2].toInt() - from[2].toInt();
    if (third < 0 || (third == 0 && to[3].toInt() < from[3].toInt()))
        return fail(m_ui->ipErrorFrame, nullptr, tr("The end IP address cannot be smaller than the start IP address."));
    // Each address is one login; more than the device list can ever hold
    // would be visited in vain.
    const int count = third * 256 + to[3].toInt() - from[3].toInt() + 1;
    if (count > MAX_DEVICE_NUM)
        return fail(m_ui->ipErrorFrame, nullptr,
                    tr("The IP segment holds %1 addresses; at most %2 devices can be added.")
                        .arg(count)
                        .arg(MAX_DEVICE_NUM));
    // A trial run: the list is dropped, and only whether the generator yields anything matters. It
    // comes after the size check, so an oversized range is never expanded.
    QVector<QString> addresses;
    IPGenerator::getIPv4Address(start, end, addresses);
    if (addresses.isEmpty())
        return fail(m_ui->ipErrorFrame, nullptr, tr("The IP address range is invalid."));
    m_ui->ipErrorFrame->hide();

    return DeviceFormSupport::checkCommonFields({m_ui->editPort, m_ui->portErrorFrame},
                                                {m_ui->editUserName, m_ui->usernameErrorFrame},
                                                {m_ui->editPassword, m_ui->pwdErrorFrame},
                                                {m_ui->deviceStreamCtrlLineEdit, m_ui->flowCtrlErrorFrame});
}

bool IPSegmentWidget::collectDevices(QVector<ADD_DEVICE_INFO> &devices)
{
    // Entries are appended, so what the caller already has in the list stays. The login, port and
    // flow-control values are the same in each entry; only name and address differ.
    QVector<QString> addresses;
    IPGenerator::getIPv4Address(m_ui->editStartIP->text(), m_ui->editEndIP->text(), addresses);
    for (const QString &address : qAsConst(addresses)) {
        ADD_DEVICE_INFO entry;
        entry.DeviceName = address.trimmed();
        entry.DeviceIP = address.trimmed();
        entry.Port = m_ui->editPort->text().toInt();
        entry.Username = m_ui->editUserName->text();
        entry.Password = m_ui->editPassword->text();
        entry.FlowCtrlValue = DeviceFormSupport::flowControlValue(m_ui->deviceStreamCtrlLineEdit->text());
        devices.append(entry);
    }
    return true;
}

void IPSegmentWidget::clearErrors()
{
    DeviceFormSupport::clearErrors(fields());
}

void IPSegmentWidget::clear()
{
    // The port and the user name are left standing for the next range.
    m_ui->editStartIP->clear();
    m_ui->editEndIP->clear();
    m_ui->editPassword->clear();
    m_ui->deviceStreamCtrlLineEdit->clear();
}

void IPSegmentWidget::focusFirstField()
{
    m_ui->editStartIP->setFocus();
}

bool IPSegmentWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The press is only observed: the base class returns false, so the field still receives it and
    // takes the focus as usual.
    if (event->type() == QEvent::MouseButtonPress)
        DeviceFormSupport::onFieldPressed(fields(), watched);
    return QWidget::eventFilter(watched, event);
}
