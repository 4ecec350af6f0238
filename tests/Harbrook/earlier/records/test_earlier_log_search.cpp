// The earlier log search: its thread over rows the current build wrote into
// the shared database, and the "Log Retrieval" page.
#include "current_build_peer_run.h"
#include "earlier_records_support.h"
#include "widget_input.h"

#include "frame/ToolWidget.h"
#include "records/LogListModel.h"
#include "records/LogSearchMainPage.h"
#include "records/LogSearchToShowThread.h"
#include "records/LogSearchWidget.h"

#include <velui_inputs.h>
#include <velui_testing.h>
#include <velui_views.h>

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// The local time of the current build's fixed rows (current_build_peer log).
int64_t rowTime(int seconds)
{
    return QDateTime(QDate(2019, 3, 1), QTime(10, 0)).toSecsSinceEpoch() + seconds;
}

int64_t farTime()
{
    return QDateTime(QDate(2107, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
}

// The rows of one run, as "number|time|type|contents".
QStringList search(int type, int64_t start, int64_t stop)
{
    static const bool written = [] {
        harbrook_test::runCurrentBuild("log");
        qRegisterMetaType<QList<LogToShow>>("QList<LogToShow>");
        return true;
    }();
    (void)written;
    LogSearchToShowThread thread;
    QSignalSpy rows(&thread, &LogSearchToShowThread::sigSendLogData);
    thread.setSearchCondition(type, static_cast<time_t>(start), static_cast<time_t>(stop));
    thread.start();
    EXPECT_TRUE(thread.wait(30000));
    EXPECT_EQ(rows.count(), 1);
    QStringList out;
    if (rows.isEmpty())
        return out;
    for (const LogToShow &log : rows.first().first().value<QList<LogToShow>>())
        out << QString::number(log.number) + "|" + log.timeText + "|" + log.typeText + "|" + log.contents;
    return out;
}

// The rows are the current build's: their kind is their log type, whatever
// their sub-type (the earlier build's names for sub-types mean other things).
TEST(EarlierLogThread, NamesTheCurrentBuildsRowsByTheirLogType)
{
    const QString far = QDateTime::fromTime_t(static_cast<quint32>(farTime())).toString("yyyy-MM-dd hh:mm:ss");
    struct Case {
        int type;
        int64_t start, stop;
        QStringList rows;
    };
    const Case cases[] = {
        {0, rowTime(0), rowTime(240),
         {"1|2019-03-01 10:00:00|Operation|Open Software",
          QString::fromUtf8("2|2019-03-01 10:01:00|Exception|Login failed: gate \xC3\xBC"),
          "3|2019-03-01 10:02:00|Operation|Plan weekly started", "4|2019-03-01 10:03:00|Exception|Key file pair refused",
          "5|2019-03-01 10:04:00|Operation|Sub-type zero"}},
        {1, rowTime(0), rowTime(240),
         {"1|2019-03-01 10:00:00|Operation|Open Software", "2|2019-03-01 10:02:00|Operation|Plan weekly started",
          "3|2019-03-01 10:04:00|Operation|Sub-type zero"}},
        {2, rowTime(60), rowTime(180),
         {QString::fromUtf8("1|2019-03-01 10:01:00|Exception|Login failed: gate \xC3\xBC"),
          "2|2019-03-01 10:03:00|Exception|Key file pair refused"}},
        {0, rowTime(1), rowTime(59), {}},
        // Shown from the low 32 bits of its time.
        {2, farTime() - 1, farTime() + 1, {"1|" + far + "|Exception|Written far ahead"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(search(c.type, c.start, c.stop), c.rows) << c.type << " " << c.start;

    // The row the current build's log writer stamped just now when a
    // backup started (scheduled or manual alike).
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    const QStringList written = search(1, now - 3600, now + 3600);
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written[0].endsWith("|Operation|Start Backup")) << written[0].toStdString();
}

// A condition set while a run goes never mixes with the one the run took:
// every run finds the rows of one whole condition.
TEST(EarlierLogThread, ConditionSetDuringARunStaysWhole)
{
    search(0, 0, 0);
    qRegisterMetaType<QList<LogToShow>>("QList<LogToShow>");
    LogSearchToShowThread thread;
    QSignalSpy rows(&thread, &LogSearchToShowThread::sigSendLogData);
    for (int i = 0; i < 20; ++i) {
        thread.setSearchCondition(1, static_cast<time_t>(rowTime(0)), static_cast<time_t>(rowTime(240)));
        thread.start();
        thread.setSearchCondition(2, static_cast<time_t>(farTime() - 1), static_cast<time_t>(farTime() + 1));
        ASSERT_TRUE(thread.wait(30000));
    }
    ASSERT_EQ(rows.count(), 20);
    for (const QList<QVariant> &run : rows) {
        const int found = run.first().value<QList<LogToShow>>().size();
        EXPECT_TRUE(found == 3 || found == 1) << found;
    }
}

// ---- The page ------------------------------------------------------------------

class LogPage : public ::testing::Test
{
protected:
    LogPage() : request(&widget, &LogSearchWidget::sigSearchBtnClickedInWidget) { widget.show(); }

    template <class T>
    T *child(const char *name)
    {
        T *found = widget.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Clicks "Search" and returns the type of the request.
    int searchedType()
    {
        QTest::mouseClick(child<QPushButton>("searchBtn"), Qt::LeftButton);
        EXPECT_FALSE(request.isEmpty());
        return request.isEmpty() ? -1 : request.takeLast().at(0).toInt();
    }
    QStringList column(int column)
    {
        QStringList out;
        LogListModel *model = widget.mainPage()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QVariant cell = model->index(r, column).data();
            out << (cell.isValid() ? cell.toString() : QStringLiteral("<none>"));
        }
        return out;
    }
    static QList<LogToShow> rows(int count, const QString &tag)
    {
        QList<LogToShow> out;
        for (int i = 1; i <= count; ++i)
            out << LogToShow{i, QStringLiteral("2019-03-01 10:0%1:00").arg(i), tag, tag + QString::number(i)};
        return out;
    }

    velui::testing::ScopedHook hook;
    const int timeType = qRegisterMetaType<time_t>("time_t");
    LogSearchWidget widget;
    QSignalSpy request;
};

TEST_F(LogPage, TypeButtonsChooseTheTypeAndTheRangeGoesAsItIs)
{
    for (QRadioButton *button : widget.findChildren<QRadioButton *>())
        EXPECT_FALSE(button->isChecked()) << button->objectName().toStdString();
    EXPECT_EQ(searchedType(), 0) << "no type chosen: all rows";

    struct Step {
        const char *button;
        int type;
    };
    // The choices are the log's types, and no others.
    QStringList choices;
    for (QRadioButton *button : widget.findChildren<QRadioButton *>())
        choices << button->text();
    EXPECT_EQ(choices, QStringList({"All", "Operation", "Exception"}));
    const Step steps[] = {{"operationTypeRadBtn", 1}, {"exceptionTypeRadBtn", 2}, {"allTypeRadBtn", 0}};
    for (const Step &s : steps) {
        harbrook_test::clickIndicator(child<QRadioButton>(s.button));
        EXPECT_EQ(searchedType(), s.type) << s.button;
    }

    // A reversed range is sent unchanged, as seconds since 1970.
    const QDateTime start(QDate(2020, 5, 6), QTime(7, 8, 9));
    const QDateTime stop(QDate(2020, 5, 1), QTime(0, 0, 0));
    child<velui::RangeDateTimeEdit>("m_dateEdit")->setDateTimeRange(start, stop);
    QTest::mouseClick(child<QPushButton>("searchBtn"), Qt::LeftButton);
    ASSERT_EQ(request.count(), 1);
    EXPECT_EQ(request.first().at(1).value<time_t>(), static_cast<time_t>(start.toTime_t()));
    EXPECT_EQ(request.first().at(2).value<time_t>(), static_cast<time_t>(stop.toTime_t()));
}

// Each search shows what it found, once: the same search again shows its
// rows once more in place of the first, numbered from 001, and so does a
// search that found other rows or none.
TEST_F(LogPage, EachSearchShowsWhatItFoundOnce)
{
    EXPECT_EQ(child<QLabel>("m_titleLabel")->text(), QStringLiteral("Log Retrieval"));
    LogListModel *model = widget.mainPage()->model();
    ASSERT_EQ(model->columnCount(), 6);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("ID"));
    EXPECT_EQ(model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Operation"));
    EXPECT_EQ(model->headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 0x81);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, velui::HeaderCheckBoxRole).toBool(), true);
    QLabel *count = child<QLabel>("m_logSearchNumLabel");

    widget.onGetLogData(rows(3, QStringLiteral("first")));
    widget.onGetLogData(rows(3, QStringLiteral("first")));
    EXPECT_EQ(column(1), QStringList({"001", "002", "003"}));
    EXPECT_EQ(column(4), QStringList({"first1", "first2", "first3"}));
    EXPECT_EQ(count->text(), QStringLiteral("3"));

    widget.onGetLogData(rows(2, QStringLiteral("second")));
    EXPECT_EQ(column(1), QStringList({"001", "002"}));
    EXPECT_EQ(column(4), QStringList({"second1", "second2"}));
    EXPECT_EQ(column(5), QStringList({"<none>", "<none>"}));
    EXPECT_EQ(count->text(), QStringLiteral("2"));
    EXPECT_EQ(model->index(1, 1).data(Qt::UserRole).toInt(), 2);
    EXPECT_EQ(model->index(1, 2).data(Qt::UserRole).toString(), QStringLiteral("2019-03-01 10:02:00"));
    EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    for (int c = 0; c < 6; ++c)
        EXPECT_FALSE(model->flags(model->index(0, c)) & Qt::ItemIsEditable) << c;

    widget.onGetLogData({});
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(count->text(), QStringLiteral("0"));

    // "Export File" writes nothing and asks nothing.
    QTest::mouseClick(child<QPushButton>("m_exportBtn"), Qt::LeftButton);
    EXPECT_TRUE(velui::testing::records().isEmpty());
}

} // namespace
