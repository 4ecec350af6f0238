// The .ts sources: complete Chinese files whose translations keep the
// sources' place markers, English files that only mend misspellings, the
// application-named files agreeing with the program's, and no text in the
// code that lupdate finds but the files lack.
#include "translation_walker.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace translation_test;

namespace {

const char *const kParts[] = {"harbrook", "Tavrix", "Morvane", "Quayhold"};

QStringList markers(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("%L?\\d"));
    QStringList out;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        out << it.next().captured();
    out.sort();
    return out;
}

QString key(const TsMessage &m)
{
    return m.context + QLatin1Char('\x1f') + m.source;
}

TEST(TsFiles, ChineseIsCompleteAndEnglishOnlyMendsMisspellings)
{
    for (const char *part : kParts) {
        const QVector<TsMessage> zh = readTs(tsPath((QString::fromLatin1(part) + "_zh.ts").toLatin1()));
        const QVector<TsMessage> en = readTs(tsPath((QString::fromLatin1(part) + "_en.ts").toLatin1()));
        ASSERT_TRUE(QFile::exists(tsPath((QString::fromLatin1(part) + "_zh.ts").toLatin1()))) << part;
        QSet<QString> zhKeys, enKeys;
        for (const TsMessage &m : zh) {
            zhKeys.insert(key(m));
            EXPECT_FALSE(m.unfinished || m.translation.isEmpty()) << part << " " << qPrintable(m.context) << ": "
                                                                  << qPrintable(m.source);
            EXPECT_EQ(markers(m.translation), markers(m.source)) << qPrintable(m.source);
        }
        for (const TsMessage &m : en) {
            enKeys.insert(key(m));
            if (m.unfinished || m.translation.isEmpty())
                continue;
            // Quayhold_en.ts states its sources again; the others mend them.
            if (QLatin1String(part) != QLatin1String("Quayhold")) {
                EXPECT_NE(m.translation, m.source) << part << ": " << qPrintable(m.source);
            }
            EXPECT_EQ(markers(m.translation), markers(m.source)) << qPrintable(m.source);
        }
        EXPECT_EQ(zhKeys, enKeys) << part << ": the English and the Chinese file hold different texts";
    }
    const Catalog catalog = Catalog::load();
    EXPECT_EQ(catalog.englishFixes.value(QStringLiteral("Thusday")), QStringLiteral("Thursday"));
}

// What an English reader sees of the texts whose source wording misleads or
// reads unfinished: the English file says what they mean (the sources stay as
// they are; the Chinese file translates them as any other).
TEST(TsFiles, EnglishMendsTheTextsThatMislead)
{
    const struct {
        const char *context, *source, *shown;
    } mended[] = {
        {"DiskParametersWidget",
         "The disk space of user backup must be greater than 2G, otherwise there will be no problem of video storage. ",
         "A backup disk needs more than 2 GB of free space, otherwise recordings cannot be stored."},
        {"PlanEditorPage", "Modify Schedule need to reboot Backup,Are you sure?",
         "Saving restarts the backup of the changed plans. Continue?"},
        {"DiskParametersWidget", "Modify Disk need to reboot Backup,Are you sure?",
         "Changing the backup disks restarts the backup. Continue?"},
        {"EmailParametersWidget", "failed. ", "The test mail was not sent. "},
        {"EmailParametersWidget", "The mail server cannot be reached (%1).", "The mail server cannot be reached (error %1)."},
        {"BackupTimeTable", "days ago", " day(s) ago"},
        {"PlanEditorPage", "showMore", "Show More"},
        {"PlanBackupMainPage", "showMore", "Show More"},
        {"BackupTimeTable", "FileTime", "File Time"},
        {"BackupTimeTable", "FileType", "File Type"},
        {"BackupTimeTable", "BackupTime", "Backup Time"},
        {"BackupTimeTable", "BackupDate", "Backup Date"},
        {"BasicParametersWidget", "Number of immediately backup thread", "Manual Backups at a Time"},
        {"PlanListWidget", "No plan, Please add one", "No plan yet. Please add one."},
        {"DeviceManagementWidget", "Add failed.%1", "Add failed. %1"},
        {"DeviceManagementWidget", "Add device %1 failed.%2", "Add device %1 failed. %2"},
        {"QObject", "The data transmitted is incorrect. The data send to equipment or received from the device error.",
         "The data sent to or received from the device is incorrect."},
        {"DeviceAddResultModel", "Device has been added", "A device with this address and port is in the list already."},
        {"PlanWidget", "Start scheduled backup.", "Start Scheduled Backup."},
        {"VideoRetrievalMainPage", "select backup channel", "Select Channels"},
        {"VideoRetrievalMainPage", "Current video retrieval：", "Recordings found:"},
        {"DeviceListModel", "Device Type", "Device Name"},
        // Tool-bar names and page titles agree.
        {"ToolBar", "Immediate backup", "Backup Now"},
        {"ImmediateBackupWidget", "Backup Now", "Backup Now"},
        {"ToolBar", "Record Search", "Record Search"},
        {"VideoRetrievalWidget", "Video Retrieval", "Record Search"},
        {"ToolBar", "Log Search", "Log Search"},
        {"LogSearchWidget", "Log Retrieval", "Log Search"},
        {"ToolBar", "Plan backup", "Plan Backup"},
        {"PlanBackupWidget", "Plan Backup", "Plan Backup"},
    };
    QHash<QString, QString> english;
    for (const TsMessage &m : readTs(tsPath("harbrook_en.ts")))
        english.insert(key(m), m.unfinished || m.translation.isEmpty() ? m.source : m.translation);
    for (const auto &m : mended) {
        const QString k = QString::fromLatin1(m.context) + QLatin1Char('\x1f') + QString::fromUtf8(m.source);
        ASSERT_TRUE(english.contains(k)) << m.context << ": " << m.source;
        EXPECT_EQ(english.value(k), QString::fromUtf8(m.shown)) << m.context << ": " << m.source;
    }

    // The tool tip of the reconnection setting says what it does, in lines
    // that a tool tip can show.
    const QString tip = english.value(QStringLiteral("BasicParametersWidget\x1f") +
                                      QStringLiteral("The maximum number of attempts to connect to the device in the "
                                                     "backup will not be connected to the device after the number of "
                                                     "configurations."));
    ASSERT_FALSE(tip.isEmpty());
    for (const QString &line : tip.split(QLatin1Char('\n')))
        EXPECT_LE(line.size(), 80) << qPrintable(line);
    EXPECT_TRUE(tip.contains(QStringLiteral("tries again"))) << qPrintable(tip);
}

// The file named after the application is loaded first and the program's last:
// where both hold a text, they must agree, or the language would depend on
// which file a text happens to sit in.
TEST(TsFiles, ApplicationFileAgreesWithTheProgramFile)
{
    for (const char *language : {"en", "zh"}) {
        QHash<QString, QString> program;
        for (const TsMessage &m : readTs(tsPath(QByteArray("harbrook_") + language + ".ts")))
            program.insert(key(m), m.unfinished ? m.source : m.translation);
        const QVector<TsMessage> app = readTs(tsPath(QByteArray("Quayhold_") + language + ".ts"));
        ASSERT_FALSE(app.isEmpty());
        for (const TsMessage &m : app)
            if (program.contains(key(m))) {
                EXPECT_EQ(m.translation, program.value(key(m))) << language << ": " << qPrintable(m.source);
            }
    }
}

// lupdate over the code on copies of the files: nothing new and nothing gone,
// so every text of the code has its translation (refresh with the
// update-translations target and translate the new entries when this fails).
TEST(TsFiles, HoldEveryTextOfTheCode)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList parts = {QStringLiteral("harbrook"), QStringLiteral("Tavrix"), QStringLiteral("Morvane")};
    const QStringList inputs = {QStringLiteral(HARBROOK_LUPDATE_INPUTS_harbrook),
                                QStringLiteral(HARBROOK_LUPDATE_INPUTS_Tavrix),
                                QStringLiteral(HARBROOK_LUPDATE_INPUTS_Morvane)};
    for (int i = 0; i < parts.size(); ++i) {
        const QString name = parts.at(i) + QStringLiteral("_zh.ts");
        const QString copy = dir.filePath(name);
        ASSERT_TRUE(QFile::copy(tsPath(name.toLatin1()), copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QStringList args = {QStringLiteral("-silent"), QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
                            QStringLiteral("none"), QStringLiteral("-extensions"), QStringLiteral("cpp,h,ui")};
        args << inputs.at(i).split(QLatin1Char('|'), Qt::SkipEmptyParts) << QStringLiteral("-ts") << copy;
        QProcess lupdate;
        lupdate.start(QStringLiteral(HARBROOK_LUPDATE), args);
        ASSERT_TRUE(lupdate.waitForFinished(120000));
        ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().constData();

        QSet<QString> before, after;
        for (const TsMessage &m : readTs(tsPath(name.toLatin1())))
            before.insert(key(m));
        QStringList added;
        for (const TsMessage &m : readTs(copy)) {
            after.insert(key(m));
            if (!before.contains(key(m)))
                added << m.context + QStringLiteral(": ") + m.source;
        }
        EXPECT_TRUE(added.isEmpty()) << qPrintable(name) << " lacks:\n" << qPrintable(added.join('\n'));
        EXPECT_EQ(before.size(), after.size()) << qPrintable(name) << " holds texts the code no longer has";
    }
}

} // namespace
