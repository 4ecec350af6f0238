// The toolkit's dialogs under the test hook: scripted answers, records, and
// modal execs that never block.

#include "velui.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using velui::testing::Kind;
namespace vt = velui::testing;

TEST(DialogHook, QuestionsTakeScriptedAnswersThenTheDefault)
{
    // While this object lives, questions return scripted answers instead of waiting for a user, so
    // the calls below come back at once.
    vt::ScopedHook hook;
    // Answers are taken in the order they were pushed, one for each question. Once 1 and 0 are
    // used up, the third question falls back to the default of 0, which is then changed to 1 for
    // the fourth.
    vt::pushAnswer(1);
    vt::pushAnswer(0);
    EXPECT_EQ(velui::TipDialogWithButtom::showMessageInfo(":/a.png", "First?", nullptr), 1);
    EXPECT_EQ(velui::TipDialogWithButtom::showMessageInfo(":/b.png", "Second?", nullptr), 0);
    EXPECT_EQ(velui::TipDialogWithButtom::showMessageInfo(":/c.png", "Third?", nullptr), 0);
    vt::setDefaultAnswer(1);
    EXPECT_EQ(velui::TipDialogWithButtom::showMessageInfo(":/d.png", "Fourth?", nullptr), 1);

    // A question is recorded whether its answer was queued or the default. Texts and icons come
    // back in the order of asking, so equal positions belong to the same question.
    EXPECT_EQ(vt::texts(Kind::Question), (QStringList{"First?", "Second?", "Third?", "Fourth?"}));
    EXPECT_EQ(vt::icons(Kind::Question), (QStringList{":/a.png", ":/b.png", ":/c.png", ":/d.png"}));
}

TEST(DialogHook, AStepRunsWhileItsQuestionIsOpenAndMayAskItself)
{
    vt::ScopedHook hook;
    QStringList seen;
    int inner = -1;
    // The step runs after the question is recorded and before its call returns, which is why
    // `seen` holds "Outer?" alone and the captured locals are still alive.
    vt::pushAnswer(1, [&] {
        // The question is already shown; the step can even ask another one.
        seen = vt::texts(Kind::Question);
        inner = velui::TipDialogWithButtom::showMessageInfo(":/b.png", "Inner?", nullptr);
    });
    // The outer question takes the 1 off the queue before its step runs, so the nested question
    // gets this 0.
    vt::pushAnswer(0);
    EXPECT_EQ(velui::TipDialogWithButtom::showMessageInfo(":/a.png", "Outer?", nullptr), 1);
    EXPECT_EQ(seen, QStringList{"Outer?"});
    EXPECT_EQ(inner, 0);
    // The step belonged to that answer only.
    vt::pushAnswer(1);
    EXPECT_EQ(velui::TipDialogWithButtom::showMessageInfo(":/c.png", "Later?", nullptr), 1);
    // Records follow the order of opening, so "Outer?" stands before "Inner?" although the inner
    // call returns first. A step run again for the third question would have added a second
    // "Inner?".
    EXPECT_EQ(vt::texts(Kind::Question), (QStringList{"Outer?", "Inner?", "Later?"}));
}

TEST(DialogHook, WarningsTipsFilesAndDebugLinesAreRecordedByKind)
{
    vt::ScopedHook hook;
    QWidget parent;
    // A warning gives 1 with no answer queued, and it is recorded as its own kind rather than as a
    // question.
    EXPECT_EQ(velui::TipDialogWithButtom::showWarnMessageInfo(":/w.png", "Careful", &parent), 1);
    velui::LightTipDialogManager::showLightTipInfo(":/t.png", "Saved", &parent);
    // The save dialog takes this path. The folder dialog after it finds nothing queued and returns
    // an empty string, as a cancelled dialog would.
    vt::pushFileAnswer("/tmp/out.xml");
    EXPECT_EQ(velui::FileDialog::getSaveFileName(&parent, "Export", QString(), "*.xml"),
              QString("/tmp/out.xml"));
    EXPECT_TRUE(velui::FileDialog::getExistingDirectory(nullptr, "Folder").isEmpty());
    ShareTools::debugMessage("connect failure! x.cpp:1 f");

    const QList<vt::Shown> all = vt::records();
    // The test stops here on a wrong count, because the lines below index into the list. The five
    // are a warning, a tip, two file dialogs and a debug line.
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all[0].kind, Kind::Warning);
    EXPECT_EQ(all[0].icon, QString(":/w.png"));
    EXPECT_EQ(all[1].kind, Kind::Tip);
    EXPECT_EQ(all[1].text, QString("Saved"));
    // For file dialogs the recorded text is the caption, not the chosen path.
    EXPECT_EQ(vt::texts(Kind::File), (QStringList{"Export", "Folder"}));
    EXPECT_EQ(vt::texts(Kind::Debug), QStringList{"connect failure! x.cpp:1 f"});
}

TEST(DialogHook, NothingIsRecordedWhileDisabled)
{
    // Earlier records are cleared first, so the empty list at the end speaks for these two calls
    // alone.
    vt::reset();
    vt::enable(false);
    ShareTools::debugMessage("not recorded");
    velui::LightTipDialogManager::showLightTipInfo(QString(), "tip", nullptr);
    EXPECT_TRUE(vt::records().isEmpty());
    // With the hook disabled a tip may still be on screen, so it is closed here rather than left
    // for later tests.
    if (QWidget* tip = velui::LightTipDialogManager::currentTip()) {
        tip->close();
    }
}

TEST(DialogHook, LightTipIsNonModalAndHidesItself)
{
    vt::ScopedHook hook;
    QWidget parent;
    velui::LightTipDialogManager::showLightTipInfo(":/t.png", "Done", &parent);
    // The tip may be deleted once it is done. A QPointer turns null in that case, and the loop and
    // the last check accept either end, hidden or gone.
    QPointer<QWidget> tip = velui::LightTipDialogManager::currentTip();
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_FALSE(tip->isModal());
    // Generous bound: the tip lasts tipDuration().
    for (int i = 0; i < 200 && tip && tip->isVisible(); ++i) {
        // At most 200 rounds of 50 ms give about 10 seconds; the loop ends sooner, as soon as the
        // tip hides or is deleted.
        velui::qWait(50);
    }
    EXPECT_TRUE(!tip || !tip->isVisible());
}

TEST(DialogHook, BaseDialogExecReturnsScriptedResultAndEmitsAsAfterARealExec)
{
    vt::ScopedHook hook;
    velui::BaseDialog dialog(false, false, false, false, true, true, true);
    dialog.setTitle("Upgrade");
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    vt::pushExecResult(QDialog::Accepted);
    EXPECT_EQ(dialog.exec(), int(QDialog::Accepted));
    // The signal comes although no button was pressed, so slots connected to it still run under
    // the hook. The rejected exec that follows leaves the count at 1.
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(dialog.exec(), int(QDialog::Rejected)); // nothing queued
    EXPECT_EQ(accepted.count(), 1);
    // The dialog is recorded by its title at each exec, so one object run twice gives two entries.
    EXPECT_EQ(vt::texts(Kind::Dialog), (QStringList{"Upgrade", "Upgrade"}));
}

TEST(DialogHook, ExecHandlerCanPressTheConfirmButton)
{
    vt::ScopedHook hook;
    velui::BaseDialog dialog(false, false, false, false, true, true, true);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    bool sawVisible = false;
    // The handler receives the dialog and plays the user's part. It hands back d->result(), which
    // the click has set by then.
    vt::setExecHandler([&](QDialog* d) {
        sawVisible = d->isVisible();
        // The cast holds because the only dialog run in this test is a BaseDialog; a handler that
        // can meet other dialogs has to check the type first.
        static_cast<velui::BaseDialog*>(d)->getConfirmButtom()->click();
        return d->result();
    });
    EXPECT_EQ(dialog.exec(), int(QDialog::Accepted));
    EXPECT_TRUE(sawVisible);
    // Exactly one: the click already emits accepted, so exec must not emit it again for the same
    // result.
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
}

// A folder on a line of its own stays whole: the tip dialog is as wide as
// that line, not broken at its slashes; other texts keep the narrow dialog.
TEST(TipDialog, AFolderLineIsNotBrokenAtItsSlashes)
{
    const QString folder = QStringLiteral("/home/somebody/QuayholdBackup/127.0.0.1_8000_33/");
    // The line break before the path is what puts the folder on a line of its own.
    velui::TipDialogWithButtom withFolder(QString(), "The recording is in:\n" + folder, false);
    velui::TipDialogWithButtom plain(QString(), QStringLiteral("Add failed.Incorrect user name or password."), false);
    for (velui::TipDialogWithButtom* dialog : {&withFolder, &plain}) {
        dialog->show();
        // Label sizes count only after the layout has run, so both dialogs are shown and pending
        // events handled before anything is measured.
        QCoreApplication::processEvents();
    }
    const QLabel* label = withFolder.findChild<QLabel*>(QStringLiteral("m_textLabel"));
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(folder));
    // heightForWidth is the height the wrapped text needs at this width, so equality means that no
    // line is cut and no space is left over.
    EXPECT_EQ(label->height(), label->heightForWidth(label->width()));
    // Two lines take about two line spacings; the bound of three leaves some room for margins.
    EXPECT_LE(label->height(), 3 * label->fontMetrics().lineSpacing()) << "two lines, the folder whole";
    EXPECT_EQ(plain.findChild<QLabel*>(QStringLiteral("m_textLabel"))->minimumWidth(), 240);
}

TEST(ChaseDialogHook, StopBeforeExecReturnsAtOnce)
{
    vt::ScopedHook hook;
    velui::ChaseDialog dialog(nullptr, ":/none.gif", QString(), false, "Search...");
    // The stop is remembered, so the exec that follows returns Accepted without waiting. Work that
    // ends before exec is reached would otherwise leave the dialog waiting for a stop that has
    // already come.
    dialog.OnImmediatelyStopChase();
    EXPECT_EQ(dialog.exec(), int(QDialog::Accepted));
    EXPECT_EQ(vt::texts(Kind::Busy), QStringList{"Search..."});
}

TEST(ChaseDialogHook, StopFromAWorkerThreadEndsTheWait)
{
    vt::ScopedHook hook;
    velui::ChaseDialog dialog(nullptr, QString(), "Loading...", false, "Loading...");
    QThread* worker = QThread::create([] { QThread::msleep(50); });
    // finished is emitted in the worker thread while the dialog lives in the test's thread, so the
    // call is queued and runs when exec handles events. The connection is made before start, or a
    // quick worker could finish unnoticed.
    QObject::connect(worker, &QThread::finished, &dialog, &velui::ChaseDialog::OnImmediatelyStopChase);
    worker->start();
    EXPECT_EQ(dialog.exec(), int(QDialog::Accepted));
    EXPECT_TRUE(dialog.isStopped());
    // finished can arrive shortly before the thread has really ended, and destroying a QThread
    // that still runs aborts the program, so wait comes before delete.
    worker->wait();
    delete worker;
}

TEST(ChaseDialogHook, CancelSignalsOnceAndEndsTheWaitUnstopped)
{
    vt::ScopedHook hook;
    velui::ChaseDialog dialog(nullptr, QString(), "Copying...", true, "Copying...");
    QSignalSpy cancelled(&dialog, &velui::ChaseDialog::SignalCancel);
    // A zero timer fires only once events are handled, which happens inside exec, so both cancels
    // arrive during the wait. The second must do nothing: one signal is counted, and the result is
    // Rejected.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.cancel();
        dialog.cancel();
    });
    EXPECT_EQ(dialog.exec(), int(QDialog::Rejected));
    EXPECT_EQ(cancelled.count(), 1);
}

TEST(ChaseDialogHook, WaitIsBoundedByTheBusyTimeout)
{
    vt::ScopedHook hook;
    // Nobody stops this dialog, so only the limit ends its wait. Rejected together with
    // isStopped() being false tells a timeout from a real stop.
    vt::setBusyTimeout(50);
    velui::ChaseDialog dialog(nullptr, QString(), "Searching...");
    EXPECT_EQ(dialog.exec(), int(QDialog::Rejected));
    EXPECT_FALSE(dialog.isStopped());
}

TEST(ChaseDialogHook, TitleCanBeHidden)
{
    velui::ChaseDialog dialog(nullptr, QString(), "Copying...", false, "Copying...");
    EXPECT_TRUE(dialog.isTitleVisible());
    dialog.setTitleVisible(false);
    EXPECT_FALSE(dialog.isTitleVisible());
}
