// Races of our own code that the thread build must report, next to what Qt
// hands over and it must not (tsan_qt_sync.cpp and tsan.supp say how):
//   tsan_probes unconnected   a queued slot reads a member the worker wrote after
//                             emitting its signal, before it emitted a signal
//                             nobody receives: reported
//   tsan_probes unrelated     the same with a signal a slot receives on the
//                             worker: reported
//   tsan_probes own           the worker wrote the member and the arguments
//                             before it emitted: no report
//   tsan_probes realloc       QtCore reallocates a QByteArray member for the
//                             worker while the main thread's slot reads it:
//                             reported
//   tsan_probes copy          the main thread's slot has QtCore copy a QByteArray
//                             member while the worker writes it: reported
//   tsan_probes capture       QObject::disconnect frees a slot's capture while
//                             the worker reads what it owns: reported
//   tsan_probes finished      a capture read by a slot connected to the
//                             worker's finished signal while it ran, freed
//                             once the worker has ended: no report
// The worker is a task of the task pool; the two threads take turns through a
// relaxed flag, which orders nothing for the sanitizer. The tests run without
// the sanitizer's ordering by file descriptors (TSAN_OPTIONS io_sync=0), so
// that the event loop's wake-up pipe orders nothing either: only the model of
// tsan_qt_sync.cpp orders a queued call after its emission.
#include "taskpool/task.h"
#include "taskpool/task_thread.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMutex>
#include <QString>
#include <QVector>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_stage{0};

void advanceTo(int stage)
{
    g_stage.store(stage, std::memory_order_relaxed);
}

void waitFor(int stage)
{
    while (g_stage.load(std::memory_order_relaxed) < stage)
        std::this_thread::yield();
}

// Delivers the main thread's events until the stage is reached.
void serveUntil(int stage)
{
    while (g_stage.load(std::memory_order_relaxed) < stage) {
        QCoreApplication::processEvents();
        std::this_thread::yield();
    }
}

} // namespace

class Probe : public Task
{
    Q_OBJECT
public:
    void run() override { work(*this); }

    std::function<void(Probe &)> work;
    int value = 0;
    QByteArray bytes;

signals:
    void ready(const QString &text, const QVector<int> &numbers);
    void unrelated();
};

// The main thread's receiver, a class of ours: its events come through the
// delivery hook (tsan_qt_sync.cpp), as those of every object of ours do.
class Receiver : public QObject
{
};

namespace {

__attribute__((noipa)) int readValue(const Probe &probe)
{
    return probe.value;
}

__attribute__((noipa)) int sumBytes(const QByteArray &bytes)
{
    int sum = 0;
    for (int i = 0; i < bytes.size(); ++i)
        sum += bytes.constData()[i];
    return sum;
}

__attribute__((noipa)) int copyBytes(const QByteArray &bytes)
{
    const QByteArray copy(bytes.constData(), bytes.size());
    return copy.size();
}

__attribute__((noipa)) void overwrite(QByteArray &bytes)
{
    char *data = bytes.data();
    for (int i = 0; i < bytes.size(); ++i)
        data[i] = 'y';
}

__attribute__((noipa)) int sumInts(const std::vector<int> &items)
{
    int sum = 0;
    for (const int item : items)
        sum += item;
    return sum;
}

__attribute__((noipa)) int sumText(const QString &text, const QVector<int> &numbers)
{
    int sum = 0;
    for (const QChar c : text)
        sum += c.unicode();
    for (const int n : numbers)
        sum += n;
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const char *mode = argc > 1 ? argv[1] : "";
    Probe probe;
    Receiver here;  // the main thread's receiver
    std::atomic<int> result{0};
    TaskThread worker;
    const auto onReady = [&](std::function<void(const QString &, const QVector<int> &)> slot) {
        QObject::connect(&probe, &Probe::ready, &here, std::move(slot), Qt::QueuedConnection);
    };

    if (!std::strcmp(mode, "unconnected") || !std::strcmp(mode, "unrelated")) {
        if (!std::strcmp(mode, "unrelated"))
            QObject::connect(&probe, &Probe::unrelated, &probe, [] {}, Qt::DirectConnection);
        onReady([&](const QString &, const QVector<int> &) {
            result += readValue(probe);
            advanceTo(2);
        });
        probe.work = [](Probe &self) {
            emit self.ready(QString(), QVector<int>());
            self.value = 42;
            emit self.unrelated();
            advanceTo(1);
        };
        worker.setTask(&probe);
        worker.start();
        waitFor(1);
        serveUntil(2);
    } else if (!std::strcmp(mode, "own")) {
        onReady([&](const QString &text, const QVector<int> &numbers) {
            result += readValue(probe) + sumText(text, numbers);
            advanceTo(2);
        });
        probe.work = [](Probe &self) {
            self.value = 42;
            emit self.ready(QString(300, QLatin1Char('x')), QVector<int>(500, 1));
            advanceTo(1);
        };
        worker.setTask(&probe);
        worker.start();
        waitFor(1);
        serveUntil(2);
    } else if (!std::strcmp(mode, "realloc") || !std::strcmp(mode, "copy")) {
        const bool realloc = !std::strcmp(mode, "realloc");
        probe.bytes = QByteArray(64, 'x');
        onReady([&, realloc](const QString &, const QVector<int> &) {
            result += realloc ? sumBytes(probe.bytes) : copyBytes(probe.bytes);
            advanceTo(1);
        });
        probe.work = [realloc](Probe &self) {
            emit self.ready(QString(), QVector<int>());
            waitFor(1);
            if (realloc)
                self.bytes.append(QByteArray(4096, 'y'));
            else
                overwrite(self.bytes);
            advanceTo(2);
        };
        worker.setTask(&probe);
        worker.start();
        serveUntil(1);
        waitFor(2);
    } else if (!std::strcmp(mode, "capture")) {
        auto items = std::make_shared<std::vector<int>>(500, 1);
        const std::vector<int> *owned = items.get();
        QObject::connect(&probe, &Probe::unrelated, [items] { (void)items->size(); });
        items.reset();
        probe.work = [&result, owned](Probe &) {
            result += sumInts(*owned);
            advanceTo(1);
            waitFor(2);
        };
        worker.setTask(&probe);
        worker.start();
        waitFor(1);
        QObject::disconnect(&probe, &Probe::unrelated, nullptr, nullptr);
        advanceTo(2);
    } else if (!std::strcmp(mode, "finished")) {
        // The worker takes a lock after the slot was connected, as a thread
        // that is told something does: Qt's own connection lock, which orders
        // the connection before the emission, is not seen.
        QMutex told;
        probe.work = [&told](Probe &) {
            advanceTo(1);
            waitFor(2);
            QMutexLocker lock(&told);
        };
        worker.setTask(&probe);
        worker.start();
        waitFor(1);
        auto items = std::make_shared<std::vector<int>>(500, 1);
        QObject::connect(&worker, &QThread::finished, [items, &result] { result += sumInts(*items); });
        items.reset();
        told.lock();
        told.unlock();
        advanceTo(2);
        // Once the thread has ended wait() returns without touching the
        // condition Qt's end signals (the one lock of Qt's the sanitizer
        // sees); a short pause lets it end first, as a picker's worker has
        // long ended when the picker is closed.
        while (!worker.isFinished())
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        worker.wait();
        QObject::disconnect(&worker, &QThread::finished, nullptr, nullptr);
    } else {
        std::fprintf(stderr, "usage: %s unconnected|unrelated|own|realloc|copy|capture|finished\n", argv[0]);
        return 2;
    }
    worker.wait();
    std::printf("%s: %d\n", mode, result.load());
    return 0;
}

#include "tsan_probes.moc"
