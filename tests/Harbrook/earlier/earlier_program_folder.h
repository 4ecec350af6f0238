#pragma once
// A temporary program folder for the earlier build's tests: the shipped
// "Quayhold.db" and a key settings file holding the current build's test
// pairs and the earlier build's entries. Set it up before the first database
// or cipher use of the process.
#include "program_folder.h"

#include <QByteArray>
#include <QString>

namespace harbrook_test {

// The earlier build's entries of the test key settings.
inline const char *earlierTestKeyEntries()
{
    return "EarlierKey=k3y:Of.theEarly!\nEarlierIV=4827150396284715\nEarlierSamplePassword=abc12345\n";
}

inline QByteArray earlierTestKeySettings()
{
    return QByteArray(testKeySettings()) + earlierTestKeyEntries();
}

} // namespace harbrook_test
