/*
 * Guards the device forms' fields in stages. Validators filter keys as they are typed, markAddress
 * reacts to each edit of an address, and checkCommonFields judges the finished texts, because a
 * validator lets intermediate input stay in its field. The error functions only return a message
 * and touch no widget; fail is what shows it. Functions that change a field's look cast it to
 * MultiStateLineEdit without a check, so the fields passed in must be of that class.
 */
#include "DeviceFormSupport.h"

#include "DeviceFields.h"

#include <velui_inputs.h>
#include <widgets/TipMessageItem.h>

#include <QEvent>
#include <QRegExpValidator>

namespace DeviceFormSupport {

namespace {

const QRegExp &addressPattern()
{
    static const QRegExp pattern(QStringLiteral(
        "((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])[\\.]){3}"
        "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])"));
    return pattern;
}

class AddressValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // Never Invalid, because QLineEdit drops a key whose result is Invalid; the wrong text has
        // to stay visible for markAddress to flag it.
        return isAddress(input) ? Acceptable : Intermediate;
    }
};

} // namespace

bool isAddress(const QString &text)
{
    return addressPattern().exactMatch(text);
}

bool canBecomeAddress(const QString &text)
{
    // Empty groups pass, so "192.168." is still open to typing, while "1.2.3.4." splits into five
    // groups and is refused.
    const QStringList groups = text.trimmed().split(QLatin1Char('.'));
    if (groups.size() > 4)
        return false;
    for (const QString &group : groups) {
        for (const QChar c : group)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        // The length test also covers numbers too large for int, for which toInt gives 0 and would
        // slip under the 255 limit.
        if (group.size() > 3 || group.toInt() > 255 || (group.size() > 1 && group.startsWith(QLatin1Char('0'))))
            return false;
    }
    return true;
}

QValidator *addressValidator(QObject *parent)
{
    return new AddressValidator(parent);
}

void markAddress(QLineEdit *field, TipMessageItem *tip, const QString &message)
{
    auto *edit = static_cast<velui::MultiStateLineEdit *>(field);
    if (!canBecomeAddress(field->text())) {
        // Only a field already in the error look is restored, so ordinary typing does not reset
        // the state or hide the tip at every key.
        fail(tip, field, message);
    } else if (edit->lineEditState() == velui::MultiStateLineEdit::ErrorState) {
        edit->setLineEditState(velui::MultiStateLineEdit::RestoreState);
        tip->hide();
    }
}

QRegExpValidator *userNameValidator(QObject *parent)
{
    // An empty text is intermediate to this pattern, not invalid, which is why userNameError has
    // to test for it.
    static const QRegExp pattern(QStringLiteral("[^\"/*:<>?\\\\|]+"));
    return new QRegExpValidator(pattern, parent);
}

QValidator *nameValidator(QObject *parent)
{
    return new velui::RegExpValidator(kNameLength, parent);
}

QValidator *passwordValidator(QObject *parent)
{
    return new velui::RegExpValidator(kPasswordLength, parent);
}

QValidator *flowValidator(QObject *parent)
{
    // A number below the minimum, such as 5, can still be typed as the start of a longer one;
    // flowControlError catches it when it is left that way.
    return new QIntValidator(kFlowMin, kFlowMax, parent);
}

bool takes(QValidator *validator, const QString &text, int maxLength)
{
    if (maxLength >= 0 && text.size() > maxLength)
        return false;
    if (!validator)
        return true;
    // A field keeps text its validator finds intermediate; OK judges it.
    QString copy = text;
    // validate takes the text and cursor position by reference and may change them, hence the
    // copy.
    int position = copy.size();
    return validator->validate(copy, position) != QValidator::Invalid;
}

void setUpCommonFields(QLineEdit *port, QLineEdit *user, QLineEdit *password, QLineEdit *flow)
{
    port->setValidator(new QIntValidator(kPortMin, kPortMax, port));
    user->setValidator(userNameValidator(user));
    user->setMaxLength(kUserNameLength);
    password->setValidator(passwordValidator(password));
    password->setEchoMode(QLineEdit::Password);
    password->setAttribute(Qt::WA_InputMethodEnabled, false);
    flow->setValidator(flowValidator(flow));
    // The limit follows from kFlowMax: 99999 has five digits, so five characters fit.
    flow->setMaxLength(QString::number(kFlowMax).size());
    flow->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void clearErrors(const QList<FieldTip> &fields)
{
    for (const FieldTip &f : fields) {
        f.second->hide();
        static_cast<velui::MultiStateLineEdit *>(f.first)->setLineEditState(velui::MultiStateLineEdit::RestoreState);
    }
}

void onFieldPressed(const QList<FieldTip> &fields, QObject *watched)
{
    for (const FieldTip &f : fields) {
        // watched may be any object; one that is not in the list changes nothing.
        if (f.first != watched)
            continue;
        static_cast<velui::MultiStateLineEdit *>(f.first)->setLineEditState(velui::MultiStateLineEdit::RestoreState);
        if (f.second->isVisible())
            f.second->hide();
    }
}

bool fail(TipMessageItem *tip, QLineEdit *field, const QString &message)
{
    tip->setText(message);
    tip->show();
    if (field)
        static_cast<velui::MultiStateLineEdit *>(field)->setLineEditState(velui::MultiStateLineEdit::ErrorState);
    // The constant result lets a check report and leave in one statement, as checkCommonFields
    // does.
    return false;
}

namespace {
// Texts of the shared checks, translated in one context.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(DeviceFormSupport)
};
} // namespace

QString portError(const QString &text)
{
    // An empty field counts as 0.
    const int value = text.toInt();
    if (value < kPortMin || value > kPortMax)
        return Texts::tr("Device port ranges [2000~65535].");
    return QString();
}

QString userNameError(const QString &text)
{
    return text.isEmpty() ? Texts::tr("User name cannot be empty.") : QString();
}

QString passwordError(const QString &text)
{
    return text.isEmpty() ? Texts::tr("Password cannot be empty.") : QString();
}

QString flowControlError(const QString &text)
{
    // Empty passes here and becomes -1 in flowControlValue; "31" fails and "32" passes.
    if (!text.isEmpty() && text.toInt() < kFlowMin)
        return Texts::tr("Flow control can not be smaller than 32, or input nothing do not limit the speed.");
    return QString();
}

QString latin1Error(const QString &text)
{
    return DeviceFields::fitsLatin1(text) ? QString() : Texts::tr("Only Latin-1 characters can be stored in this field.");
}

bool checkCommonFields(const FieldTip &port, const FieldTip &user, const FieldTip &password, const FieldTip &flow)
{
    // Stops at the first failure, so one message appears at a time. Tips left from an earlier
    // check are not hidden here; clearErrors does that.
    QString message = portError(port.first->text());
    if (!message.isEmpty())
        return fail(port.second, port.first, message);
    message = userNameError(user.first->text());
    if (message.isEmpty())
        message = latin1Error(user.first->text());
    if (!message.isEmpty())
        return fail(user.second, user.first, message);
    message = passwordError(password.first->text());
    if (message.isEmpty())
        message = latin1Error(password.first->text());
    if (!message.isEmpty())
        return fail(password.second, password.first, message);
    // Only the tip line: the field keeps its look.
    message = flowControlError(flow.first->text());
    if (!message.isEmpty())
        return fail(flow.second, nullptr, message);
    return true;
}

int flowControlValue(const QString &text)
{
    // Blanks alone count as empty and give -1; " 512 " gives 512.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? -1 : trimmed.toInt();
}

} // namespace DeviceFormSupport
