/*
 * Turns the inputs of one device form into an ADD_DEVICE_INFO and back. The mode decides how the
 * shared address field is read: it picks the validator, the length limit, the check in validate()
 * and the record member that getDeviceInfo() fills. A caller loads a record with setDeviceInfo()
 * or sets the mode, lets the user type, and runs validate() before getDeviceInfo(), which copies
 * without checking. fields() pairs the inputs with their tip lines for the event filter, the Enter
 * relay and the clearing of tips.
 */
#include "SingleIPWidget.h"

#include "DeviceFields.h"
#include "DeviceFormSupport.h"
#include "ui_SingleIPWidget.h"

#include <velui_inputs.h>
#include <widgets/ConnectReport.h>

#include <QEvent>
#include <QRegExpValidator>

namespace {
// Longest domain name the address field takes in domain mode.
const int kDomainLength = 64;
}

SingleIPWidget::SingleIPWidget(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::SingleIPWidget)
{
    m_ui->setupUi(this);
    initUi();
    initConnection();
}

SingleIPWidget::~SingleIPWidget()
{
    delete m_ui;
}

// The list is built anew at each call from pointers that setupUi() fills, so it must not be used
// before that. An input added here gets the event filter, the hidden tip and the Enter relay, but
// its check has to be added to validate(), which names its fields itself.
QList<QPair<QLineEdit *, TipMessageItem *>> SingleIPWidget::fields() const
{
    return {{m_ui->editDeviceName, m_ui->deviceNameErrorFrame},
            {m_ui->editIP, m_ui->ipErrorFrame},
            {m_ui->editPort, m_ui->portErrorFrame},
            {m_ui->editUserName, m_ui->usernameErrorFrame},
            {m_ui->editPassword, m_ui->pwdErrorFrame},
            {m_ui->deviceStreamCtrlLineEdit, m_ui->flowCtrlErrorFrame}};
}

void SingleIPWidget::initUi()
{
    m_ui->editDeviceName->setValidator(DeviceFormSupport::nameValidator(m_ui->editDeviceName));
    // Fits the initial m_mode of 1; setMode() replaces this validator whenever it is called.
    m_ui->editIP->setValidator(DeviceFormSupport::addressValidator(m_ui->editIP));
    m_ui->editIP->setAttribute(Qt::WA_InputMethodEnabled, false);
    DeviceFormSupport::setUpCommonFields(m_ui->editPort, m_ui->editUserName, m_ui->editPassword,
                                         m_ui->deviceStreamCtrlLineEdit);
    for (const auto &f : fields()) {
        // Presses on an input go to that child widget, not to the form, so eventFilter() sees them
        // only through this filter.
        f.first->installEventFilter(this);
        f.second->hide();
    }
    m_ui->editDeviceName->setFocus();
}

void SingleIPWidget::initConnection()
{
    // QLineEdit sends returnPressed only when its validator accepts the text, so Enter in a
    // half-typed field may bring no signal.
    for (const auto &f : fields())
        HARBROOK_CHECK_CONNECT(connect(f.first, SIGNAL(returnPressed()), this, SIGNAL(signalEnterHited())));
    // textEdited follows the user's typing but not setText(), so loading a record does not mark
    // the address. The mode is read at each edit, which lets one connection serve both modes.
    HARBROOK_CHECK_CONNECT(connect(m_ui->editIP, &QLineEdit::textEdited, this, [this] {
        if (m_mode == 1)
            DeviceFormSupport::markAddress(m_ui->editIP, m_ui->ipErrorFrame, tr("The IP address is invalid."));
    }));
}

QString SingleIPWidget::nameError(const QString &name)
{
    return name.isEmpty() ? tr("The device name cannot be empty.") : QString();
}

// Blanks around the address are ignored by the form check, and getDeviceInfo() trims the same way,
// so the text stored is the text that was checked.
QString SingleIPWidget::addressError(const QString &address)
{
    if (address.isEmpty())
        return tr("The IP address cannot be empty.");
    // What goes on must be a whole address: it reaches logins and file names.
    if (!DeviceFormSupport::isAddress(address.trimmed()))
        return tr("The IP address is invalid.");
    return QString();
}

// The name goes first, then the address field, then the common fields. With an empty name and a
// bad port, only the name is reported. An empty message from nameError() or addressError() means
// that the field passed.
bool SingleIPWidget::validate()
{
    using DeviceFormSupport::fail;
    const bool addressMode = m_mode == 1;
    QString message = nameError(m_ui->editDeviceName->text());
    if (!message.isEmpty())
        return fail(m_ui->deviceNameErrorFrame, m_ui->editDeviceName, message);
    if (addressMode) {
        message = addressError(m_ui->editIP->text());
        if (!message.isEmpty())
            return fail(m_ui->ipErrorFrame, m_ui->editIP, message);
    } else {
        // What goes on must be a plain host name: it reaches logins.
        const QString domain = m_ui->editIP->text().trimmed();
        if (m_ui->editIP->text().isEmpty())
            return fail(m_ui->ipErrorFrame, m_ui->editIP, tr("Domain can not be empty."));
        if (!DeviceFields::isHostName(domain, kDomainLength))
            return fail(m_ui->ipErrorFrame, m_ui->editIP, tr("The domain name is invalid."));
    }
    return DeviceFormSupport::checkCommonFields({m_ui->editPort, m_ui->portErrorFrame},
                                                {m_ui->editUserName, m_ui->usernameErrorFrame},
                                                {m_ui->editPassword, m_ui->pwdErrorFrame},
                                                {m_ui->deviceStreamCtrlLineEdit, m_ui->flowCtrlErrorFrame});
}

// Run validate() first: toInt() gives 0 for a port text that is not a number, and the result here
// is no sign of bad input.
bool SingleIPWidget::getDeviceInfo(ADD_DEVICE_INFO &info)
{
    info.DeviceName = m_ui->editDeviceName->text();
    if (m_mode == 1)
        info.DeviceIP = m_ui->editIP->text().trimmed();
    else
        info.Domain = m_ui->editIP->text().trimmed();
    info.Port = m_ui->editPort->text().toInt();
    info.Username = m_ui->editUserName->text();
    info.Password = m_ui->editPassword->text();
    info.FlowCtrlValue = DeviceFormSupport::flowControlValue(m_ui->deviceStreamCtrlLineEdit->text());
    return true;
}

void SingleIPWidget::setDeviceInfo(const ADD_DEVICE_INFO &info, int mode)
{
    // The mode goes in before the texts, so that the address text meets the validator and length
    // limit of its own mode.
    setMode(mode);
    m_ui->editDeviceName->setText(info.DeviceName);
    m_ui->editIP->setText(mode == 1 ? info.DeviceIP : info.Domain);
    m_ui->editPort->setText(QString::number(info.Port));
    m_ui->editUserName->setText(info.Username);
    m_ui->editPassword->setText(info.Password);
    // A negative value means that no limit is set and leaves the field empty; 0 is a real value
    // and shows as "0".
    m_ui->deviceStreamCtrlLineEdit->setText(info.FlowCtrlValue < 0 ? QString() : QString::number(info.FlowCtrlValue));
}

void SingleIPWidget::setMode(int mode)
{
    m_mode = mode;
    // setValidator() does not delete the validator it replaces. The old one is kept here and
    // deleted once the field points to the new one, which requires addressValidator() to return a
    // new object at each call.
    QValidator *old = const_cast<QValidator *>(m_ui->editIP->validator());
    if (mode == 1) {
        m_ui->labelIP->setText(tr("IP Mode"));
        m_ui->editIP->setValidator(DeviceFormSupport::addressValidator(m_ui->editIP));
        // This is QLineEdit's default limit; it lifts the one that domain mode has set.
        m_ui->editIP->setMaxLength(32767);
    } else {
        m_ui->labelIP->setText(tr("Domain Mode"));
        // Accepts whatever is typed; the form of the name is checked later, in validate().
        m_ui->editIP->setValidator(new QRegExpValidator(QRegExp(QStringLiteral(".*")), m_ui->editIP));
        // Text already in the field is cut to this length too, not just later typing.
        m_ui->editIP->setMaxLength(kDomainLength);
    }
    delete old;
}

void SingleIPWidget::clearErrors()
{
    DeviceFormSupport::clearErrors(fields());
}

// Port and user name keep their text for the next device. Tips stay as they are; clearErrors()
// deals with those.
void SingleIPWidget::clear()
{
    m_ui->editDeviceName->clear();
    m_ui->editIP->clear();
    m_ui->editPassword->clear();
    m_ui->deviceStreamCtrlLineEdit->clear();
}

void SingleIPWidget::focusFirstField()
{
    m_ui->editDeviceName->setFocus();
}

bool SingleIPWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        DeviceFormSupport::onFieldPressed(fields(), watched);
    return QWidget::eventFilter(watched, event);
}
