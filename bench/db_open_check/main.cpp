// Cost of the check the database layer runs when it opens "Quayhold.db"
// (every page read once, PRAGMA quick_check), on the largest store the
// program keeps:
//
//   1024 devices with 64 channels each (65,536 channel rows), 32 weekly plans
//   with their seven days and 32 manual plans, work lists of all 64 plans
//   with 32 channels each, a current and a past task per channel with 24
//   files each (4,096 task rows, 98,304 file rows), and 30,000 log rows.
//
//   bench_db_open_check [--repeat 9] [--dir PATH]
//
// --repeat  measurements of each figure; the medians are printed (default 9)
// --dir     where the temporary program folder goes (default the system's
//           temporary folder)
//
// "open" is CSQLite3DB::open as the program's start runs it (the read-only
// check of the file, then the connection and its journal mode); "check" is
// the quick_check alone on a read-only connection. "warm": the file is in
// the page cache, as at a start soon after the last one; "cold": its cached
// pages are dropped first (posix_fadvise), so every page comes from the
// disk, as at the first start after the machine booted.
#include "db/CSQLite3DB.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kDevices = 1024;
constexpr int kChannels = 64;
constexpr int kPlans = 32;
constexpr int kPlanChannels = 32;
constexpr int kFilesPerTask = 24;
constexpr int kLogRows = 30000;

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs sql with its ? parameters bound from binds (texts and integers as
// the rows give them), once per row.
class Insert
{
public:
    Insert(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); }
    ~Insert() { sqlite3_finalize(m_statement); }
    Insert &text(const std::string &value)
    {
        sqlite3_bind_text(m_statement, ++m_index, value.c_str(), -1, SQLITE_TRANSIENT);
        return *this;
    }
    Insert &number(long long value)
    {
        sqlite3_bind_int64(m_statement, ++m_index, value);
        return *this;
    }
    bool run()
    {
        const bool ok = sqlite3_step(m_statement) == SQLITE_DONE;
        sqlite3_reset(m_statement);
        m_index = 0;
        return ok;
    }

private:
    sqlite3_stmt *m_statement = nullptr;
    int m_index = 0;
};

std::string stamp(int day, int seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "2024-05-%02d %02d:%02d:%02d", 1 + day % 28, seconds / 3600 % 24,
                  seconds / 60 % 60, seconds % 60);
    return text;
}

// A stored secret: the length of an enciphered user name or password.
std::string secret(int n)
{
    std::string text = "U2FsdGVkX1+" + std::to_string(100000 + n) + "AbCdEfGhIjKlMnOpQrStUv==";
    return text.substr(0, 44);
}

bool fill(const std::string &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        return false;
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    {
        Insert device(db, "INSERT INTO Device_Table VALUES (?, 1, ?, ?, ?, ?, 8000, 0, '', -1, 0, '', '', 0, ?)");
        Insert camera(db, "INSERT INTO Camera_Table VALUES (?, ?, ?, ?, ?, 0, ?)");
        for (int d = 0; d < kDevices && ok; ++d) {
            ok = device.number(d)
                     .text("10.1." + std::to_string(d / 256) + "." + std::to_string(d % 256))
                     .text("Recorder " + std::to_string(d) + " of the north building, floor " + std::to_string(d % 9))
                     .text(secret(2 * d))
                     .text(secret(2 * d + 1))
                     .text(stamp(d, d))
                     .run();
            for (int c = 1; c <= kChannels && ok; ++c)
                ok = camera.number(d).number(c).number(c <= kPlanChannels).number(d % kPlans).number(-1)
                         .text("Camera " + std::to_string(c) + " gate " + std::to_string(d))
                         .run();
        }
        Insert group(db, "INSERT INTO Group_Table VALUES (?, 1, ?, 'D:', ?, 1, 0)");
        Insert weekday(db, "INSERT INTO ScheduleWeekday_Table VALUES (?, 1, ?, '22:0:0', 28800, 1, '0:0:0', "
                           "'23:59:59', 0, 0)");
        Insert manual(db, "INSERT INTO ScheduleManul_Table VALUES (?, ?, ?, ?, 0, 0, 0, 'D:', ?, 1)");
        for (int p = 0; p < kPlans && ok; ++p) {
            ok = group.number(p).text("Weekly plan " + std::to_string(p)).number(p).run()
                 && manual.number(p).text("Manual plan " + std::to_string(p)).text(stamp(0, 0)).text(stamp(0, 86399))
                        .number(p).run();
            for (int day = 0; day < 7 && ok; ++day)
                ok = weekday.number(p).number(day).run();
        }
        Insert task(db, "INSERT INTO TaskInfo_Table VALUES (?, ?, ?, 0, ?, ?, ?)");
        Insert file(db, "INSERT INTO FileInfo_Table VALUES (?, ?, 1, 0, ?, ?, ?, ?, ?)");
        for (int kind = 0; kind < 2 && ok; ++kind) {
            for (int p = 0; p < kPlans && ok; ++p) {
                for (int c = 0; c < kPlanChannels && ok; ++c) {
                    for (int past = 0; past < 2 && ok; ++past) {
                        ok = task.text("2024-05-01").number(p).number(c).number(24LL * 512 * 1024 * 1024)
                                 .number(past).number(kind).run();
                        for (int f = 0; f < kFilesPerTask && ok; ++f)
                            ok = file.text(stamp(past, f * 3600)).text(stamp(past, f * 3600 + 3599))
                                     .number(512LL * 1024 * 1024).number(p).number(c).number(past).number(kind)
                                     .run();
                    }
                }
            }
        }
        Insert log(db, "INSERT INTO Log_Table VALUES (?, ?, ?, ?)");
        for (int l = 0; l < kLogRows && ok; ++l)
            ok = log.text(stamp(l / 1000, l * 7)).number(l % 3).number(l % 11)
                     .text("Download File Exceptional.Reconnect Recorder " + std::to_string(l % kDevices)
                           + " channel " + std::to_string(l % kChannels) + " Error:7")
                     .run();
    }
    ok = sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    sqlite3_close(db);
    return ok;
}

// Drops the file's pages from the page cache (they are clean).
void dropCached(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The layer's open, in milliseconds; negative when it refused the file.
double timedOpen(const std::string &path)
{
    CSQLite3DB *db = CSQLite3DB::instance();
    db->close();
    const double t0 = nowMs();
    try {
        db->open(path);
    } catch (const CSQlite3Error &) {
        return -1;
    }
    const double took = nowMs() - t0;
    db->close();
    return took;
}

// The check alone on a read-only connection, in milliseconds; negative
// when it does not answer "ok".
double timedCheck(const std::string &path)
{
    const double t0 = nowMs();
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    sqlite3_stmt *statement = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &statement, nullptr) == SQLITE_OK
         && sqlite3_step(statement) == SQLITE_ROW
         && std::string(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))) == "ok";
    sqlite3_finalize(statement);
    sqlite3_close(db);
    const double took = nowMs() - t0;
    return ok ? took : -1;
}

} // namespace

int main(int argc, char **argv)
{
    int repeat = 9;
    QString base = QDir::tempPath();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--repeat" && i + 1 < argc) {
            repeat = std::atoi(argv[++i]);
            if (repeat < 1 || repeat > 100) {
                std::fprintf(stderr, "--repeat takes 1 to 100\n");
                return 2;
            }
        } else if (arg == "--dir" && i + 1 < argc) {
            base = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--repeat 9] [--dir PATH]\n", argv[0]);
            return 2;
        }
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(base + "/db-open-check-XXXXXX");
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder in %s\n", base.toLocal8Bit().constData());
        return 1;
    }
    const QString db = dir.filePath("Quayhold.db");
    if (!QFile::copy(QStringLiteral(HARBROOK_BIN_DIR "/Quayhold.db"), db)) {
        std::fprintf(stderr, "cannot copy %s/Quayhold.db\n", HARBROOK_BIN_DIR);
        return 1;
    }
    QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::string path = db.toStdString();
    std::fprintf(stderr, "filling the largest store ...\n");
    if (!fill(path)) {
        std::fprintf(stderr, "filling %s failed\n", path.c_str());
        return 1;
    }
    setenv("HARBROOK_APP_DIR", dir.path().toLocal8Bit().constData(), 1);
    // The first open switches the file to write-ahead logging, as the
    // program's first start does.
    if (!CSQLite3DB::instance()->isOpen()) {
        std::fprintf(stderr, "the layer refused the filled store: %s\n",
                     CSQLite3DB::instance()->openErrorMessage().c_str());
        return 1;
    }

    std::vector<double> figures[4]; // open warm, check warm, open cold, check cold
    for (int run = 0; run < repeat; ++run) {
        const double values[4] = {
            timedOpen(path),
            timedCheck(path),
            (dropCached(path), timedOpen(path)),
            (dropCached(path), timedCheck(path)),
        };
        for (int k = 0; k < 4; ++k) {
            if (values[k] < 0) {
                std::fprintf(stderr, "the check refused the store\n");
                return 1;
            }
            figures[k].push_back(values[k]);
        }
    }
    CSQLite3DB::instance()->close();
    const double mib = QFileInfo(db).size() / 1048576.0;
    std::printf("store: %d devices x %d channels, %d weekly and %d manual plans, %d task and %d file rows, %d log "
                "rows; %.1f MiB\n",
                kDevices, kChannels, kPlans, kPlans, 2 * kPlans * kPlanChannels * 2,
                2 * kPlans * kPlanChannels * 2 * kFilesPerTask, kLogRows, mib);
    std::printf("medians of %d, ms: open warm %.1f (check %.1f), open cold %.1f (check %.1f)\n", repeat,
                median(figures[0]), median(figures[1]), median(figures[2]), median(figures[3]));
    return 0;
}
