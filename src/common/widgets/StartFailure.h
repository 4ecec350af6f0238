#pragma once
// A start that cannot go on, in both builds: the database check made before
// anything is written, and the one warning that names the fault.

#include <QString>

// Empty while the program's database is open and readable. Otherwise the
// message that stops the start: the database file (named by its full path)
// is missing or cannot be read, with what the open found (not a database,
// damaged anywhere in the file, no tables, ...), and it is to be restored
// from a copy. The first call opens the database from the program folder; the
// file is only read.
QString databaseStartError();

// Shows the message as the one warning of a stopped start (the toolkit's
// warning box, with no parent) and writes it to the standard error.
void showStartFailure(const QString& message);
