// Program-folder paths, local text conversion, file reading and singletons.
#include "core/velui_core.h"
#include "core/velui_singleton.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

TEST(ToolkitCore, PathsConversionAndReading)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ::setenv("HARBROOK_APP_DIR", dir.path().toLocal8Bit().constData(), 1);
    // The folder is read from HARBROOK_APP_DIR and gets a closing slash, so a file name can be
    // appended directly.
    EXPECT_EQ(velui::GetTargetPath(), dir.path() + "/");
    EXPECT_EQ(velui::GetTargetPathFile("setup.xml"), dir.path() + "/setup.xml");

    const QString name = QString::fromUtf8("Caf\xC3\xA9 \xE4\xB8\xAD");
    const QByteArray local = velui::ConvertFromUnicode(name);
    // Without a codec name the conversion gives the same UTF-8 bytes the name was built from.
    EXPECT_EQ(local, QByteArray("Caf\xC3\xA9 \xE4\xB8\xAD"));
    EXPECT_EQ(velui::ConvertToUnicode(local.constData()), name);
    // The round trip works only if both directions name the same codec.
    EXPECT_EQ(velui::ConvertToUnicode(velui::ConvertFromUnicode(name, "GBK"), "GBK"), name);
    EXPECT_TRUE(velui::ConvertToUnicode(static_cast<const char *>(nullptr)).isEmpty());

    QFile file(velui::GetTargetPathFile("a.qss"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("QWidget { color: red; }");
    // Closing flushes the buffered bytes; without it ReadAll could find the file empty.
    file.close();
    EXPECT_EQ(velui::File::ReadAll(file.fileName()), QString("QWidget { color: red; }"));
    EXPECT_TRUE(velui::File::ReadAll(velui::GetTargetPathFile("missing.qss")).isEmpty());
    ::unsetenv("HARBROOK_APP_DIR");
}

namespace {
// Atomic, because the constructor may run in any of the eight threads.
std::atomic<int> g_made{0};
struct Counted {
    Counted() { ++g_made; }
};
} // namespace

TEST(ToolkitCore, ConcurrentFirstInstanceMakesOneObject)
{
    std::vector<std::thread> threads;
    std::vector<Counted *> seen(8, nullptr);
    // Each thread writes only its own element and the vector keeps its size, so no lock is needed.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = velui::UiSingleton<Counted>::Instance(); });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(g_made.load(), 1);
    // A set drops equal pointers, so size 1 means that all threads got the same object.
    EXPECT_EQ(std::set<Counted *>(seen.begin(), seen.end()).size(), 1u);

    velui::UiSingleton<Counted>::Destroy();
    // After Destroy the next call makes a second object, and the pointers in `seen` may no longer
    // be used.
    EXPECT_NE(velui::UiSingleton<Counted>::Instance(), nullptr);
    EXPECT_EQ(g_made.load(), 2);
}
