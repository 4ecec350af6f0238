/*
 * Runs the form that takes one device's address, port and login. The validators only limit what
 * can be typed; validate makes the full check and has to pass before fillDevice, which copies the
 * fields unchecked. fieldsOf ties each edit to its icon and tip line, and the checks, the
 * connections and the event filter all work from that list.
 */
#include "device/SingleIPWidget.h"

#include "ui_SingleIPWidget.h"

#include "cipher/CipherKeySettings.h"
#include "device/DeviceFields.h"

#include <velui_inputs.h>
#include <widgets/ConnectReport.h>

#include <QEvent>
#include <QIntValidator>
#include <QRegExpValidator>
#include <QVector>

#include <algorithm>

namespace {

// Borrowed pointers into the form; the struct owns nothing and is built anew by each fieldsOf
// call.
struct Field {
    velui::MultiStateLineEdit* edit;
    velui::Label* icon;
    TipMessageItem* tip;
};

// The four fields in the order of their checks.
QVector<Field> fieldsOf(Ui::SingleIPWidget* ui)
{
    // validate picks these entries by index, 0 to 3, so a row moved or inserted here needs its
    // index changed there.
    return {{ui->editIP, ui->ipAddressErrorLabel, ui->ipErrorFrame},
            {ui->editPort, ui->portAddressErrorLabel, ui->portErrorFrame},
            {ui->editUserName, ui->userNameAddressErrorLabel, ui->usernameErrorFrame},
            {ui->editPassword, ui->passwdAddressErrorLabel, ui->pwdErrorFrame}};
}

// Returns false so that a check can show its error and leave validate in one statement.
bool fail(const Field& field, const QString& message)
{
    field.edit->setLineEditState(velui::MultiStateLineEdit::ErrorState);
    field.tip->setText(message);
    field.tip->show();
    return false;
}

} // namespace

SingleIPWidget::SingleIPWidget(QWidget* parent)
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

void SingleIPWidget::initUi()
{
    static const QRegExp address(QStringLiteral(
        "((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])[\\.]){3}"
        "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])"));
    // A part above 255 or with a leading zero fits no alternative and cannot be typed.
    m_ui->editIP->setValidator(new QRegExpValidator(address, m_ui->editIP));
    m_ui->editIP->setFocus();

    // A number still too small, such as 80, can stand in the edit while it is typed, so validate
    // tests the range again.
    m_ui->editPort->setValidator(new QIntValidator(2000, 65535, m_ui->editPort));
    m_ui->editPort->setToolTip(tr("Device port ranges [2000~65535]."));
    m_ui->editPort->setText(QStringLiteral("8000"));

    static const QRegExp user(QStringLiteral("[^\"/*:<>?\\\\|]+"));
    m_ui->editUserName->setValidator(new QRegExpValidator(user, m_ui->editUserName));
    m_ui->editUserName->setMaxLength(32);

    m_ui->editPassword->setValidator(new velui::RegExpValidator(16, m_ui->editPassword));
    m_ui->editPassword->setEchoMode(QLineEdit::Password);
    m_ui->editPassword->setContextMenuPolicy(Qt::NoContextMenu);
    // setEchoMode sets this attribute too, so it is switched off after that call.
    m_ui->editPassword->setAttribute(Qt::WA_InputMethodEnabled, false);

    // The starting credentials are settings of the installation.
    AddDeviceCredentials start = earlierAddDeviceCredentials();
    m_ui->editUserName->setText(QString::fromLatin1(start.user.c_str()));
    m_ui->editPassword->setText(QString::fromLatin1(start.password.c_str()));
    // The edit has its own copy by now; the local one is overwritten before its memory is given
    // back.
    std::fill(start.password.begin(), start.password.end(), '\0');

    for (const Field& f : fieldsOf(m_ui)) {
        f.edit->installEventFilter(this);
        f.tip->hide();
    }
}

void SingleIPWidget::initConnection()
{
    for (const Field& f : fieldsOf(m_ui))
        HARBROOK_CHECK_CONNECT(connect(f.edit, SIGNAL(returnPressed()), this, SIGNAL(signalEnterHited())));
}

bool SingleIPWidget::validate()
{
    const QVector<Field> fields = fieldsOf(m_ui);
    if (m_ui->editIP->text().isEmpty())
        return fail(fields[0], tr("The IP address cannot be empty."));
    // The validator lets a part typed so far through ("10.0.0."): only a
    // whole dotted address goes on to the login.
    if (!DeviceFields::isIPv4Address(m_ui->editIP->text().trimmed()))
        return fail(fields[0], tr("The IP address is invalid."));
    // toInt gives 0 for an empty text, so the range check catches a missing port as well.
    const int port = m_ui->editPort->text().toInt();
    if (port < 2000 || port > 65535)
        return fail(fields[1], tr("Device port ranges [2000~65535]."));
    if (m_ui->editUserName->text().isEmpty())
        return fail(fields[2], tr("User name cannot be empty."));
    if (m_ui->editPassword->text().isEmpty())
        return fail(fields[3], tr("Password cannot be empty."));
    return true;
}

bool SingleIPWidget::fillDevice(ADD_DEVICE_INFO& device)
{
    // Only these four members are written; the rest of the record stays as the caller left it.
    device.DeviceIP = m_ui->editIP->text().trimmed();
    device.Port = m_ui->editPort->text().toInt();
    device.Username = m_ui->editUserName->text();
    device.Password = m_ui->editPassword->text();
    return true;
}

void SingleIPWidget::focusAddress()
{
    m_ui->editIP->setFocus();
}

bool SingleIPWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Only a mouse press clears the error; reaching the field with the Tab key leaves it shown.
    if (event->type() == QEvent::MouseButtonPress) {
        for (const Field& f : fieldsOf(m_ui)) {
            if (f.edit != watched)
                continue;
            f.icon->clear();
            f.edit->setLineEditState(velui::MultiStateLineEdit::RestoreState);
            if (f.tip->isVisible())
                f.tip->hide();
        }
    }
    // The press is passed on, so the edit still takes the focus and places its cursor.
    return QWidget::eventFilter(watched, event);
}
