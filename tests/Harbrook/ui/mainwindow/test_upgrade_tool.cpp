// The upgrade dialog: its settings in "Upgrade.xml", the "No Prompt" box and
// the check against a file:// manifest.

#include "upgrade_fixture.h"

#include "mainwindow/UpgradeTool.h"

#include <velui_controls.h>
#include <xml/GenericDS.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Sets just the name and version; these tests call the tool directly and do not depend on the
// language or version type.
upgrade::tagAppProperty app(const char *version)
{
    upgrade::tagAppProperty property;
    property.productName = "Harbrook";
    property.version = version;
    return property;
}

class UpgradeToolTest : public UpgradeFixture {};

// Prompting counts as on only when the value reads as a nonzero number, so "2" prompts as well as
// "1". Zero, "yes", a missing element, a missing file and broken XML all give no prompt.
TEST_F(UpgradeToolTest, ReadsAddressAndPromptFromUpgradeXml)
{
    struct Case {
        const char *name;
        const char *file;  // null: no file
        const char *address;
        bool noPrompt;
    };
    const Case cases[] = {
        {"no file", nullptr, "", true},
        {"prompt 1", "<U><ServerAddress><Value>https://u.example/m.txt</Value></ServerAddress>"
                     "<Prompt><Value>1</Value></Prompt></U>",
         "https://u.example/m.txt", false},
        {"prompt 0", "<U><Prompt><Value>0</Value></Prompt></U>", "", true},
        {"prompt 2", "<U><Prompt><Value>2</Value></Prompt></U>", "", false},
        {"prompt no number", "<U><Prompt><Value>yes</Value></Prompt></U>", "", true},
        {"no prompt element", "<U><ServerAddress><Value>x</Value></ServerAddress></U>", "x", true},
        {"not XML", "<U><Prompt>", "", true},
    };
    for (const Case &c : cases) {
        // Clears the previous round's file, so that the null case really runs without one.
        QFile::remove(settingsPath());
        if (c.file)
            write(settingsPath(), c.file);
        UpgradeTool tool(app("3.0.1.1"));
        EXPECT_EQ(tool.serverAddress(), QString::fromUtf8(c.address)) << c.name;
        EXPECT_EQ(tool.isNoPrompt(), c.noPrompt) << c.name;
        // The box starts unticked even when the setting already says no prompt; it does not mirror
        // the stored value.
        EXPECT_FALSE(tool.findChild<velui::CheckBox *>(QStringLiteral("checkBox"))->isChecked()) << c.name;
    }

    UpgradeTool tool(app("3.0.1.1"));
    EXPECT_EQ(tool.size(), QSize(420, 198));
    EXPECT_EQ(tool.title(), QStringLiteral("Upgrade"));
    EXPECT_EQ(tool.getConfirmButtom()->text(), QStringLiteral("Upgrade"));
    EXPECT_EQ(tool.objectName(), QStringLiteral("UpgradeToolClass"));
}

// A missing file or element is not created: the flag follows the call.
TEST_F(UpgradeToolTest, SetPromptWritesOnlyAnExistingSetting)
{
    // The address and the Other element with its attribute are there to show that rewriting Prompt
    // keeps the rest of the document.
    const QByteArray withPrompt1 = "<U><ServerAddress><Value>file:///m</Value></ServerAddress>"
                                   "<Prompt><Value>1</Value></Prompt><Other a=\"b\">kept</Other></U>";
    struct Case {
        const char *name;
        QByteArray file;  // empty: no file
        bool prompt;
        bool noPrompt;
        // An empty value covers two outcomes, told apart below by whether the round had a file at
        // all.
        QByteArray written;  // empty: file unchanged (or still missing)
    };
    // The replacement works on a copy and touches only Prompt, because the address value does not
    // begin with "1".
    const Case cases[] = {
        {"1 to 0", withPrompt1, false, true, QByteArray(withPrompt1).replace("<Value>1<", "<Value>0<")},
        {"0 to 1", QByteArray(withPrompt1).replace("<Value>1<", "<Value>0<"), true, false, withPrompt1},
        {"no file, on", QByteArray(), true, false, QByteArray()},
        {"no file, off", QByteArray(), false, true, QByteArray()},
        {"no element", "<U><ServerAddress><Value>x</Value></ServerAddress></U>", true, false, QByteArray()},
        {"element without value", "<U><Prompt/></U>", false, true, QByteArray()},
    };
    for (const Case &c : cases) {
        QFile::remove(settingsPath());
        if (!c.file.isEmpty())
            write(settingsPath(), c.file);
        UpgradeTool tool(app("3.0.1.1"));
        tool.setPrompt(c.prompt);
        EXPECT_EQ(tool.isNoPrompt(), c.noPrompt) << c.name;
        // The flag follows the call even here, so only the disk shows that nothing was created.
        if (c.file.isEmpty()) {
            EXPECT_FALSE(QFile::exists(settingsPath())) << c.name;
        } else if (c.written.isEmpty()) {
            // Compared byte for byte: with no value to change, the file must not even be saved
            // again in another layout.
            EXPECT_EQ(read(settingsPath()), c.file) << c.name;
        } else {
            // The same document; the saved one may be laid out differently.
            velui::GenericDS saved;
            velui::GenericDS expected;
            // Both loads are asserted first, since two documents that failed to load could compare
            // as equal.
            ASSERT_TRUE(saved.loadXML(settingsPath())) << c.name;
            ASSERT_TRUE(expected.loadXmlString(QString::fromUtf8(c.written))) << c.name;
            EXPECT_EQ(saved.toString(0), expected.toString(0)) << c.name;
        }
    }
}

TEST_F(UpgradeToolTest, NoPromptBoxWritesTheSetting)
{
    writeSettings(QStringLiteral("1"));
    UpgradeTool tool(app("3.0.1.1"));
    auto *box = tool.findChild<velui::CheckBox *>(QStringLiteral("checkBox"));
    tool.show();
    // The click lands 8 pixels from the left edge at half height. The dialog is shown beforehand
    // so that the box is visible and laid out when it receives the event.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    // Stops here if the click missed, as the checks after it would say nothing about the setting.
    ASSERT_TRUE(box->isChecked());
    EXPECT_TRUE(tool.isNoPrompt());
    // The box and the setting run opposite ways: ticked stores 0, unticked stores 1.
    EXPECT_EQ(settingValue(QStringLiteral("Prompt")), QStringLiteral("0"));
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    EXPECT_FALSE(tool.isNoPrompt());
    EXPECT_EQ(settingValue(QStringLiteral("Prompt")), QStringLiteral("1"));
    // The address has to survive both rewrites of the file.
    EXPECT_EQ(settingValue(QStringLiteral("ServerAddress")), manifestUrl());
}

TEST_F(UpgradeToolTest, CheckShowsTheNewerVersionOfTheManifest)
{
    writeSettings(QStringLiteral("1"));
    offer(QStringLiteral("3.1.0.0"));
    UpgradeTool tool(app("3.0.1.1"));
    QSignalSpy spy(&tool, &UpgradeTool::signalUpdateCheckOver);
    auto *label = tool.findChild<QLabel *>(QStringLiteral("versionLabel"));

    tool.checkUpdate();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.takeFirst().at(0).toBool());
    EXPECT_EQ(tool.newVersion(), QStringLiteral("V3.1.0.0"));
    EXPECT_EQ(label->text(), QStringLiteral("V3.1.0.0"));

    // No newer version (and a failed check) keep the last reported one.
    offer(QStringLiteral("3.0.1.1"));
    tool.checkUpdate();
    // Without the manifest the next check fails. It reports false just like the one before it,
    // which found only the running version.
    QFile::remove(m_dir.path() + QStringLiteral("/updates/manifest.txt"));
    tool.checkUpdate();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
    EXPECT_EQ(tool.newVersion(), QStringLiteral("V3.1.0.0"));
    EXPECT_EQ(label->text(), QStringLiteral("V3.1.0.0"));
    // Finding a newer version downloads nothing by itself.
    EXPECT_FALSE(QFile::exists(downloadedPackage()));
}

} // namespace
