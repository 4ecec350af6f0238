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
