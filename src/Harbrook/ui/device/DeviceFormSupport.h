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

// The checks of the port, user name, password and flow-control fields, in
// this order, each with the tip line under it; false at the first failure.
bool checkCommonFields(const FieldTip &port, const FieldTip &user, const FieldTip &password,
                       const FieldTip &flow);

// The flow-control field: empty is no limit (-1).
int flowControlValue(const QString &text);

} // namespace DeviceFormSupport
