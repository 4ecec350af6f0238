/*
 * Keeps the scripted answers and the record of shown dialogs in one process-wide HookState behind
 * a mutex. Tests fill the queues with the push functions, the toolkit takes from them through the
 * detail functions, and record() notes what would have been shown. The mutex isn't recursive, so
 * code holding it must not call another function here that locks, nor run handlers or emit
 * signals.
 */
#include "velui_testing.h"

#include <QMutex>
#include <QMutexLocker>
#include <QQueue>
#include <atomic>

namespace velui {
namespace testing {

namespace {

struct ScriptedAnswer {
    int answer = 0;
    std::function<void()> whileOpen;
};

// The initial values here are repeated in reset(), so a change to one must be made in both.
struct HookState {
    QMutex mutex;
    QList<Shown> records;
    QQueue<ScriptedAnswer> answers;
    int defaultAnswer = 0;
    QQueue<QString> fileAnswers;
    QQueue<int> execResults;
    ExecHandler handler;
    int busyTimeout = 30000;
};

// Atomic and outside HookState, so the enabled check needs no lock.
std::atomic<bool> g_enabled{false};

HookState& state()
{
    static HookState s;
    return s;
}

} // namespace

void enable(bool on)
{
    g_enabled = on;
}

bool enabled()
{
    return g_enabled;
}

void reset()
{
    HookState& s = state();
    QMutexLocker lock(&s.mutex);
    s.records.clear();
    s.answers.clear();
    s.defaultAnswer = 0;
    s.fileAnswers.clear();
    s.execResults.clear();
    s.handler = ExecHandler();
    s.busyTimeout = 30000;
}

void pushAnswer(int answer)
{
    pushAnswer(answer, std::function<void()>());
}

void pushAnswer(int answer, std::function<void()> whileOpen)
{
    HookState& s = state();
    QMutexLocker lock(&s.mutex);
    s.answers.enqueue(ScriptedAnswer{answer, std::move(whileOpen)});
}

void setDefaultAnswer(int answer)
{
    HookState& s = state();
    QMutexLocker lock(&s.mutex);
    s.defaultAnswer = answer;
}

void pushFileAnswer(const QString& path)
{
    HookState& s = state();
    QMutexLocker lock(&s.mutex);
    s.fileAnswers.enqueue(path);
}

void pushExecResult(int result)
{
    HookState& s = state();
    QMutexLocker lock(&s.mutex);
    s.execResults.enqueue(result);
}

void setExecHandler(ExecHandler handler)
{
    HookState& s = state();
    QMutexLocker lock(&s.mutex);
    s.handler = std::move(handler);
}

void setBusyTimeout(int milliseconds)
{
    HookState& s = state();
    QMutexLocker lock(&s.mutex);
    s.busyTimeout = milliseconds < 0 ? 0 : milliseconds;
}

QList<Shown> records()
{
    HookState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.records;
}

QStringList texts(Kind kind)
{
    QStringList out;
    // Walks a copy, as records() has released the lock by the time it returns.
    for (const Shown& r : records()) {
        if (r.kind == kind) {
            out << r.text;
        }
    }
    return out;
}

QStringList icons(Kind kind)
{
    QStringList out;
    for (const Shown& r : records()) {
        if (r.kind == kind) {
            out << r.icon;
        }
    }
    return out;
}

void clearRecords()
{
    HookState& s = state();
    QMutexLocker lock(&s.mutex);
    s.records.clear();
}

// Hooks don't nest: the end of an inner one clears the outer one's scripts and disables the hook
// for both.
ScopedHook::ScopedHook()
{
    reset();
    enable(true);
}

ScopedHook::~ScopedHook()
{
    reset();
    enable(false);
}

namespace detail {

void record(Kind kind, const QString& icon, const QString& text)
{
    if (!enabled()) {
        return;
    }
    HookState& s = state();
    QMutexLocker lock(&s.mutex);
    s.records.append(Shown{kind, icon, text});
}

int takeAnswer(std::function<void()>* whileOpen)
{
    HookState& s = state();
    QMutexLocker lock(&s.mutex);
    // The default answer comes without a step and leaves *whileOpen untouched. A queued step is
    // handed out instead of run here, because it may call back into the hook and the lock is still
    // held.
    if (s.answers.isEmpty())
        return s.defaultAnswer;
    ScriptedAnswer next = s.answers.dequeue();
    if (whileOpen)
        *whileOpen = std::move(next.whileOpen);
    return next.answer;
}

QString takeFileAnswer()
{
    HookState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.fileAnswers.isEmpty() ? QString() : s.fileAnswers.dequeue();
}

ExecHandler execHandler()
{
    HookState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.handler;
}

int busyTimeout()
{
    HookState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.busyTimeout;
}

bool interceptExec(QDialog* dialog, const QString& title, int* result)
{
    if (!enabled()) {
        return false;
    }
    record(Kind::Dialog, QString(), title);
    // The handler runs without the lock: it may call back into the hook.
    const ExecHandler handler = execHandler();
    if (handler) {
        // Shown (not modal) so that the handler sees it as the user would;
        // a handler that clicks a button closes it itself.
        bool finished = false;
        // Tells whether the handler already closed the dialog; a second done() would emit finished
        // again.
        const QMetaObject::Connection c =
            QObject::connect(dialog, &QDialog::finished, [&finished]() { finished = true; });
        dialog->show();
        *result = handler(dialog);
        // The lambda refers to a local variable, so the connection must not outlive this call.
        QObject::disconnect(c);
        if (!finished) {
            dialog->done(*result);
        }
        return true;
    }
    {
        // The block releases the lock before done(), whose signals may reach slots that use the
        // hook.
        HookState& s = state();
        QMutexLocker lock(&s.mutex);
        *result = s.execResults.isEmpty() ? int(QDialog::Rejected) : s.execResults.dequeue();
    }
    // As after a real exec: finished, accepted or rejected have been emitted.
    dialog->done(*result);
    return true;
}

} // namespace detail

} // namespace testing
} // namespace velui
