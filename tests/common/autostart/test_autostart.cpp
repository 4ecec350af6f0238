// The start-with-session entry: where it goes, how the program path is
// quoted in it, and how it is removed.

#include "autostart/Autostart.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// Points XDG_CONFIG_HOME (and HOME) at a fresh folder for one test.
class AutostartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_config = m_dir.filePath(QStringLiteral("config home"));
        ::setenv("XDG_CONFIG_HOME", m_config.toUtf8().constData(), 1);
        ::setenv("HOME", m_dir.path().toUtf8().constData(), 1);
    }

    QString entry() const { return m_config + QStringLiteral("/autostart/Harbrook.desktop"); }

    QTemporaryDir m_dir;
    QString m_config;
};

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Reads an Exec value back as a desktop launcher does: the string escapes
// first, then the quoting, then the doubled percent signs.
QString unquoteExec(const QString &value)
{
    QString unescaped;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == QLatin1Char('s') ? QChar(' ') : next;
        } else {
            unescaped += value[i];
        }
    }
    if (unescaped.size() < 2 || !unescaped.startsWith(QLatin1Char('"')) || !unescaped.endsWith(QLatin1Char('"')))
        return QStringLiteral("<not quoted>");
    const QString inner = unescaped.mid(1, unescaped.size() - 2);
    QString out;
    for (int i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (c == QLatin1Char('\\') && i + 1 < inner.size()) {
            out += inner[++i];
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')) {
            return QStringLiteral("<unescaped %1>").arg(c);
        } else if (c == QLatin1Char('%')) {
            if (i + 1 >= inner.size() || inner[i + 1] != QLatin1Char('%'))
                return QStringLiteral("<field code>");
            out += inner[++i];
        } else {
            out += c;
        }
    }
    return out;
}

TEST_F(AutostartTest, EntryIsWrittenWithQuotedExecAndRemoved)
{
    const QString program = m_dir.filePath(QStringLiteral("Program Folder/Harbrook"));
    ASSERT_TRUE(autostart::setAutoStart(QStringLiteral("Harbrook"), program, true));

    EXPECT_EQ(autostart::entryPath(QStringLiteral("Harbrook")), entry());
    const QString text = readAll(entry());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"") + program + QStringLiteral("\"\n")))
        << text.toStdString();
    // A folder the program creates under the configuration home is private.
    EXPECT_EQ(QFileInfo(m_config + QStringLiteral("/autostart")).permissions() & 0x0077, 0);

    // Writing again replaces the entry (a moved program is picked up).
    const QString moved = m_dir.filePath(QStringLiteral("elsewhere/Harbrook"));
    ASSERT_TRUE(autostart::setAutoStart(QStringLiteral("Harbrook"), moved, true));
    EXPECT_TRUE(readAll(entry()).contains(QStringLiteral("Exec=\"") + moved + QStringLiteral("\"\n")));

    ASSERT_TRUE(autostart::setAutoStart(QStringLiteral("Harbrook"), moved, false));
    EXPECT_FALSE(QFileInfo::exists(entry()));
    // Switching off with no entry present is no failure.
    EXPECT_TRUE(autostart::setAutoStart(QStringLiteral("Harbrook"), moved, false));
}

TEST(AutostartExec, EveryPathReadsBackUnchanged)
{
    const char *const paths[] = {
        "/opt/Quay hold/Harbrook",
        "/opt/say \"hi\"/Harbrook",
        "/opt/$HOME/`id`/Harbrook",
        "/opt/back\\slash/Harbrook",
        "/opt/100%/%f/Harbrook",
        "/opt/it's;a&b|c<d>e*f?g#h(i)~j/Harbrook",
        "/opt/Bücher/Harbrook",
    };
    for (const char *path : paths) {
        const QString program = QString::fromUtf8(path);
        EXPECT_EQ(unquoteExec(autostart::execValue(program)), program) << path;
    }
}

TEST_F(AutostartTest, ConfigurationHomeFallsBackToTheHomeFolder)
{
    for (const char *value : {"", "relative/config"}) {
        ::setenv("XDG_CONFIG_HOME", value, 1);
        EXPECT_EQ(autostart::entryFolder(), m_dir.path() + QStringLiteral("/.config/autostart")) << value;
    }
}

TEST_F(AutostartTest, RefusesWhatItCannotWriteSafely)
{
    const QString program = m_dir.filePath(QStringLiteral("Harbrook"));
    EXPECT_FALSE(autostart::setAutoStart(QStringLiteral("../Harbrook"), program, true));
    EXPECT_FALSE(autostart::setAutoStart(QString(), program, true));
    EXPECT_FALSE(autostart::setAutoStart(QStringLiteral("Harbrook"), QStringLiteral("bin/Harbrook"), true));
    EXPECT_FALSE(autostart::setAutoStart(QStringLiteral("Harbrook"), program + QStringLiteral("\nExec=x"), true));
    EXPECT_FALSE(QFileInfo::exists(entry()));

    // The configuration home is a plain file: nothing can be written there.
    QFile blocker(m_config);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(autostart::setAutoStart(QStringLiteral("Harbrook"), program, true));
}

TEST_F(AutostartTest, AnEntryThatCannotBeRemovedIsReported)
{
    // A folder in the entry's place cannot be removed as a file.
    ASSERT_TRUE(QDir().mkpath(entry()));
    EXPECT_FALSE(autostart::setAutoStart(QStringLiteral("Harbrook"), m_dir.filePath(QStringLiteral("Harbrook")), false));
}

} // namespace
