// Both builds started as programs, 20 times each, against program folders
// with sample data (a device with one backed-up recording): the script of
// program_exit_driver opens record search, plays the recording through a
// stand-in player and exports it (current build), then closes the window.
// Every run must end with exit code 0, having done every step, and print
// nothing that tells of a disorderly end (a sanitizer report, a thread that
// outlived Qt's statics). A few runs go at once, each in its own copy of the
// folder.
#include "cipher/KeyFileConfig.h"
#include "datacenter/DataCenter.h"
#include "db/CSQLite3DB.h"
#include "program_folder.h"
#include "records/VideoRetrievalMainPage.h"
#include "settings/settings.h"
#include "storage/StorageSetup.h"
#include "file_content.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

const char kDay[] = "2024-03-05";
const int kRuns = 20;
const int kAtOnce = 4;

QString g_folder;
QStringList g_copies; // one program folder per run going at once

QString folderFile(const QString &name)
{
    return g_folder + QLatin1Char('/') + name;
}

// Copies a folder tree; links are copied as links.
bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        const bool ok = entry.isSymLink() ? QFile::link(entry.symLinkTarget(), target)
                        : entry.isDir()   ? copyTree(entry.filePath(), target)
                                          : QFile::copy(entry.filePath(), target);
        if (!ok)
            return false;
    }
    return true;
}

// The program folder as the build lays it out, with a stored device
// (127.0.0.1:8000, one camera), backup drive D and one recording of camera 1
// on the sample day; a stand-in "Player.exe" notes the file it was given.
class SampleFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        g_folder = m_dir.path();
        ASSERT_TRUE(harbrook_test::setUpProgramFolder(g_folder));
        ASSERT_TRUE(QFile::copy(QStringLiteral(HARBROOK_BIN_DIR "/CipherKeys.ini"), folderFile("CipherKeys.ini")));
        ASSERT_TRUE(QDir().mkpath(folderFile("maintain")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(HARBROOK_BIN_DIR "/maintain/DESetup.xml.benchmark"),
                                folderFile("maintain/DESetup.xml.benchmark")));
        // Past the first start: no guide.
        QByteArray setup = readFile(QStringLiteral(HARBROOK_BIN_DIR "/setup.xml"));
        const int first = setup.indexOf("<FirstStart>");
        ASSERT_GE(first, 0);
        setup.replace(setup.indexOf("<Value>0</Value>", first), 16, "<Value>1</Value>");
        ASSERT_TRUE(writeFile(folderFile("setup.xml"), setup));
        ASSERT_TRUE(QFile::link(QStringLiteral(HARBROOK_BIN_DIR "/libTapestra.so"), folderFile("libTapestra.so")));
        ASSERT_TRUE(QFile::link(QStringLiteral(HARBROOK_BIN_DIR "/translations"), folderFile("translations")));
        ASSERT_TRUE(writeFile(folderFile("Player.exe"), "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"$(dirname \"$0\")/played.txt\"\n"));
        QFile::setPermissions(folderFile("Player.exe"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QDir().mkpath(folderFile("disk")));
        setenv("HARBROOK_DRIVES", ("D=" + folderFile("disk")).toUtf8().constData(), 1);
        setenv("HARBROOK_STORAGE_RESERVE_MB", "0", 1);
        ASSERT_TRUE(m_copies.isValid());

        // The key every start installs, so that the device reads back alike.
        ASSERT_EQ(initCipherKeyFile().status, KeyFileStatus::Installed);
        ASSERT_TRUE(CSQLite3DB::instance()->isOpen());
        SYSTEM_CONFIG config;
        g_systemConfig->get(&config);
        std::memset(config.Disk, 0, sizeof config.Disk);
        config.Disk[0] = 'D';
        ASSERT_TRUE(g_systemConfig->set(config));
        std::unique_ptr<DEVICE_INFO> device(new DEVICE_INFO);
        device->IsUsed = 1;
        std::strcpy(device->DeviceName, "demo");
        std::strcpy(device->DeviceIP, "127.0.0.1");
        std::strcpy(device->Username, "admin");
        std::strcpy(device->Password, "pw");
        device->Port = 9; // nothing answers there: thumbnails fail at once
        device->ChannelCount = 1;
        device->Channels[0].CameraIndex = 1;
        ASSERT_EQ(g_dataCenter->addDevice(*device), DC_OK);

        ASSERT_EQ(createStorage(nullptr), 0);
        writeRecording("127.0.0.1_9_1");
        releaseStorage();
        CSQLite3DB::instance()->close();

        for (int i = 0; i < kAtOnce; ++i) {
            g_copies << m_copies.filePath(QString::number(i));
            ASSERT_TRUE(copyTree(g_folder, g_copies.last()));
        }
    }

private:
    static void writeRecording(const char *key)
    {
        const QDate day = QDate::fromString(QLatin1String(kDay), QStringLiteral("yyyy-MM-dd"));
        std::shared_ptr<CellarixStorage> storage = g_storage.get();
        ASSERT_TRUE(storage);
        STORAGE_FILE_CONTEXT context;
        std::memset(&context, 0, sizeof context);
        context.struStartTime = toStorageTime(QDateTime(day, QTime(10, 0, 0)));
        context.struStopTime = toStorageTime(QDateTime(day, QTime(10, 10, 0)));
        context.dwFileType = 1;
        const QByteArray bytes(256 * 1024, 'v');
        ASSERT_TRUE(storage->openFile(key, 0, &context));
        ASSERT_NE(storage->write(key, 2, bytes.constData(), static_cast<uint32_t>(bytes.size()), &context), 0);
        context.byFlag = STORAGE_FILE_COMPLETE;
        ASSERT_TRUE(storage->closeFile(key, &context));
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_copies;
};

::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new SampleFolder);

// One start of a program in a program folder of its own.
class ProgramRun
{
public:
    ProgramRun(const QString &driver, const QString &folder)
        : m_folder(folder)
    {
        QFile::remove(folder + QStringLiteral("/played.txt"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HARBROOK_APP_DIR"), folder);
        env.insert(QStringLiteral("HARBROOK_DRIVES"), QStringLiteral("D=") + folder + QStringLiteral("/disk"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HARBROOK_SINGLE_INSTANCE"), QStringLiteral("0"));
        m_process.setProcessEnvironment(env);
        m_process.start(driver, {QStringLiteral("--day=") + QLatin1String(kDay),
                                 QStringLiteral("--export-to=") + m_export.path()});
    }

    // Waits for the end and checks it: exit code 0, every step done,
    // nothing of a disorderly end printed.
    void check(const QStringList &steps)
    {
        if (!m_process.waitForFinished(300000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
        const QString out = QString::fromLocal8Bit(m_process.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(m_process.readAllStandardError());
        EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit) << qPrintable(err);
        EXPECT_EQ(m_process.exitCode(), 0) << qPrintable(err);
        for (const QString &step : steps)
            EXPECT_TRUE(out.contains(QStringLiteral("script: ") + step + QLatin1Char('\n')))
                << qPrintable(step) << "\n" << qPrintable(out) << qPrintable(err);
        for (const char *text : kDisorder)
            EXPECT_FALSE(err.contains(QLatin1String(text))) << qPrintable(err);
    }

    QString played() const { return QString::fromUtf8(readFile(m_folder + QStringLiteral("/played.txt"))); }
    QStringList exported() const { return QDir(m_export.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

    // What a program that ends in order never prints.
    static const char *const kDisorder[7];

private:
    QString m_folder;
    QTemporaryDir m_export;
    QProcess m_process;
};

const char *const ProgramRun::kDisorder[7] = {
    "AddressSanitizer", "LeakSanitizer", "ThreadSanitizer", "runtime error:",
    "QThreadStorage: Thread",          // a thread ended after Qt's statics
    "QThread: Destroyed while thread", // a thread object deleted while it runs
    "Timers cannot be stopped from another thread",
};

// kRuns starts of the driver, kAtOnce at a time; check sees each run after
// its end.
void runTwentyTimes(const char *driver, const QStringList &steps, const std::function<void(ProgramRun &)> &check)
{
    for (int first = 0; first < kRuns; first += kAtOnce) {
        std::vector<std::unique_ptr<ProgramRun>> runs;
        for (int i = 0; i < kAtOnce && first + i < kRuns; ++i)
            runs.emplace_back(new ProgramRun(QString::fromUtf8(driver), g_copies.at(i)));
        for (size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(first + int(i));
            runs[i]->check(steps);
            check(*runs[i]);
        }
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST(ProgramExit, CurrentBuildEndsCleanlyAfterPlayAndExport)
{
    runTwentyTimes(HARBROOK_EXIT_DRIVER, {"searched", "found", "played", "exported", "closed"}, [](ProgramRun &run) {
        // The player was handed the recording found; the export holds it.
        EXPECT_TRUE(run.played().contains(QStringLiteral("20240305100000"))) << qPrintable(run.played());
        EXPECT_FALSE(run.exported().isEmpty());
    });
}

TEST(ProgramExit, EarlierBuildEndsCleanly)
{
    runTwentyTimes(HARBROOK_EARLIER_EXIT_DRIVER, {"searched", "export clicked", "closed"}, [](ProgramRun &) {});
}

} // namespace
