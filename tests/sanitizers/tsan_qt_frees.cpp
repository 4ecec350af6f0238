// Shows that the thread build still sees a string freed inside QtCore while
// another thread reads it, and that a string the other thread released
// through its own reference is freed quietly (tsan_qt_sync.cpp, "Frees").
//   tsan_qt_frees read      the reader is still using the characters: reported
//   tsan_qt_frees released  the reader dropped its copy first: no report
// The two threads take turns through a relaxed flag, which orders nothing
// for the sanitizer, so only the reference count can order the free.
#include <QString>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

std::atomic<int> g_stage{0};

void waitFor(int stage)
{
    while (g_stage.load(std::memory_order_relaxed) < stage)
        std::this_thread::yield();
}

int sumOf(const QString &text)
{
    int sum = 0;
    for (const QChar c : text)
        sum += c.unicode();
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    const bool released = argc > 1 && std::strcmp(argv[1], "released") == 0;
    QString shared(4096, QLatin1Char('x'));
    std::atomic<int> sum{0};

    std::thread reader([&] {
        if (released) {
            const QString copy = shared;
            sum.store(sumOf(copy), std::memory_order_relaxed);
        } else {
            sum.store(sumOf(shared), std::memory_order_relaxed);
        }
        g_stage.store(1, std::memory_order_relaxed);
        waitFor(2);
    });

    waitFor(1);
    // The copy assignment is QtCore's own: it drops the last reference and
    // frees the characters inside QtCore.
    const QString other;
    shared = other;
    g_stage.store(2, std::memory_order_relaxed);
    reader.join();
    std::printf("read %d\n", sum.load());
    return 0;
}
