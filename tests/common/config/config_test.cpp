/*
 * Checks how settings are read from an XML file into ConfigureManager, how a changed value is
 * written back without disturbing the rest of the document, and how the chosen language number
 * leads to an installed translation. The manager is a single shared object that keeps its settings
 * and the path of its last good load from one test to the next. Each test therefore loads a file
 * of its own before it checks any setting.
 */
#include "config/ConfigureManager.h"
#include "config/LanaguageManager.h"
#include "xml/GenericDS.h"
#include "file_content.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

using vel::ConfigureManager;

namespace {

// The file is closed, and so fully written, when the function returns. An empty path means that it
// could not be opened.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(content);
    return path;
}

// setting("Translator", "1") gives <Translator><Value>1</Value></Translator>. The value is not
// escaped, so it must not contain markup characters.
QByteArray setting(const char *key, const char *value)
{
    return QByteArray("<") + key + "><Value>" + value + "</Value></" + key + ">";
}

} // namespace

// What a getter returns without a usable value differs by key: a missing VersionType reads as 1
// and a missing PingThread as -1, while a LogSaveDay that is no number reads as 0.
TEST(ConfigureManager, ReadsValuesAndDefaultsForMissingKeys)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writeFile(dir, "setup.xml",
        "<Setup>" + setting("Translator", "1") + setting("FirstStart", "0") +
        setting("Languages", "0,,1") + setting("LogSaveDay", "seven") + "</Setup>");
    ConfigureManager *m = ConfigureManager::instance();
    EXPECT_EQ(m, ConfigureManager::instance());
    ASSERT_TRUE(m->loadXML(path));

    EXPECT_EQ(m->getTranslator(), 1u);
    EXPECT_EQ(m->getFirstStart(), 0u);
    EXPECT_EQ(m->getVersionType(), 1) << "missing";
    // The list is split at each comma and an empty piece counts as 0, so "0,,1" has three entries
    // and keeps its positions.
    EXPECT_EQ(m->getLanguages(), (QList<unsigned>{0, 0, 1}));
    EXPECT_EQ(m->getLogSaveDay(), 0) << "no number";
    EXPECT_EQ(m->getPingThread(), -1);
    EXPECT_EQ(m->getIntValue(ConfigureManager::Skin), -1);
    // A number without a key gives a null pointer and an empty name instead of an error.
    EXPECT_EQ(m->findConfigure(9), nullptr);
    EXPECT_EQ(ConfigureManager::keyName(9), QString());
    ASSERT_NE(m->findConfigure(ConfigureManager::FirstStart), nullptr);
    EXPECT_EQ(m->findConfigure(ConfigureManager::FirstStart)->value(), "0");

    // A stored -1 reads as 1, the same as a missing VersionType. The new load also drops the
    // settings of the earlier file, which is why Languages is empty now.
    const QString minusOne = writeFile(dir, "v.xml", "<S>" + setting("VersionType", "-1") + "</S>");
    ASSERT_TRUE(m->loadXML(minusOne));
    EXPECT_EQ(m->getVersionType(), 1);
    EXPECT_TRUE(m->getLanguages().isEmpty());
}

TEST(ConfigureManager, SetValueWritesOnlyExistingKeysAndKeepsTheRest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Holds what a careless rewrite tends to lose: a comment, attributes, an escaped ampersand, a
    // CDATA section and a processing instruction.
    const QByteArray original =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- options -->\n<Setup kind=\"main\">\n"
        "  <Translator><Value>0</Value><Note lang=\"en\">keep &amp; me</Note></Translator>\n"
        "  <FirstStart><Value>0</Value></FirstStart>\n"
        "  <Unknown a=\"1\"><![CDATA[<raw>]]><?pi data?></Unknown>\n"
        "</Setup>\n";
    const QString path = writeFile(dir, "setup.xml", original);
    ConfigureManager *m = ConfigureManager::instance();
    ASSERT_TRUE(m->loadXML(path));

    ASSERT_TRUE(m->setValue(ConfigureManager::FirstStart, "1"));
    EXPECT_EQ(m->getFirstStart(), 1u) << "held setting follows";
    // Loading again shows that the value reached the file and not just the settings in memory.
    ASSERT_TRUE(m->loadXML(path));
    EXPECT_EQ(m->getFirstStart(), 1u);
    EXPECT_EQ(m->getTranslator(), 0u);

    velui::GenericDS ds;
    ASSERT_TRUE(ds.loadXML(path));
    EXPECT_EQ(ds.GetName(), "Setup");
    EXPECT_EQ(ds.GetAttribute("kind"), "main");
    ASSERT_EQ(ds.GetChildrenCount(), 3);
    EXPECT_EQ(ds.GetChild(0)->FindChild("Note")->GetValue(), "keep & me");
    EXPECT_EQ(ds.GetChild(0)->FindChild("Note")->GetAttribute("lang"), "en");
    const QString text = ds.toString(1);
    EXPECT_TRUE(text.contains("<!-- options -->"));
    EXPECT_TRUE(text.contains("<![CDATA[<raw>]]>"));
    EXPECT_TRUE(text.contains("<?pi data?>"));
    // Indentation written into this element would become part of its value, so the text has to be
    // exactly that of the CDATA section.
    EXPECT_EQ(ds.GetChild(2)->GetValue(), "<raw>") << "no layout text added inside";

    // No such element: false, and the file is untouched.
    const QString noFirst = writeFile(dir, "nofirst.xml", "<Setup>" + setting("Translator", "0") + "</Setup>");
    const QByteArray before = readFile(noFirst);
    // Three refusals on one file: a key whose element is absent, a number that stands for no key,
    // and a value with a control character that XML 1.0 does not allow. Translator is present, so
    // the last one fails because of its text alone.
    ASSERT_TRUE(m->loadXML(noFirst));
    EXPECT_FALSE(m->setValue(ConfigureManager::FirstStart, "1"));
    EXPECT_FALSE(m->setValue(42, "1"));
    EXPECT_FALSE(m->setValue(ConfigureManager::Translator, QString("bad\x01text")))
        << "text XML cannot carry";
    EXPECT_EQ(readFile(noFirst), before);
}

// A failed load clears the settings held before, so the getters fall back to their defaults.
TEST(ConfigureManager, UnreadableFileHoldsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = writeFile(dir, "good.xml", "<S>" + setting("FirstStart", "0") + "</S>");
    // The end tag of FirstStart is missing. Its value of 1 must not be picked up from the part
    // that could still be parsed.
    const QString broken = writeFile(dir, "broken.xml", "<S><FirstStart><Value>1</Value></S>");
    ConfigureManager *m = ConfigureManager::instance();
    ASSERT_TRUE(m->loadXML(good));

    for (const QString &path : {broken, dir.filePath("missing.xml")}) {
        EXPECT_FALSE(m->loadXML(path));
        // The null pointer is the telling check: the good file held 0 for FirstStart, which is
        // also what the getter gives when nothing is held.
        EXPECT_EQ(m->findConfigure(ConfigureManager::FirstStart), nullptr);
        EXPECT_EQ(m->getFirstStart(), 0u);
        EXPECT_EQ(m->getVersionType(), 1);
    }
    // The path of the last good load stays remembered.
    EXPECT_TRUE(m->setValue(ConfigureManager::FirstStart, "1"));
    EXPECT_TRUE(readFile(good).contains("<Value>1</Value>"));
}

TEST(ConfigureManager, ShippedDefaultHoldsEveryKey)
{
    ConfigureManager *m = ConfigureManager::instance();
    ASSERT_TRUE(m->loadXML(QStringLiteral(HARBROOK_SOURCE_DIR "/src/common/config/setup.xml")));
    // Goes by number from 0 up to FirstStart; a key numbered above it would not be covered.
    for (int i = 0; i <= ConfigureManager::FirstStart; ++i)
        EXPECT_NE(m->findConfigure(i), nullptr) << ConfigureManager::keyName(i).toStdString();
    EXPECT_EQ(m->getFirstStart(), 0u);
}

TEST(LanaguageManager, InstallsTheChosenLanguage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("translations"));
    for (const char *qm : {"Quayhold_en.qm", "Quayhold_zh.qm"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(HARBROOK_BIN_DIR "/translations/") + qm,
                                dir.filePath(QStringLiteral("translations/") + qm))) << qm;
    const QString path = writeFile(dir, "setup.xml", "<S>" + setting("Translator", "1") + "</S>");
    setenv("HARBROOK_APP_DIR", dir.path().toUtf8().constData(), 1);

    // QCoreApplication keeps references to argc and argv, so they are declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "config_test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const char *source = "Exit the Harbrook software?";
    // With no translator installed, translate returns the source text, which proves that the later
    // change comes from loadTranslators.
    EXPECT_EQ(QCoreApplication::translate("Harbrook", source), source);

    ASSERT_TRUE(ConfigureManager::instance()->loadXML(path));
    vel::LanaguageManager *lm = vel::LanaguageManager::instance();
    // Must follow loadXML: the language number comes from the loaded Translator setting, here 1
    // for Chinese.
    lm->loadTranslators("Quayhold");
    EXPECT_EQ(lm->language(), 1);
    EXPECT_EQ(lm->locale(), QLocale(QLocale::Chinese, QLocale::China));
    EXPECT_EQ(QCoreApplication::translate("Harbrook", source),
              QString::fromUtf8("确定退出 Harbrook 软件吗？"));
    unsetenv("HARBROOK_APP_DIR");
}
