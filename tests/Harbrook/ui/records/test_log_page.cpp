// The log page: type and range of a search over a full log table, the result
// table, the export button's ticks, and the XML export read back by a parser.
#include "../device/device_test_support.h"

#include "db/CSQLite3DB.h"
#include "device/DeviceListView.h"
#include "file_size_limit.h"
#include "log/LogTable.h"
#include "log/LogThreads.h"
#include "records/LogListModel.h"
#include "records/LogSearchFileExpertDialog.h"
#include "records/LogSearchMainPage.h"
#include "records/LogSearchWidget.h"

#include <velui_controls.h>
#include <velui_dialogs.h>
#include <velui_inputs.h>
#include <velui_views.h>

#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <unistd.h>

#include <functional>

using namespace devicetest;

namespace {

::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

const int kLogRows = 30000;

// Processes events (and deferred deletes) until pred holds, at most 10 s.
bool waitUntil(const std::function<bool()> &pred)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return pred();
}

bool tipShown()
{
    return waitUntil([]() { return !velui::testing::texts(velui::testing::Kind::Tip).isEmpty(); });
}
const QString kSpecialText = QString::fromUtf8("Connect Device <yard & gate> \"Failed\" \xe5\xb7\xa5");

// The table's entries: one a second from 2023-03-01 08:00:00, every third an
// exception.
QDateTime logStart()
{
    return QDateTime(QDate(2023, 3, 1), QTime(8, 0, 0));
}

bool isException(int i)
{
    return i % 3 == 0;
}

void fillLogTable()
{
    CSQLite3DB *db = CSQLite3DB::instance();
    db->execDML("DELETE FROM Log_Table");
    ASSERT_TRUE(db->beginTransaction());
    const int64_t start = logStart().toSecsSinceEpoch();
    for (int i = 0; i < kLogRows; ++i) {
        LOG_INFO info;
        info.LogTime = start + i;
        info.LogType = isException(i) ? 2 : 1;
        info.LogSubType = isException(i) ? 10 : 3;
        const QByteArray text = (i == 0 ? kSpecialText : QStringLiteral("Entry %1").arg(i)).toUtf8();
        std::snprintf(info.LogContents, sizeof info.LogContents, "%s", text.constData());
        ASSERT_TRUE(insertLogRow(info));
    }
    ASSERT_TRUE(db->commitTransaction());
}

// The log page as the main window wires it: the request runs the search
// thread under the busy dialog, the rows come back to the page.
class LogPageTest : public StoreTest
{
protected:
    static void SetUpTestSuite() { fillLogTable(); }

    void SetUp() override
    {
        StoreTest::SetUp();
        m_window.resize(1280, 800);
        m_page = new LogSearchWidget(&m_window);
        m_page->resize(1280, 750);
        m_thread = new LogSearchToShowThread(&m_window);
        QObject::connect(m_page, &LogSearchWidget::signalSearchBtnClickedInWidget, &m_window,
                         [this](int type, time_t start, time_t stop) {
                             LogSearchWidget::runSearch(&m_window, m_thread, type, start, stop);
                         });
        QObject::connect(m_thread, &LogSearchToShowThread::signalSendLogData, m_page, &LogSearchWidget::onGetLogData);
        QObject::connect(m_thread, &LogSearchToShowThread::signalSearchFailed, m_page,
                         &LogSearchWidget::onSearchFailed);
        m_window.show();
    }
    void TearDown() override
    {
        m_thread->wait();
        m_window.hide();
    }

    template <typename T>
    T *child(const char *name)
    {
        T *widget = m_page->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    LogListModel *model() { return m_page->mainPage()->model(); }
    QVariant cell(int row, int column, int role = Qt::DisplayRole)
    {
        return model()->index(row, column).data(role);
    }
    QString count() { return child<QLabel>("m_logSearchNumLabel")->text(); }

    void search(const char *radio, const QDateTime &from, const QDateTime &to)
    {
        QTest::mouseClick(child<QRadioButton>(radio), Qt::LeftButton);
        auto *range = child<velui::RangeDateTimeEdit>("m_dateEdit");
        range->startEdit()->setDateTime(from);
        range->endEdit()->setDateTime(to);
        QTest::mouseClick(child<QPushButton>("searchBtn"), Qt::LeftButton);
    }

    void tick(int row)
    {
        DeviceListView *view = m_page->mainPage()->view();
        const QModelIndex index = model()->index(row, LogListModel::CheckColumn);
        view->scrollTo(index);
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.rect = view->visualRect(index);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    }

    // A click on the tick box in the table's header.
    void clickHeaderBox()
    {
        QHeaderView *header = m_page->mainPage()->view()->header();
        const QPoint at(header->sectionViewportPosition(LogListModel::CheckColumn) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    int tickedRows()
    {
        int ticked = 0;
        for (int row = 0; row < model()->rowCount(); ++row)
            ticked += cell(row, LogListModel::CheckColumn, Qt::CheckStateRole).toInt() == Qt::Checked;
        return ticked;
    }

    // Exports through the button with the given answer of the save dialog.
    void exportAs(const QString &answer)
    {
        velui::testing::pushFileAnswer(answer);
        QTest::mouseClick(child<QPushButton>("m_exportBtn"), Qt::LeftButton);
    }

    bool busyDialogGone() { return m_window.findChildren<velui::ChaseDialog *>().isEmpty(); }

    QWidget m_window;
    LogSearchWidget *m_page = nullptr;
    LogSearchToShowThread *m_thread = nullptr;
};

struct XmlLog {
    QStringList ids, times, types, contents;
    QString error;
};

XmlLog readExport(const QString &path)
{
    XmlLog log;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log.error = QStringLiteral("cannot open");
        return log;
    }
    QXmlStreamReader xml(&file);
    QStringList path_;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            path_ << xml.name().toString();
            const QString name = xml.name().toString();
            const QString where = path_.mid(0, path_.size() - 1).join('/');
            if (where == QLatin1String("LogTypes/Logs/Log")) {
                const QString text = xml.readElementText();
                path_.removeLast();
                if (name == QLatin1String("ID"))
                    log.ids << text;
                else if (name == QLatin1String("OperationTime"))
                    log.times << text;
                else if (name == QLatin1String("Type"))
                    log.types << text;
                else if (name == QLatin1String("Contents"))
                    log.contents << text;
            }
        } else if (xml.isEndElement()) {
            path_.removeLast();
        }
    }
    if (xml.hasError())
        log.error = xml.errorString();
    return log;
}

// A search asks for its type and range, fills the table numbered from 001
// with the matching entries only, and its busy dialog is gone afterwards.
TEST_F(LogPageTest, SearchByTypeAndRangeFillsTheTable)
{
    struct Request {
        int type;
        time_t start, stop;
    };
    QVector<Request> requests;
    QObject::connect(m_page, &LogSearchWidget::signalSearchBtnClickedInWidget, m_page,
                     [&](int type, time_t start, time_t stop) { requests.append({type, start, stop}); });
    const QDateTime from = logStart().addSecs(1000);
    const QDateTime to = logStart().addSecs(20999);
    search("exceptionTypeRadBtn", from, to);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests[0].type, 2);
    EXPECT_EQ(requests[0].start, static_cast<time_t>(from.toTime_t()));
    EXPECT_EQ(requests[0].stop, static_cast<time_t>(to.toTime_t()));
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Busy), QStringList{"Searching..."});
    EXPECT_TRUE(busyDialogGone());

    QStringList expectedTimes;
    for (int i = 1000; i <= 20999; ++i)
        if (isException(i))
            expectedTimes << logStart().addSecs(i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    ASSERT_EQ(model()->rowCount(), expectedTimes.size());
    EXPECT_EQ(count(), QString::number(expectedTimes.size()));
    for (int row : {0, 1, int(expectedTimes.size()) - 1}) {
        EXPECT_EQ(cell(row, LogListModel::IdColumn).toString(), QString::asprintf("%03d", row + 1));
        EXPECT_EQ(cell(row, LogListModel::IdColumn, Qt::UserRole).toInt(), row + 1);
        EXPECT_EQ(cell(row, LogListModel::TimeColumn).toString(), expectedTimes[row]);
        EXPECT_EQ(cell(row, LogListModel::TimeColumn, Qt::UserRole).toString(), expectedTimes[row]);
        EXPECT_EQ(cell(row, LogListModel::CheckColumn, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    }
    for (int row = 0; row < model()->rowCount(); ++row)
        ASSERT_EQ(cell(row, LogListModel::TypeColumn).toString(), QStringLiteral("Exception")) << row;

    // "All" over the whole table: every entry, numbered again from 001.
    search("allTypeRadBtn", logStart(), logStart().addSecs(kLogRows - 1));
    EXPECT_EQ(requests[1].type, 0);
    ASSERT_EQ(model()->rowCount(), kLogRows);
    EXPECT_EQ(count(), QString::number(kLogRows));
    EXPECT_EQ(cell(0, LogListModel::IdColumn).toString(), QStringLiteral("001"));
    EXPECT_EQ(cell(0, LogListModel::ContentColumn).toString(), kSpecialText);
    EXPECT_EQ(cell(1, LogListModel::TypeColumn).toString(), QStringLiteral("Operation"));
    EXPECT_EQ(cell(kLogRows - 1, LogListModel::IdColumn).toString(), QStringLiteral("30000"));
    EXPECT_TRUE(busyDialogGone());

    // A range without entries: an empty table, count 0, no message.
    velui::testing::clearRecords();
    search("operationTypeRadBtn", logStart().addDays(-2), logStart().addDays(-1));
    EXPECT_EQ(requests[2].type, 1);
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_EQ(count(), QStringLiteral("0"));
    EXPECT_TRUE(velui::testing::texts(velui::testing::Kind::Tip).isEmpty());
}

// A search that cannot read the log shows the rows read (none here) and
// says that the log could not be read, instead of an empty result that looks
// like "no entry matched"; the next search that reads it says nothing.
TEST_F(LogPageTest, ASearchThatCannotReadTheLogSaysSo)
{
    CSQLite3DB *db = CSQLite3DB::instance();
    search("allTypeRadBtn", logStart(), logStart().addSecs(9));
    ASSERT_EQ(model()->rowCount(), 10);
    velui::testing::clearRecords();

    ASSERT_TRUE(db->execDML("ALTER TABLE Log_Table RENAME TO Log_Table_away"));
    search("allTypeRadBtn", logStart(), logStart().addSecs(9));
    ASSERT_TRUE(db->execDML("ALTER TABLE Log_Table_away RENAME TO Log_Table"));
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_EQ(count(), QStringLiteral("0"));
    ASSERT_TRUE(tipShown());
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Tip), QStringList{"The log could not be read completely."});
    EXPECT_EQ(velui::testing::icons(velui::testing::Kind::Tip),
              QStringList{":/Tapestra/Harbrook/Images/Harbrook/icon/error.png"});
    EXPECT_TRUE(busyDialogGone());

    velui::testing::clearRecords();
    search("allTypeRadBtn", logStart(), logStart().addSecs(9));
    EXPECT_EQ(count(), QStringLiteral("10"));
    EXPECT_TRUE(velui::testing::texts(velui::testing::Kind::Tip).isEmpty());
}

// Ticking a row enables the export button, unticking the last tick
// disables it again.
TEST_F(LogPageTest, TicksGateTheExportButton)
{
    search("operationTypeRadBtn", logStart(), logStart().addSecs(5));
    ASSERT_EQ(model()->rowCount(), 4);
    auto *exportBtn = child<QPushButton>("m_exportBtn");
    EXPECT_FALSE(exportBtn->isEnabled());
    tick(1);
    EXPECT_EQ(cell(1, LogListModel::CheckColumn, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(exportBtn->isEnabled());
    tick(3);
    tick(1);
    EXPECT_TRUE(exportBtn->isEnabled());
    tick(3);
    EXPECT_FALSE(exportBtn->isEnabled());

    // The header's box ticks every row and back; it shows a partial tick.
    auto *header = qobject_cast<velui::HeaderView *>(m_page->mainPage()->view()->header());
    ASSERT_NE(header, nullptr);
    clickHeaderBox();
    EXPECT_EQ(tickedRows(), 4);
    EXPECT_TRUE(exportBtn->isEnabled());
    EXPECT_EQ(header->sectionCheckState(LogListModel::CheckColumn), Qt::Checked);
    tick(2);
    EXPECT_EQ(header->sectionCheckState(LogListModel::CheckColumn), Qt::PartiallyChecked);
    clickHeaderBox();
    EXPECT_EQ(tickedRows(), 4);
    clickHeaderBox();
    EXPECT_EQ(tickedRows(), 0);
    EXPECT_FALSE(exportBtn->isEnabled());
    // The rows of a new search start unticked, and so does the box.
    clickHeaderBox();
    search("operationTypeRadBtn", logStart(), logStart().addSecs(5));
    EXPECT_EQ(header->sectionCheckState(LogListModel::CheckColumn), Qt::Unchecked);
}

// The export writes every shown row, ticked or not, as XML that a parser
// reads back with the same texts; the file gets ".xml" unless it ends so; the
// success tip tells how it went, and nothing of the export stays behind.
TEST_F(LogPageTest, ExportWritesTheShownRows)
{
    search("allTypeRadBtn", logStart(), logStart().addSecs(299));
    ASSERT_EQ(model()->rowCount(), 300);
    tick(0);
    QTemporaryDir dir;
    const struct {
        const char *answer;
        const char *written;
    } names[] = {{"plain", "plain.xml"}, {"upper.XML", "upper.XML.xml"}, {"done.xml", "done.xml"}};
    // The save dialog opens in the home folder, then in the folder last chosen.
    QString startFolder = QDir::homePath();
    for (const auto &name : names) {
        velui::testing::clearRecords();
        exportAs(dir.filePath(QString::fromLatin1(name.answer)));
        EXPECT_EQ(velui::testing::icons(velui::testing::Kind::File), QStringList{startFolder});
        startFolder = dir.path();
        EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromLatin1(name.written)))) << name.written;
        EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Busy).size(), 1);
        ASSERT_TRUE(tipShown());
        EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Tip), QStringList{"Export successful."});
        EXPECT_EQ(velui::testing::icons(velui::testing::Kind::Tip),
                  QStringList{":/Tapestra/Harbrook/Images/Harbrook/icon/success.png"});
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("upper.XML")));

    const XmlLog log = readExport(dir.filePath("plain.xml"));
    ASSERT_TRUE(log.error.isEmpty()) << log.error.toStdString();
    ASSERT_EQ(log.ids.size(), 300);
    ASSERT_EQ(log.times.size(), 300);
    ASSERT_EQ(log.types.size(), 300);
    ASSERT_EQ(log.contents.size(), 300);
    for (int row = 0; row < 300; ++row) {
        EXPECT_EQ(log.ids[row], cell(row, LogListModel::IdColumn).toString());
        EXPECT_EQ(log.times[row], cell(row, LogListModel::TimeColumn).toString());
        EXPECT_EQ(log.types[row], cell(row, LogListModel::TypeColumn).toString());
        EXPECT_EQ(log.contents[row], cell(row, LogListModel::ContentColumn).toString());
    }
    EXPECT_EQ(log.contents[0], kSpecialText);

    EXPECT_TRUE(busyDialogGone());
    EXPECT_TRUE(waitUntil([this]() { return m_page->findChildren<LogWriteXMLThread *>().isEmpty(); }));
    // Cancelled in the save dialog: nothing happens.
    velui::testing::clearRecords();
    exportAs(QString());
    EXPECT_TRUE(velui::testing::texts(velui::testing::Kind::Busy).isEmpty());
}

// A file that cannot be written gives the error tip.
TEST_F(LogPageTest, ExportToAnUnwritableFolderShowsTheErrorTip)
{
    search("allTypeRadBtn", logStart(), logStart().addSecs(9));
    tick(0);
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (::geteuid() == 0) {
        // Permissions do not stop root: a "folder" that is a plain file does.
        folder = dir.filePath(QStringLiteral("plain-file"));
        QFile file(folder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    exportAs(folder + QStringLiteral("/log.xml"));
    ASSERT_TRUE(tipShown());
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Tip), QStringList{"Export failed."});
    EXPECT_EQ(velui::testing::icons(velui::testing::Kind::Tip),
              QStringList{":/Tapestra/Harbrook/Images/Harbrook/icon/error.png"});
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/log.xml")));
    EXPECT_TRUE(busyDialogGone());
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A disk that fills up during the export: the failure is shown, and neither
// a cut-off file nor anything else of the export stays; a file of that name
// written before is left as it was.
TEST_F(LogPageTest, AnExportThatCannotBeWrittenCompletelyFailsAndLeavesNoFile)
{
    search("allTypeRadBtn", logStart(), logStart().addSecs(299));
    ASSERT_EQ(model()->rowCount(), 300);
    tick(0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.xml"));
    {
        QFile before(path);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("kept");
    }
    velui::testing::clearRecords();
    {
        harbrook_test::FileSizeLimit full(4096);
        ASSERT_TRUE(full.ok());
        exportAs(path);
        ASSERT_TRUE(tipShown());
    }
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Tip), QStringList{"Export failed."});
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("kept"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"log.xml"});
    EXPECT_TRUE(busyDialogGone());
}

// The "Backup Log" dialog: its path, with ".xml" added, receives the export;
// cancelled, nothing is written.
TEST_F(LogPageTest, BackupLogDialogExports)
{
    search("exceptionTypeRadBtn", logStart(), logStart().addSecs(8));
    ASSERT_EQ(model()->rowCount(), 3);
    QTemporaryDir dir;
    velui::testing::setExecHandler([&](QDialog *dialog) {
        if (auto *busy = qobject_cast<velui::ChaseDialog *>(dialog)) {
            while (!busy->isStopped())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return int(QDialog::Accepted);
        }
        auto *backup = qobject_cast<FileExpertDialog *>(dialog);
        EXPECT_NE(backup, nullptr);
        if (!backup)
            return int(QDialog::Rejected);
        EXPECT_EQ(backup->title(), QStringLiteral("Backup Log"));
        backup->pathBox()->setEditText(dir.filePath(QStringLiteral("backup")));
        QTest::mouseClick(backup->getConfirmButtom(), Qt::LeftButton);
        return backup->result();
    });
    m_page->mainPage()->onExpertBtnClicked();
    const XmlLog log = readExport(dir.filePath(QStringLiteral("backup.xml")));
    ASSERT_TRUE(log.error.isEmpty()) << log.error.toStdString();
    EXPECT_EQ(log.types, (QStringList{"Exception", "Exception", "Exception"}));

    velui::testing::setExecHandler(nullptr);
    velui::testing::pushExecResult(QDialog::Rejected);
    m_page->mainPage()->onExpertBtnClicked();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"backup.xml"});
}

} // namespace
