// The driver of bench/gui_scale: a library preloaded into the unchanged
// program (LD_PRELOAD), active only when GUI_SCALE_OUT names its output file.
// It uses nothing of the program but Qt: it finds the main window and its
// pages by class and object name, calls the window's public slots by name
// through Qt's meta-object system, and clicks the pages' own buttons, so the
// same driver measures any build of the program.
//
// Environment:
//   GUI_SCALE_OUT      file the figures are appended to, one line each
//   GUI_SCALE_LIMIT_S  time limit of the start and of each step (default 600)
//   GUI_SCALE_START_ONLY  when set, only the start is measured (an empty
//                      store, whose plan pages do not open)
//   GUI_SCALE_PROGRAM  "earlier": the driver starts in HarbrookEarlier and
//                      takes the earlier build's steps (its plan page asks
//                      nothing before "Del Channel"; its picker and channel
//                      details are panel frames of the window, its record
//                      search finds nothing)
//
// Lines written (times in milliseconds):
//   start <ms>                process start to the main window's first paint
//   answers <ms> <stall>      process start to the end of the start's work:
//                             the first 500 ms in which the window answered
//                             every 10 ms ping within 50 ms; "answers
//                             unsettled <stall>" when that did not come
//                             within 5 s of the first paint
//   rss start <KiB>           resident memory then
//   step <name> <ms> <stall>  the step: from its action to the moment its
//                             result is shown and painted and the window
//                             answers again (followed by 500 ms of answers
//                             within 50 ms; a window that still stalls 5 s
//                             after the result showed ends the step when it
//                             showed, with an info line); <stall> is the
//                             longest time the GUI thread did not answer a
//                             10 ms ping during it
//   step <name> >limit        the step (or the start) did not end within the
//                             limit; the run ends there
//   info <text>               what a step found (result counts, questions)
//   cpu idle <percent>        CPU time the process used in the 10 s after the
//                             last step, in which nothing is done (the
//                             driver's pings stopped), as a share of one core
//   rss pages <KiB>           resident memory after every page was visited
//   rss peak <KiB>            the process's peak resident memory
//   done                      the run finished; the process then ends
//
// The GUI thread's answers are measured with a 10 ms precise timer of the
// GUI thread itself: the gap between two of its calls is the time the thread
// did not answer. A watchdog thread ends the process when the start or a step
// runs past its limit, so a run always ends.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Milliseconds on the clock that the process's start time is given in.
double nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// When the process started (its fork), on the same clock.
double processStartMs()
{
    FILE *f = std::fopen("/proc/self/stat", "r");
    if (!f)
        return nowMs();
    char buffer[4096];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = 0;
    // Field 22 (starttime) counts from the end of the command name.
    const char *p = std::strrchr(buffer, ')');
    if (!p)
        return nowMs();
    int field = 2;
    for (++p; *p && field < 21; ++p) {
        if (*p == ' ')
            ++field;
    }
    const unsigned long long ticks = std::strtoull(p + 1, nullptr, 10);
    return ticks * 1000.0 / sysconf(_SC_CLK_TCK);
}

long statusKiB(const char *key)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    const size_t len = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, len) == 0 && line[len] == ':') {
            value = std::strtol(line + len + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    return value;
}

// What the watchdog thread shares with the GUI thread.
struct Shared {
    std::mutex mutex;
    FILE *out = nullptr;
    std::string step = "start";
    double deadline = 0;
};
Shared g_shared;

void writeLine(const char *format, ...)
{
    std::lock_guard<std::mutex> lock(g_shared.mutex);
    if (!g_shared.out)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(g_shared.out, format, args);
    va_end(args);
    std::fputc('\n', g_shared.out);
    std::fflush(g_shared.out);
}

void watch(double limitMs)
{
    {
        std::lock_guard<std::mutex> lock(g_shared.mutex);
        g_shared.deadline = processStartMs() + limitMs;
    }
    for (;;) {
        ::usleep(100 * 1000);
        std::lock_guard<std::mutex> lock(g_shared.mutex);
        if (g_shared.out && g_shared.deadline > 0 && nowMs() > g_shared.deadline) {
            std::fprintf(g_shared.out, "step %s >limit\nrss now %ld\n", g_shared.step.c_str(),
                         statusKiB("VmRSS"));
            std::fflush(g_shared.out);
            ::_exit(3);
        }
    }
}

// The first widget under root, at most depth levels down, whose class
// inherits className (the pages and panels sit a few levels under the main
// window; a search through the whole window would walk every card).
QWidget *findByClass(QObject *root, const char *className, int depth = 4)
{
    if (!root)
        return nullptr;
    std::vector<QObject *> level{root};
    for (int d = 0; d < depth && !level.empty(); ++d) {
        std::vector<QObject *> next;
        for (QObject *o : level) {
            for (QObject *child : o->children()) {
                if (child->isWidgetType() && child->inherits(className))
                    return static_cast<QWidget *>(child);
                next.push_back(child);
            }
        }
        level.swap(next);
    }
    return nullptr;
}

template <typename T> T *named(QObject *root, const char *name)
{
    return root ? root->findChild<T *>(QLatin1String(name)) : nullptr;
}

int numberIn(QLabel *label)
{
    bool ok = false;
    const int n = label ? label->text().trimmed().toInt(&ok) : 0;
    return ok ? n : -1;
}

// Sets the range of a page's two date-time fields (a RangeDateTimeEdit).
void setRange(QWidget *range, const QDateTime &from, const QDateTime &to)
{
    const QList<QDateTimeEdit *> edits = range ? range->findChildren<QDateTimeEdit *>() : QList<QDateTimeEdit *>();
    if (edits.size() < 2) {
        writeLine("info no date range");
        return;
    }
    edits[0]->setDateTime(from);
    edits[1]->setDateTime(to);
}

struct Step {
    const char *name;
    // Untimed; its work settles before the action. It may call skip().
    std::function<void()> prepare;
    std::function<void()> action;
    std::function<bool()> shown;   // the step's result is on screen
    std::function<void()> after;   // untimed: what the step found
};

class Probe : public QObject {
public:
    explicit Probe(double limitMs)
        : m_limitMs(limitMs)
        , m_start(processStartMs())
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Paint:
            if (object->isWidgetType())
                onPaint(static_cast<QWidget *>(object));
            break;
        case QEvent::Show:
            if (object->isWidgetType() && object->objectName() == QLatin1String("TipDialogWithButtom"))
                onQuestion(static_cast<QWidget *>(object));
            break;
        default:
            break;
        }
        return false;
    }

private:
    enum class State { Starting, Preparing, Acting, Waiting, Finished };

    void onPaint(QWidget *widget)
    {
        QWidget *window = widget->window();
        if (!m_main) {
            if (std::strcmp(window->metaObject()->className(), "Harbrook") != 0)
                return;
            m_main = window;
            m_firstPaint = nowMs();
            writeLine("start %.0f", m_firstPaint - m_start);
            m_lastPing = m_firstPaint;
            m_ping.setTimerType(Qt::PreciseTimer);
            m_ping.setInterval(10);
            QObject::connect(&m_ping, &QTimer::timeout, this, [this] { onPing(); });
            m_ping.start();
            // The start settles like a step whose result is the painted window.
            m_stepStart = m_start;
            m_shownAt = m_firstPaint;
            m_maxGap = 0;
        }
        if (window == m_main)
            m_lastPaint = nowMs();
    }

    // Every question is answered as soon as it shows: "Yes" (the step asks
    // for it), or "No" when a question comes outside a step that expects one.
    void onQuestion(QWidget *dialog)
    {
        QLabel *text = named<QLabel>(dialog, "m_textLabel");
        writeLine("info question in %s: %s", m_stepName.c_str(),
                  text ? qPrintable(text->text()) : "?");
        m_questions++;
        QPointer<QWidget> guard(dialog);
        const bool yes = m_answerYes;
        QTimer::singleShot(0, this, [guard, yes] {
            if (!guard)
                return;
            QAbstractButton *button = named<QAbstractButton>(guard, yes ? "m_okBtn" : "m_cancelBtn");
            if (!button)
                button = named<QAbstractButton>(guard, "m_okBtn");
            if (button)
                button->click();
        });
    }

    void onPing()
    {
        const double t = nowMs();
        const double gap = t - m_lastPing;
        m_lastPing = t;
        if (gap > m_maxGap)
            m_maxGap = gap;
        if (gap > kBusyMs)
            m_busyEnd = t;
        if (m_state == State::Starting) {
            // The start ends when the window has answered for a while, or
            // is taken as ended when it does not within the settling cap.
            const bool quiet = t - std::max(m_busyEnd, m_firstPaint) >= kQuietMs;
            if (quiet || t - m_firstPaint >= kSettleCapMs) {
                const double end = std::max(m_busyEnd, m_firstPaint);
                if (quiet)
                    writeLine("answers %.0f %.0f", end - m_start, m_maxGap);
                else
                    writeLine("answers unsettled %.0f", m_maxGap);
                writeLine("rss start %ld", statusKiB("VmRSS"));
                if (!std::getenv("GUI_SCALE_START_ONLY"))
                    buildSteps();
                m_state = State::Preparing;
                m_prepared = false;
            }
            return;
        }
        if (m_state == State::Finished || m_running)
            return;
        m_running = true;
        advance(t);
        m_running = false;
    }

    void setWatch(const char *name, double deadline)
    {
        std::lock_guard<std::mutex> lock(g_shared.mutex);
        g_shared.step = name;
        g_shared.deadline = deadline;
    }

    void advance(double t)
    {
        if (m_index >= m_steps.size()) {
            measureIdle();
            return;
        }
        Step &step = m_steps[m_index];
        switch (m_state) {
        case State::Preparing:
            if (!m_prepared) {
                m_stepName = std::string(step.name) + " (preparing)";
                setWatch(m_stepName.c_str(), t + m_limitMs);
                m_skip = false;
                if (step.prepare)
                    step.prepare();
                m_prepared = true;
                if (m_skip) {
                    writeLine("step %s n/a", step.name);
                    ++m_index;
                    m_prepared = false;
                    return;
                }
                m_settleFrom = nowMs();
                return;
            }
            // The preparation's own work is done first.
            if (nowMs() - std::max(m_busyEnd, m_settleFrom) >= kQuietMs || nowMs() - m_settleFrom >= kSettleCapMs)
                m_state = State::Acting;
            return;
        case State::Acting: {
            m_stepName = step.name;
            m_answerYes = true;
            const double t0 = nowMs();
            setWatch(step.name, t0 + m_limitMs);
            m_stepStart = t0;
            m_maxGap = 0;
            m_shownAt = 0;
            m_questions = 0;
            // The action runs on its own, not inside this ping: a modal loop
            // it opens (a busy dialog while a search runs) would otherwise
            // hold back the very pings that tell whether the window answers.
            m_acted = false;
            m_state = State::Waiting;
            QTimer::singleShot(0, this, [this, action = step.action] {
                action();
                m_acted = true;
            });
            return;
        }
        case State::Waiting: {
            const double now = nowMs();
            if (!m_acted)
                return;
            if (m_shownAt == 0) {
                if (m_lastPaint > m_stepStart && QApplication::activeModalWidget() == nullptr && step.shown())
                    m_shownAt = now;
                return;
            }
            double end = std::max(m_shownAt, m_busyEnd);
            if (now - end < kQuietMs) {
                if (now - m_shownAt < kSettleCapMs)
                    return;
                // A window that keeps stalling (timers of the whole window
                // saturating the GUI thread) never answers for half a second:
                // the step ends when its result showed.
                writeLine("info %s: the window kept stalling after showing the result (longest %.0f ms)",
                          step.name, m_maxGap);
                end = m_shownAt;
            }
            writeLine("step %s %.0f %.0f", step.name, end - m_stepStart, m_maxGap);
            m_answerYes = false;
            if (step.after)
                step.after();
            ++m_index;
            m_state = State::Preparing;
            m_prepared = false;
            return;
        }
        default:
            return;
        }
    }

    static double cpuMs()
    {
        rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }

    // Nothing more is done for a while: what the program does on its own.
    void measureIdle()
    {
        m_state = State::Finished;
        m_ping.stop();
        setWatch("idle", nowMs() + m_limitMs);
        const double cpu = cpuMs();
        const double t = nowMs();
        QTimer::singleShot(kIdleMs, this, [this, cpu, t] {
            writeLine("cpu idle %.1f", 100.0 * (cpuMs() - cpu) / (nowMs() - t));
            finish();
        });
    }

    void finish()
    {
        m_state = State::Finished;
        writeLine("rss pages %ld", statusKiB("VmRSS"));
        writeLine("rss peak %ld", statusKiB("VmHWM"));
        writeLine("done");
        {
            std::lock_guard<std::mutex> lock(g_shared.mutex);
            std::fclose(g_shared.out);
            g_shared.out = nullptr;
        }
        // The shut-down of a full store is not measured.
        ::_exit(0);
    }

    QWidget *page(const char *className) const { return findByClass(m_main, className); }

    static bool visible(QWidget *w) { return w && w->isVisible(); }

    void showPage(int number)
    {
        QMetaObject::invokeMethod(m_main, "onShowWidget", Qt::DirectConnection, Q_ARG(int, number));
    }

    void click(QWidget *root, const char *name)
    {
        if (QAbstractButton *b = named<QAbstractButton>(root, name))
            b->click();
        else
            writeLine("info no button %s", name);
    }

    // How many channel rows the plan page shows.
    int channelRows()
    {
        int rows = 0;
        QWidget *plan = page("PlanBackupWidget");
        for (QWidget *w : plan ? plan->findChildren<QWidget *>() : QList<QWidget *>())
            rows += w->inherits("ChannelListItem") ? 1 : 0;
        return rows;
    }

    // The earlier build's panel frame (a child of the window) that holds a
    // panel of that class, and whether it has slid in.
    QWidget *panelOf(const char *className) const
    {
        QWidget *panel = findByClass(m_main, className, 4);
        while (panel && panel->parentWidget() != m_main)
            panel = panel->parentWidget();
        return panel;
    }
    bool slidIn(const char *className) const
    {
        QWidget *panel = panelOf(className);
        return visible(panel) && panel->x() + panel->width() <= m_main->width() + 1 &&
               visible(findByClass(panel, className, 3));
    }
    bool slidOut(const char *className) const
    {
        QWidget *panel = panelOf(className);
        return !visible(panel) || panel->x() >= m_main->width();
    }

    // Device panels shown in the earlier picker's column.
    static int shownPanels(QWidget *picker)
    {
        int shown = 0;
        QWidget *column = named<QWidget>(picker, "singleDeviceWidget");
        for (QWidget *w : column ? column->findChildren<QWidget *>() : QList<QWidget *>())
            shown += w->inherits("SingleDeviceChannelWidget") && w->isVisible() ? 1 : 0;
        return shown;
    }

    // The earlier build's plan page, channel picker and channel details.
    void buildEarlierPlanSteps()
    {
        m_steps.push_back({"del channel",
                           [this] {
                               // The first channel row of the plan shown is ticked.
                               QWidget *plan = page("PlanBackupWidget");
                               QAbstractButton *first = nullptr;
                               for (QWidget *w : plan ? plan->findChildren<QWidget *>() : QList<QWidget *>())
                                   if (!first && w->inherits("ChannelListItem"))
                                       first = named<QAbstractButton>(w, "channelCheckBox");
                               m_rowsBefore = channelRows();
                               if (first && !first->isChecked())
                                   first->click();
                               else if (!first) {
                                   writeLine("info no channel row to tick");
                                   m_skip = true;
                               }
                           },
                           [this] { click(page("PlanBackupWidget"), "delChannelBtn"); },
                           [this] { return channelRows() < m_rowsBefore; },
                           [this] { writeLine("info channel rows %d before, %d after", m_rowsBefore, channelRows()); }});

        m_steps.push_back({"channel picker opens", nullptr,
                           [this] { click(page("PlanBackupWidget"), "addChannelBtn"); },
                           [this] { return slidIn("AddChannelWidget"); }, nullptr});

        // Choosing a list entry: "All" (row 0), then the second device.
        auto choose = [this](int row) {
            QWidget *picker = findByClass(panelOf("AddChannelWidget"), "AddChannelWidget", 3);
            QAbstractItemView *list = named<QAbstractItemView>(picker, "deviceListWidget");
            if (!list || list->model()->rowCount() <= row) {
                writeLine("info no device list entry %d", row);
                return;
            }
            list->setCurrentIndex(list->model()->index(row, 0));
        };
        m_steps.push_back({"channel picker, all devices", nullptr, [choose] { choose(0); },
                           [this] {
                               // An item view, or (before it) every device's panel in the column.
                               QWidget *picker = findByClass(panelOf("AddChannelWidget"), "AddChannelWidget", 3);
                               if (visible(named<QWidget>(picker, "allDeviceChannelView")))
                                   return true;
                               return shownPanels(picker) > 1;
                           },
                           nullptr});
        m_steps.push_back({"channel picker, one device", nullptr, [choose] { choose(2); },
                           [this] {
                               QWidget *picker = findByClass(panelOf("AddChannelWidget"), "AddChannelWidget", 3);
                               return shownPanels(picker) == 1;
                           },
                           [this] {
                               QWidget *list = findByClass(panelOf("AddChannelWidget"), "DeviceListWidget", 4);
                               writeLine("info channel picker count %d", numberIn(named<QLabel>(list, "channelNum")));
                           }});
        m_steps.push_back({"channel picker closes", nullptr,
                           [this] { click(panelOf("AddChannelWidget"), "m_cancelBtn"); },
                           [this] { return slidOut("AddChannelWidget"); }, nullptr});

        m_steps.push_back({"channel details opens", nullptr,
                           [this] { click(page("PlanBackupWidget"), "showMoreBtn"); },
                           [this] { return slidIn("ChannelShowMoreInfo"); }, nullptr});
        m_steps.push_back({"channel details closes", nullptr,
                           [this] { click(panelOf("ChannelShowMoreInfo"), "m_cancelBtn"); },
                           [this] { return slidOut("ChannelShowMoreInfo"); }, nullptr});
    }

    void buildSteps()
    {
        m_steps.push_back({"plan page opens", nullptr, [this] { showPage(1); },
                           [this] { return visible(page("PlanBackupWidget")); }, nullptr});
        if (m_earlier) {
            buildEarlierPlanSteps();
            buildPageSteps();
            return;
        }

        m_steps.push_back({"del channel, yes",
                           [this] {
                               // The first channel row of the plan shown is ticked.
                               QWidget *plan = page("PlanBackupWidget");
                               m_rowsBefore = 0;
                               QAbstractButton *first = nullptr;
                               for (QWidget *w : plan ? plan->findChildren<QWidget *>() : QList<QWidget *>()) {
                                   if (!w->inherits("ChannelListItem"))
                                       continue;
                                   ++m_rowsBefore;
                                   if (!first)
                                       first = named<QAbstractButton>(w, "channelCheckBox");
                               }
                               if (first && !first->isChecked())
                                   first->click();
                               else if (!first) {
                                   writeLine("info no channel row to tick");
                                   m_skip = true;
                               }
                           },
                           [this] { click(page("PlanBackupWidget"), "delChannelBtn"); },
                           [this] { return m_questions > 0; },
                           [this] {
                               int rows = 0;
                               QWidget *plan = page("PlanBackupWidget");
                               for (QWidget *w : plan ? plan->findChildren<QWidget *>() : QList<QWidget *>())
                                   rows += w->inherits("ChannelListItem") ? 1 : 0;
                               writeLine("info channel rows %d before, %d after", m_rowsBefore, rows);
                           }});

        m_steps.push_back({"channel picker opens", nullptr,
                           [this] { click(page("PlanBackupWidget"), "addChannelBtn"); },
                           [this] { return visible(page("AddPlanChannel")); }, nullptr});

        m_steps.push_back({"channel picker closes", nullptr,
                           [this] {
                               QMetaObject::invokeMethod(m_main, "onCloseAddChannel", Qt::DirectConnection);
                           },
                           [this] { return !visible(page("AddPlanChannel")); }, nullptr});

        buildPageSteps();
    }

    // The record search page and the pages after it (the earlier build's
    // record search finds nothing: its search is not measured).
    void buildPageSteps()
    {
        m_steps.push_back({"record search page opens", nullptr, [this] { showPage(2); },
                           [this] { return visible(page("VideoRetrievalWidget")); }, nullptr});
        if (!m_earlier)
            buildRecordSearchStep();
        buildLaterSteps();
    }

    void buildRecordSearchStep()
    {

        m_steps.push_back({"record search",
                           [this] {
                               // Every device ticked, the range over every recording.
                               QWidget *search = page("VideoRetrievalWidget");
                               QTreeView *tree = named<QTreeView>(search, "deviceTreeView");
                               QAbstractItemModel *model = tree ? tree->model() : nullptr;
                               if (!model) {
                                   writeLine("info no device tree");
                                   m_skip = true;
                                   return;
                               }
                               for (int row = 0; row < model->rowCount(); ++row)
                                   model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
                               const QDate today = QDate::currentDate();
                               setRange(named<QWidget>(search, "m_dateEdit"), QDateTime(today.addDays(-31), QTime(0, 0)),
                                        QDateTime(today, QTime(23, 59, 59)));
                               m_countBefore = numberIn(named<QLabel>(search, "currentVideoNumLabel"));
                           },
                           [this] { click(page("VideoRetrievalWidget"), "searchBtn"); },
                           [this] {
                               const int n = numberIn(named<QLabel>(page("VideoRetrievalWidget"), "currentVideoNumLabel"));
                               return n > 0 && n != m_countBefore;
                           },
                           [this] {
                               writeLine("info recordings found %d",
                                         numberIn(named<QLabel>(page("VideoRetrievalWidget"), "currentVideoNumLabel")));
                           }});
    }

    void buildLaterSteps()
    {
        m_steps.push_back({"device page opens", nullptr, [this] { showPage(4); },
                           [this] { return visible(page("DeviceManagementWidget")); }, nullptr});

        m_steps.push_back({"log page opens", nullptr, [this] { showPage(3); },
                           [this] { return visible(page("LogSearchWidget")); }, nullptr});

        m_steps.push_back({"log search",
                           [this] {
                               QWidget *log = page("LogSearchWidget");
                               const QDate today = QDate::currentDate();
                               setRange(named<QWidget>(log, "m_dateEdit"), QDateTime(today.addDays(-60), QTime(0, 0)),
                                        QDateTime(today, QTime(23, 59, 59)));
                               m_countBefore = numberIn(named<QLabel>(log, "m_logSearchNumLabel"));
                           },
                           [this] { click(page("LogSearchWidget"), "searchBtn"); },
                           [this] {
                               const int n = numberIn(named<QLabel>(page("LogSearchWidget"), "m_logSearchNumLabel"));
                               return n > 0 && n != m_countBefore;
                           },
                           [this] {
                               writeLine("info log rows found %d",
                                         numberIn(named<QLabel>(page("LogSearchWidget"), "m_logSearchNumLabel")));
                           }});

        // The two pages not visited yet, then back home.
        m_steps.push_back({"manual plan page opens", nullptr, [this] { showPage(0); },
                           [this] { return visible(page("ImmediateBackupWidget")); }, nullptr});
        m_steps.push_back({"configuration page opens", nullptr, [this] { showPage(5); },
                           [this] { return visible(page("ConfigWidget")); }, nullptr});
    }

    const bool m_earlier = std::getenv("GUI_SCALE_PROGRAM") && std::strcmp(std::getenv("GUI_SCALE_PROGRAM"), "earlier") == 0;
    static constexpr int kIdleMs = 10000;
    static constexpr double kBusyMs = 50;
    static constexpr double kQuietMs = 500;
    static constexpr double kSettleCapMs = 5000;

    const double m_limitMs;
    const double m_start;
    QPointer<QWidget> m_main;
    QTimer m_ping;
    State m_state = State::Starting;
    bool m_running = false;
    bool m_prepared = false;
    bool m_acted = false;
    bool m_answerYes = false;
    bool m_skip = false;
    double m_firstPaint = 0;
    double m_lastPaint = 0;
    double m_lastPing = 0;
    double m_busyEnd = 0;
    double m_maxGap = 0;
    double m_stepStart = 0;
    double m_shownAt = 0;
    double m_settleFrom = 0;
    int m_questions = 0;
    int m_rowsBefore = 0;
    int m_countBefore = -1;
    std::string m_stepName = "start";
    std::vector<Step> m_steps;
    size_t m_index = 0;
};

double g_limitMs = 600e3;

void startProbe()
{
    new Probe(g_limitMs);
}

// Runs before main: only when asked for, and never in the programs that the
// program starts (it takes itself out of their environment).
// Preloading reaches every program started on the way (timeout, env): the
// driver starts only in the program named Harbrook (HarbrookEarlier with
// GUI_SCALE_PROGRAM=earlier).
bool isTheProgram()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return false;
    path[n] = 0;
    const char *name = std::strrchr(path, '/');
    const char *program = std::getenv("GUI_SCALE_PROGRAM");
    const bool earlier = program && std::strcmp(program, "earlier") == 0;
    return std::strcmp(name ? name + 1 : path, earlier ? "HarbrookEarlier" : "Harbrook") == 0;
}

struct Install {
    Install()
    {
        const char *out = std::getenv("GUI_SCALE_OUT");
        if (!out || !*out || !isTheProgram())
            return;
        ::unsetenv("LD_PRELOAD");
        g_shared.out = std::fopen(out, "a");
        ::unsetenv("GUI_SCALE_OUT");
        if (!g_shared.out)
            return;
        if (const char *limit = std::getenv("GUI_SCALE_LIMIT_S"))
            g_limitMs = std::atof(limit) * 1000.0;
        std::thread(watch, g_limitMs).detach();
        qAddPreRoutine(startProbe);
    }
};
Install g_install;

} // namespace
