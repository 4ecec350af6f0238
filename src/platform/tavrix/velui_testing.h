#pragma once
// Test hook of the GUI toolkit.
//
// Every modal question, warning, busy dialog, transient tip, file dialog and
// modal exec of a toolkit dialog goes through this hook. While it is enabled:
//
//  * TipDialogWithButtom::showMessageInfo (question) shows nothing and returns
//    the next scripted answer (pushAnswer), or the default answer when none is
//    queued (setDefaultAnswer; 0 = "no" unless changed). An answer may come
//    with a step that runs while the question is open, before it answers: a
//    real question runs its own event loop, so whatever arrives meanwhile
//    (queued signals, timers, deferred deletes) can change or free what the
//    asking code uses. The step stands for that: it may emit signals, process
//    events and delete objects; the question is already recorded when it runs.
//  * TipDialogWithButtom::showWarnMessageInfo shows nothing and returns 1.
//  * LightTipDialogManager::showLightTipInfo still shows its (non-modal) tip,
//    which hides itself after LightTipDialogManager::tipDuration().
//  * FileDialog::getSaveFileName / getOpenFileName / getExistingDirectory (use
//    them instead of QFileDialog's static functions; PathComboBox does) show
//    nothing and return the next scripted path (pushFileAnswer), or an empty
//    text (cancelled) when none is queued.
//  * exec() of a BaseDialog, ShadowEffectDialog or TipDialogWithButtom never
//    enters a modal loop. With an exec handler (setExecHandler) the dialog is
//    shown (not modal), the handler is called with it (it may fill fields and
//    click buttons) and its result is returned. Without one, exec returns the
//    next scripted result (pushExecResult), or QDialog::Rejected. Either way
//    the dialog ends with done(result), so finished/accepted/rejected are
//    emitted as after a real exec.
//  * exec() of a ChaseDialog (busy dialog) returns at once when the dialog was
//    already stopped; otherwise, without an exec handler, it processes events
//    until OnImmediatelyStopChase() or cancel() arrives, at most for the busy
//    time-out (setBusyTimeout, 30 s by default), and returns Accepted when
//    stopped, Rejected otherwise.
//  * Every one of them, and every ShareTools::debugMessage line, is recorded
//    with its kind, icon and text (records(), texts(kind)).
//
// Typical use in a test:
//
//     velui::testing::ScopedHook hook;          // enable + clear
//     velui::testing::pushAnswer(1);            // next question: "yes"
//     page.onDelete();
//     EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Question),
//               QStringList{"Do you want to delete device?"});
//
// All functions are thread-safe; the hook is process-wide.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace velui {
namespace testing {

enum class Kind {
    Question, // TipDialogWithButtom::showMessageInfo
    Warning,  // TipDialogWithButtom::showWarnMessageInfo
    Tip,      // LightTipDialogManager::showLightTipInfo
    Busy,     // ChaseDialog::exec (text: the dialog's text or caption)
    Dialog,   // exec of another toolkit dialog (text: its title)
    File,     // FileDialog (text: the caption; icon: the folder or file it opens at)
    Debug     // ShareTools::debugMessage
};

struct Shown {
    Kind kind;
    QString icon;
    QString text;
};

using ExecHandler = std::function<int(QDialog*)>;

void enable(bool on = true);
bool enabled();

// Clears the records, scripted answers, exec handler and settings (default
// answer 0, busy time-out 30 s). Leaves the enabled state as it is.
void reset();

void pushAnswer(int answer);
// The next question runs whileOpen, then answers `answer`.
void pushAnswer(int answer, std::function<void()> whileOpen);
void setDefaultAnswer(int answer);
void pushFileAnswer(const QString& path);
void pushExecResult(int result);
void setExecHandler(ExecHandler handler);
void setBusyTimeout(int milliseconds);

QList<Shown> records();
QStringList texts(Kind kind);
QStringList icons(Kind kind);
void clearRecords();

// Enables and resets the hook for its lifetime; resets and disables it after.
class ScopedHook {
public:
    ScopedHook();
    ~ScopedHook();
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;
};

namespace detail {
// Records when enabled (does nothing otherwise).
void record(Kind kind, const QString& icon, const QString& text);
// The next scripted answer; its step, when it has one, goes to *whileOpen.
int takeAnswer(std::function<void()>* whileOpen = nullptr);
QString takeFileAnswer();
// True when the exec of the dialog was intercepted; *result then holds the
// result to return. Not used for busy dialogs.
bool interceptExec(QDialog* dialog, const QString& title, int* result);
ExecHandler execHandler();
int busyTimeout();
} // namespace detail

} // namespace testing
} // namespace velui
