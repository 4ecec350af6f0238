#pragma once
// Shared set-up of the earlier configuration window's tests: a temporary
// program folder (its path holds a blank) with the shipped database and the
// earlier key entries, one drive D in a temporary folder, a private
// configuration home for the autostart entry, the skin, and a record of the
// debug output.
#include "settings/settings.h"
#include "widget_input.h"

#include <velui_testing.h>

#include <gtest/gtest.h>

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace earlier_config_test {

struct Paths {
    QString programFolder;
    QString configHome;
};
const Paths& paths();

// Runs the current build's side (current_settings_peer) on the program
// folder; its output as key=value pairs.
QMap<QString, QString> runCurrentBuild(const char* command);

void exec(const char* sql);

// What the settings tables hold, read by fresh settings objects.
SYSTEM_CONFIG storedSystem();
MAIL_CONFIG storedMail();

// Every debug line (qDebug and the toolkit's debug messages) since the last
// clearDebugLines.
QStringList debugLines();
void clearDebugLines();

QString autostartEntry();

// Every test starts from empty settings tables read into the settings
// objects, no triggers, no autostart entry, no log-on values, and the
// toolkit's test hook on.
class EarlierConfigTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    velui::testing::ScopedHook m_hook;
};

template <class T>
T* child(const QObject* root, const char* name)
{
    T* widget = root->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

using harbrook_test::clickIndicator;
using harbrook_test::typeInto;

} // namespace earlier_config_test
