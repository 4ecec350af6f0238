#pragma once
// Stand-in for Windows' automatic log-on settings: the Winlogon values
// "AutoAdminLogon" and "DefaultUserName" and the security authority's private
// data "DefaultPassword", which Windows reads at its start to log an account
// on without asking.
//
// Linux has no counterpart (the desktop's own log-in manager decides), so the
// values live in this process's memory only, for the tests: nothing is
// written to disk and nothing is logged; the password is wiped when it is
// replaced or reset. Thread-safe.

#include <QString>

namespace windows_logon {

// "1" when an account is logged on automatically, "0" when not; empty until
// something was written.
QString autoAdminLogon();
QString defaultUserName();
QString defaultPassword();

// Turns the automatic log-on of the account on ("1", then the name and the
// password) when userName is not empty; otherwise only sets AutoAdminLogon
// to "0" and leaves the stored name and password as they are.
void enableAutoLogon(const QString& userName, const QString& password);
// AutoAdminLogon "0"; the stored name and password stay.
void disableAutoLogon();

// Forgets every value (tests).
void reset();

} // namespace windows_logon
