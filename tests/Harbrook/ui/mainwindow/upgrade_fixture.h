/*
 * Stages an upgrade on disk for one test: a program side holding the settings and a server side
 * holding the offer, both below one temporary folder. SetUp has to succeed first, since each path
 * is built from m_dir and the two subfolders must exist before a file is written into them.
 * writeSettings stores only the manifest's address, so it and offer may be called in either order.
 * Tests then read the settings and the download path to see what the upgrade left behind.
 */
#pragma once
// A temporary program folder (HARBROOK_APP_DIR) with an "Upgrade.xml" and, in
// a server folder beside it, a file:// manifest offering a package.
#include <velui_testing.h>
#include <xml/GenericDS.h>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class UpgradeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("program")));
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("updates")));
        // The empty name leaves a trailing slash: "/tmp/x" gives "/tmp/x/program/".
        qputenv("HARBROOK_APP_DIR", programPath(QString()).toUtf8());
    }
    // The environment belongs to the whole process; left set, it would send later tests to a
    // deleted folder.
    void TearDown() override { qunsetenv("HARBROOK_APP_DIR"); }

    QString programPath(const QString &name) const { return m_dir.path() + QStringLiteral("/program/") + name; }
    QString settingsPath() const { return programPath(QStringLiteral("Upgrade.xml")); }
    QString manifestUrl() const { return QStringLiteral("file://") + m_dir.path() + QStringLiteral("/updates/manifest.txt"); }
    QString downloadedPackage() const { return programPath(QStringLiteral("Download/Harbrook.tar")); }

    static void write(const QString &path, const QByteArray &data)
    {
        // A failed assertion leaves only this helper, so the calling test goes on.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The value of a setting in "Upgrade.xml"; "(none)" without file or element.
    QString settingValue(const QString &name) const
    {
        velui::GenericDS settings;
        // The order matters: each check guards the pointer that the next one follows.
        if (!settings.loadXML(settingsPath()) || !settings.FindChild(name)
            || !settings.FindChild(name)->FindChild(QStringLiteral("Value")))
            return QStringLiteral("(none)");
        return settings.FindChild(name)->FindChild(QStringLiteral("Value"))->GetValue();
    }

    // "Upgrade.xml" with the manifest's address and the given prompt value.
    void writeSettings(const QString &prompt)
    {
        write(settingsPath(), QStringLiteral("<Upgrade><ServerAddress><Value>%1</Value></ServerAddress>"
                                             "<Prompt><Value>%2</Value></Prompt></Upgrade>")
                                  .arg(manifestUrl(), prompt)
                                  .toUtf8());
    }

    // The manifest offers version for "Harbrook", with a matching package.
    void offer(const QString &version)
    {
        // Size and hash come from these same bytes: "1.2" makes 14 of them.
        const QByteArray package("package of " + version.toUtf8());
        write(m_dir.path() + QStringLiteral("/updates/Harbrook.tar"), package);
        write(m_dir.path() + QStringLiteral("/updates/manifest.txt"),
              "[Harbrook]\nversion = " + version.toUtf8() + "\npackage = Harbrook.tar\nsize = "
                  + QByteArray::number(package.size()) + "\nsha256 = "
                  + QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex() + "\n");
    }

    QTemporaryDir m_dir;
    velui::testing::ScopedHook m_hook;
};
