#pragma once
// What the device entry forms share: their validators, the wiring of fields
// to their tip lines, and the checks of the entered texts.

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QString>

class QLineEdit;
class QObject;
class QRegExpValidator;
class QValidator;
class TipMessageItem;

namespace DeviceFormSupport {

// Limits of the entry forms' fields.
const int kNameLength = 32;
const int kUserNameLength = 32;
const int kPasswordLength = 16;
const int kPortMin = 2000;
const int kPortMax = 65535;
const int kFlowMin = 32;
const int kFlowMax = 99999;

// A field and the tip line under it.
using FieldTip = QPair<QLineEdit *, TipMessageItem *>;

// Four numbers 0..255 without leading zeros, joined by dots.
bool isAddress(const QString &text);
// Text that is an address or can still become one by typing on (blanks at
// either end aside).
bool canBecomeAddress(const QString &text);
// The validator of an address field: every key is taken, so the field holds
// what was typed; only a whole address is acceptable input.
QValidator *addressValidator(QObject *parent);
// Called as the user edits an address field: text that can no longer become
// an address shows the message in the tip line and the field's error look at
// once; text that can takes them away again.
void markAddress(QLineEdit *field, TipMessageItem *tip, const QString &message);
// One or more characters, none of " / * : < > ? \ |.
QRegExpValidator *userNameValidator(QObject *parent);
// The name and password fields: at most so many characters, none of them a
// control character.
QValidator *nameValidator(QObject *parent);
QValidator *passwordValidator(QObject *parent);
// The flow-control field: a number 32..99999.
QValidator *flowValidator(QObject *parent);
// The field would take the text if it were typed in: its validator does not
// refuse it and it is no longer than the field's limit (maxLength, when not
// negative). For texts that were not typed, such as a file's.
bool takes(QValidator *validator, const QString &text, int maxLength = -1);

// Validators, limits and input-method settings shared by the single and range
// forms: port, user name, password and flow control.
void setUpCommonFields(QLineEdit *port, QLineEdit *user, QLineEdit *password, QLineEdit *flow);

// Hides every tip line and gives every field its normal look.
void clearErrors(const QList<FieldTip> &fields);
// A mouse press in one of the fields: normal look, its tip line hidden.
void onFieldPressed(const QList<FieldTip> &fields, QObject *watched);
// Writes the message into the tip line and shows it; the field, when given,
// takes the error look. Returns false.
bool fail(TipMessageItem *tip, QLineEdit *field, const QString &message);

// The checks OK makes of the port, user name, password and flow-control
// fields' texts: the message, or an empty text when the text passes.
QString portError(const QString &text);
QString userNameError(const QString &text);
QString passwordError(const QString &text);
QString flowControlError(const QString &text);
// The device keeps its user name and password as Latin-1 text: a text with
// any other character gives the message (it would be stored with '?' in its
// place, a login the user never typed).
QString latin1Error(const QString &text);

// The checks of the port, user name (empty, then Latin-1), password (the
// same) and flow-control fields, in this order, each with the tip line under
// it; false at the first failure.
bool checkCommonFields(const FieldTip &port, const FieldTip &user, const FieldTip &password,
                       const FieldTip &flow);

// The flow-control field: empty is no limit (-1).
int flowControlValue(const QString &text);

} // namespace DeviceFormSupport
