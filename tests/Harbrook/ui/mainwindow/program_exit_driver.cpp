// The program's own start and end (the function its main calls), with a
// user's script run inside it: once the main window is shown, the script
// opens record search, searches the sample day, plays the first recording
// (current build), exports it (current build), and closes the window. The
// process then ends as the program does, so the exit code and what is
// printed at exit are the program's.
//
//     program_exit_driver[_earlier] --day=yyyy-MM-dd --export-to=FOLDER
//
// Built once against each build (HARBROOK_EARLIER_DRIVER for the earlier
// one). It prints "script: <step>" per step done and "script: closed" at the
// end; a step that does not finish in time prints "script: <step> timed out"
// and ends the event loop with 3.
#include "mainwindow/ProgramStart.h"

#ifndef HARBROOK_EARLIER_DRIVER
#include "records/RetrievalViews.h"
#include "records/VideoRetrievalMainPage.h"
#endif

#include <velui.h>
#include <velui_testing.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

QDate g_day;
QString g_exportFolder;

struct Step {
    const char* name;
    std::function<bool()> run; // true when done; called again until then
};

QWidget* mainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("Harbrook") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

template <class T>
T* find(const char* name)
{
    QWidget* window = mainWindow();
    return window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
}

QWidget* pageOf(QWidget* widget)
{
    // Up to the widget just below the main window.
    QWidget* window = mainWindow();
    while (widget && widget->parentWidget() && widget->parentWidget() != window)
        widget = widget->parentWidget();
    return widget;
}

bool openRecordSearch()
{
    auto* button = find<QAbstractButton>("m_recordSearchBtn");
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

bool recordSearchShown()
{
    auto* search = find<QAbstractButton>("searchBtn");
    return search && search->isVisible() && QApplication::activeModalWidget() == nullptr;
}

// Ticks the first camera of the tree, sets the sample day and searches.
bool searchTheDay()
{
    QWidget* page = pageOf(find<QAbstractButton>("searchBtn"));
    if (!page)
        return false;
    auto* start = page->findChild<QDateTimeEdit*>(QStringLiteral("startDateTimeEdit"));
    auto* end = page->findChild<QDateTimeEdit*>(QStringLiteral("endDateTimeEdit"));
    if (!start || !end)
        return false;
    start->setDateTime(QDateTime(g_day, QTime(0, 0, 0)));
    end->setDateTime(QDateTime(g_day, QTime(23, 59, 59)));
    for (QTreeView* tree : page->findChildren<QTreeView*>()) {
        auto* model = qobject_cast<QStandardItemModel*>(tree->model());
        if (model && model->rowCount() > 0 && model->item(0)->rowCount() > 0)
            model->item(0)->child(0)->setCheckState(Qt::Checked);
    }
    QTest::mouseClick(find<QAbstractButton>("searchBtn"), Qt::LeftButton);
    return true;
}

#ifndef HARBROOK_EARLIER_DRIVER
RetrievalResultView* results()
{
    QWidget* page = pageOf(find<QAbstractButton>("searchBtn"));
    return page ? page->findChild<RetrievalResultView*>() : nullptr;
}

QAbstractItemModel* resultModel()
{
    RetrievalResultView* view = results();
    return view ? view->model() : nullptr;
}

bool found()
{
    QAbstractItemModel* model = resultModel();
    return model && model->rowCount() > 0;
}

// Clicks the playback picture of the first row, as a user does.
bool play()
{
    RetrievalResultView* view = results();
    const QModelIndex index = resultModel()->index(0, RetrievalResultModel::OperatorColumn);
    auto* delegate = qobject_cast<velui::TableDelegate*>(view->itemDelegate(index));
    if (!delegate)
        return false;
    QStyleOptionViewItem option;
    option.rect = view->visualRect(index);
    const QRect rect = delegate->pixmapRect(option, index, velui::FirstPixmapRole);
    if (rect.isEmpty())
        return false;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    return true;
}

// The stand-in player notes what it was given in "played.txt".
bool played()
{
    return QFile::exists(QDir(QString::fromLocal8Bit(qgetenv("HARBROOK_APP_DIR"))).filePath(QStringLiteral("played.txt")));
}

// Ticks the first row and exports the ticked rows into the export folder.
bool exportRow()
{
    resultModel()->setData(resultModel()->index(0, RetrievalResultModel::CheckColumn), Qt::Checked,
                           Qt::CheckStateRole);
    auto* button = find<QAbstractButton>("m_exportBtn");
    if (!button || !button->isEnabled())
        return false;
    velui::testing::pushFileAnswer(g_exportFolder);
    // The copy runs on its thread while the busy dialog waits for it.
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

bool exported()
{
    return !QDir(g_exportFolder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
}
#endif

bool closeWindow()
{
    QWidget* window = mainWindow();
    if (!window)
        return false;
    // "Exit the Harbrook software?" is answered by the hook's default: yes.
    window->close();
    return true;
}

class Script : public QObject
{
public:
    explicit Script(std::vector<Step> steps, QObject* parent)
        : QObject(parent)
        , m_steps(std::move(steps))
    {
    }

    void begin()
    {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_clock.start();
        m_timer->start(20);
    }

private:
    void tick()
    {
        if (m_next >= m_steps.size())
            return;
        const Step& step = m_steps[m_next];
        if (step.run()) {
            std::printf("script: %s\n", step.name);
            std::fflush(stdout);
            ++m_next;
            m_clock.restart();
        } else if (m_clock.elapsed() > kStepLimitMs) {
            std::fprintf(stderr, "script: %s timed out\n", step.name);
            std::fflush(stderr);
            QCoreApplication::exit(3);
            return;
        }
        if (m_next < m_steps.size())
            m_timer->start(20);
    }

    // Generous: sanitizer builds are several times slower.
    static constexpr qint64 kStepLimitMs = 60000;

    std::vector<Step> m_steps;
    size_t m_next = 0;
    QTimer* m_timer = nullptr;
    QElapsedTimer m_clock;
};

std::vector<Step> steps()
{
    std::vector<Step> list{
        {"window shown", [] { return mainWindow() && QApplication::activeModalWidget() == nullptr; }},
        {"record search opened", openRecordSearch},
        {"record search shown", recordSearchShown},
        {"searched", searchTheDay},
#ifndef HARBROOK_EARLIER_DRIVER
        {"found", found},
        {"play clicked", play},
        {"played", played},
        {"export clicked", exportRow},
        {"exported", exported},
#else
        // The earlier page's export button is connected to nothing.
        {"export clicked",
         [] {
             QTest::mouseClick(find<QAbstractButton>("m_exportBtn"), Qt::LeftButton);
             return true;
         }},
#endif
        {"closed", closeWindow},
    };
    return list;
}

// Runs when the program makes its application.
void startScript()
{
    velui::testing::enable(true);
    velui::testing::setDefaultAnswer(1);
    auto* script = new Script(steps(), QCoreApplication::instance());
    // Delivered by the program's event loop.
    QMetaObject::invokeMethod(script, [script] { script->begin(); }, Qt::QueuedConnection);
}

} // namespace

int main(int argc, char* argv[])
{
    // The script's own options are taken out; the rest go to the program.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--day=")))
            g_day = QDate::fromString(arg.mid(6), QStringLiteral("yyyy-MM-dd"));
        else if (arg.startsWith(QLatin1String("--export-to=")))
            g_exportFolder = arg.mid(12);
        else
            rest.push_back(argv[i]);
    }
    rest.push_back(nullptr);
    int count = static_cast<int>(rest.size()) - 1;
    qAddPreRoutine(startScript);
#ifdef HARBROOK_EARLIER_DRIVER
    return runEarlierProgram(count, rest.data());
#else
    return runProgram(count, rest.data());
#endif
}
