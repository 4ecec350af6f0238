#pragma once
// Shared set-up of the configuration window's tests: a temporary program
// folder (its path holds a blank) with a copy of the shipped database, three
// backup drives D, E and F in temporary folders, a private configuration
// home for the start-with-session entry, and a test CA for the mail client.

#include "widget_input.h"

#include <settings/settings.h>
#include <velui_testing.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <memory>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace testpki {
struct Identity;
}

namespace config_test {

// Paths and identities made once for the whole test program.
struct Paths {
    QString programFolder;
    QString configHome;
    QString driveFolder[3]; // D, E, F
};
const Paths& paths();
const testpki::Identity& serverIdentity();

// Stored settings at the start of each test: the record defaults with drive D
// chosen.
SYSTEM_CONFIG baseSystem();

// The settings as stored in the database (read back by fresh objects).
SYSTEM_CONFIG storedSystem();
MAIL_CONFIG storedMail();

void exec(const char* sql);

// Every test starts from the base settings, no triggers, no autostart entry,
// and the toolkit's test hook on.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    velui::testing::ScopedHook m_hook;
};

template <class T>
T* child(const QWidget* root, const char* name)
{
    T* widget = root->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

using harbrook_test::clickIndicator;
using harbrook_test::typeInto;
// Waits until a transient tip was shown (at most timeoutMs); its text, or
// an empty text.
QString waitForTip(int timeoutMs = 20000);
QString autostartEntry();

} // namespace config_test
