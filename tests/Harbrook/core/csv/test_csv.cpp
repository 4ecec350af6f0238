/*
 * Drives a CSV importer, exporter and their line streams with small files written to a temporary
 * directory, then compares devices, error texts or raw bytes with literal expectations. Import
 * tests build a file as bytes, pass its path to one controller and look at the output vector,
 * which a success replaces and a failure leaves as it was. Export tests work the other way: they
 * write, close, and read the bytes back. Most tests loop over a table of cases that share the
 * controller, so state left by one case would show up in the next.
 */
#include "csv/csv_controller.h"
#include "csv/csv_stream.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// One device as the importer should deliver it. A flow of -1 means the sixth field was absent or
// blank, while 0 means it held text that is no number. SecondPort and Domain are left out because
// expectDevices checks them against fixed values.
struct Expected
{
    QString name, ip;
    int port;
    QString user, password;
    int flow;
};

class CsvTest : public ::testing::Test
{
protected:
    // Writes the bytes unchanged and returns the path. Opening for writing truncates, so the cases
    // of a loop reuse one devices.csv; pass another name where two files must exist together. The
    // QFile closes as the function returns, so the data is on file before the caller opens it. The
    // check is an EXPECT because gtest's ASSERT macros need a function returning void.
    QString fixture(const QByteArray& content, const QString& name = "devices.csv")
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // Reads without text mode, so a comparison can tell CRLF from LF.
    QByteArray contents(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // The size is asserted first because the loop indexes got by positions taken from want. A
    // failed ASSERT leaves this helper but not the test that called it, so the remaining cases
    // still run.
    void expectDevices(const QVector<ADD_DEVICE_INFO>& got, const std::vector<Expected>& want)
    {
        ASSERT_EQ(got.size(), static_cast<int>(want.size()));
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            const ADD_DEVICE_INFO& d = got[static_cast<int>(i)];
            EXPECT_EQ(d.DeviceName, want[i].name);
            EXPECT_EQ(d.DeviceIP, want[i].ip);
            EXPECT_EQ(d.Port, want[i].port);
            // The rows have no column for this port: it must be 80 whatever Port is, even for a
            // device on port 8000.
            EXPECT_EQ(d.SecondPort, 80);
            EXPECT_EQ(d.Username, want[i].user);
            EXPECT_EQ(d.Password, want[i].password);
            EXPECT_EQ(d.FlowCtrlValue, want[i].flow);
            EXPECT_TRUE(d.Domain.isEmpty());
        }
    }

    QTemporaryDir m_dir;
    // gtest builds a new fixture object for each test, so the controller is shared by the cases of
    // one test but not between tests.
    CSVController m_csv;
};

const QByteArray kHeader = "DeviceName,Ip,Port,Admin,Password,FlowControl(KB/S)\r\n";

} // namespace

TEST_F(CsvTest, ImportsRowsAfterTheHeader)
{
    // Rows of 255-byte passwords, the longest field taken: some of them cross
    // the 1024-byte read blocks.
    const QString longest(255, QLatin1Char('p'));
    // The header is 53 bytes and a row 277, so the fourth row, nvr3, covers offsets 884 to 1160
    // and its password lies across offset 1024.
    QByteArray longRows = kHeader;
    std::vector<Expected> longDevices;
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("nvr%1").arg(i);
        longRows += name.toLatin1() + ",10.0.0.1,8000,u," + longest.toLatin1() + "\n";
        longDevices.push_back({name, "10.0.0.1", 8000, "u", longest, -1});
    }
    struct Case
    {
        const char* what;
        QByteArray file;
        std::vector<Expected> want;
    };
    // In the skipped-rows case, an empty line, bare commas, quoted blanks and plain spaces all
    // count as no content, and the seventh field of row "two" is ignored. The first line is
    // dropped without a look at its column names, so a device placed there is lost.
    const Case cases[] = {
        {"header only", kHeader, {}},
        {"header only, no line end", "DeviceName,Ip,Port,Admin,Password", {}},
        {"five fields", kHeader + "nvr1,10.0.0.5,8000,admin,pw\r\n",
         {{"nvr1", "10.0.0.5", 8000, "admin", "pw", -1}}},
        {"blank and numeric sixth field",
         kHeader + "a,1.1.1.1,8001,u,p,\"  \"\nb,2.2.2.2,8002,u,p,1000\nc,3.3.3.3,8003,u,p,  \n",
         {{"a", "1.1.1.1", 8001, "u", "p", -1},
          {"b", "2.2.2.2", 8002, "u", "p", 1000},
          {"c", "3.3.3.3", 8003, "u", "p", -1}}},
        {"quoted comma and quote", kHeader + "\"Gate, north\",1.2.3.4,80,\"ad\"\"min\",\"p,w\"\n",
         {{"Gate, north", "1.2.3.4", 80, "ad\"min", "p,w", -1}}},
        {"closed quote at the very end", kHeader + "q,1.1.1.1,1,u,\"p w\"",
         {{"q", "1.1.1.1", 1, "u", "p w", -1}}},
        {"rows without content skipped, order kept",
         kHeader + "one,1.1.1.1,1,u,p\n\n,,,,,\r\n \" \",\"\"\n  \ntwo,3.3.3.3,3,u,p,7,extra\n",
         {{"one", "1.1.1.1", 1, "u", "p", -1}, {"two", "3.3.3.3", 3, "u", "p", 7}}},
        {"first line skipped even with device data",
         "dev0,9.9.9.9,9000,u,p\ndev1,9.9.9.8,9001,u,p\n",
         {{"dev1", "9.9.9.8", 9001, "u", "p", -1}}},
        {"non-numeric port and flow give 0", kHeader + "x,1.1.1.1,http,u,p,fast\n",
         {{"x", "1.1.1.1", 0, "u", "p", 0}}},
        {"longest fields across read blocks", longRows, longDevices},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVector<ADD_DEVICE_INFO> out(2); // replaced, not appended to
        ASSERT_TRUE(m_csv.importFile(out, fixture(c.file)));
        expectDevices(out, c.want);
    }
}

// A file is read as UTF-8 when it all is (with or without a byte-order
// mark), else as GB18030 (GBK is part of it) when it all is: the texts are
// the file's own, never replacement characters.
TEST_F(CsvTest, ReadsUtf8ElseGb18030)
{
    const QString gate = QStringLiteral("\u5927\u95e8");     // 大门
    const QString secret = QStringLiteral("\u5bc6\u7801");   // 密码
    // The same two texts as above in GBK, two bytes a character. These bytes are not valid UTF-8,
    // which is what forces the second encoding to be tried.
    const QByteArray gateGbk = "\xb4\xf3\xc3\xc5", secretGbk = "\xc3\xdc\xc2\xeb";
    struct Case
    {
        const char* what;
        QByteArray file;
        Expected want;
    };
    // In the header-only case the device row is plain ASCII, so it shows that a first line in GBK
    // does not get the file refused. The four-byte case needs GB18030 proper: 0x30 cannot be the
    // second byte of a GBK character.
    const Case cases[] = {
        {"UTF-8", kHeader + gate.toUtf8() + ",1.1.1.1,8000,admin," + secret.toUtf8() + "\n",
         {gate, "1.1.1.1", 8000, "admin", secret, -1}},
        {"UTF-8 with a byte-order mark", "\xef\xbb\xbf" + kHeader + gate.toUtf8() + ",1.1.1.1,8000,admin,pw\n",
         {gate, "1.1.1.1", 8000, "admin", "pw", -1}},
        {"GBK", kHeader + gateGbk + ",1.1.1.1,8000,admin," + secretGbk + "\n",
         {gate, "1.1.1.1", 8000, "admin", secret, -1}},
        {"GBK in the header only", gateGbk + ",Ip,Port,Admin,Password,Flow\nG,1.1.1.1,8000,admin,pw\n",
         {"G", "1.1.1.1", 8000, "admin", "pw", -1}},
        {"four-byte GB18030", kHeader + "\x81\x30\x81\x30,1.1.1.1,8000,admin,pw\n",
         {QStringLiteral("\u0080"), "1.1.1.1", 8000, "admin", "pw", -1}},
        // Latin-1 "Cámara": "\xe1m" is also a two-byte GB18030 character, so
        // the file is GB18030 text and is read as such.
        {"Latin-1 that is GB18030 as well", kHeader + "C\xe1mara,1.1.1.1,8000,admin,pw\n",
         {QStringLiteral("C\u91a1ara"), "1.1.1.1", 8000, "admin", "pw", -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVector<ADD_DEVICE_INFO> out;
        ASSERT_TRUE(m_csv.importFile(out, fixture(c.file))) << m_csv.errorText().toStdString();
        expectDevices(out, {c.want});
    }
}

// A row with content that is no device, or text in neither encoding,
// refuses the whole file, naming the row by its line.
TEST_F(CsvTest, ARowThatIsNoDeviceRefusesTheFileNamingIt)
{
    // A row of six fields is complete and one of three is too short, as a device needs five.
    const QByteArray six = "a,1.1.1.1,8000,u,p,64\n", three = "b,2.2.2.2,8000\n";
    const QString incomplete =
        "Row %1 is incomplete: a device needs at least 5 fields (name, IP address, port, user name, password).";
    const QString encoding = "Row %1 is neither UTF-8 nor GB18030 text. Save the file as UTF-8 and import it again.";
    struct Case
    {
        const char* what;
        QByteArray file;
        QString error;
    };
    const Case cases[] = {
        {"rows of 6, 3 and 6 fields", kHeader + six + three + six, incomplete.arg(3)},
        {"every row of 3 fields", kHeader + three + three, incomplete.arg(2)},
        {"one field with content", kHeader + six + "x\n", incomplete.arg(3)},
        {"lines counted over blank lines, CRLF and CR", kHeader + "\r\n" + six + "\r\r" + three, incomplete.arg(6)},
        {"lines counted inside quoted fields", kHeader + "\"Gate\r\nnorth\",1.1.1.1,8000,u,\"p\nw\"\n" + three,
         incomplete.arg(5)},
        {"Latin-1 at the end of a field", kHeader + six + "Caf\xe9,1.1.1.1,8000,u,p\n", encoding.arg(3)},
        {"a byte no encoding has, after a blank line", kHeader + six + "\n" + "a,1.1.1.1,8000,u,\x80\n",
         encoding.arg(4)},
        {"a file marked as UTF-8 with a GBK row", "\xef\xbb\xbf" + kHeader + six + "\xb4\xf3,1.1.1.1,8000,u,p\n",
         "Row 3 is not UTF-8 text, though the file is marked as UTF-8."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One recognisable entry goes in, so a refusal that cleared or partly filled the vector
        // would be noticed.
        QVector<ADD_DEVICE_INFO> out(1);
        out[0].DeviceName = "kept";
        EXPECT_FALSE(m_csv.importFile(out, fixture(c.file)));
        EXPECT_EQ(m_csv.errorText(), c.error);
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out[0].DeviceName, "kept");
    }
}

// Each entry's row: its line and its fields as text.
TEST_F(CsvTest, EachEntryNamesItsRow)
{
    QVector<ADD_DEVICE_INFO> out;
    QVector<CSVController::SourceRow> rows;
    const QByteArray file = kHeader + "\r\n,,,,,\r\n\"x\ny\",1.1.1.1,abc,u,p\r\nz,2.2.2.2,9,u,p,fast\r\n";
    ASSERT_TRUE(m_csv.importFile(out, fixture(file), &rows));
    ASSERT_EQ(out.size(), 2);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].line, 4);
    // The fields keep the text "abc" although the port number made from it is 0, so the original
    // input can still be shown. rows[i] belongs to out[i].
    EXPECT_EQ(rows[0].fields, QStringList({"x\ny", "1.1.1.1", "abc", "u", "p"}));
    EXPECT_EQ(rows[1].line, 6);
    EXPECT_EQ(rows[1].fields, QStringList({"z", "2.2.2.2", "9", "u", "p", "fast"}));
}

TEST_F(CsvTest, FailuresKeepTheOutputAndSayWhy)
{
    QVector<ADD_DEVICE_INFO> out(1);
    out[0].DeviceName = "kept";

    // An empty path has its own message, distinct from that of a path that cannot be opened.
    EXPECT_FALSE(m_csv.importFile(out, QString()));
    EXPECT_EQ(m_csv.errorText(), "Please select the import file.");
    EXPECT_FALSE(m_csv.importFile(out, m_dir.filePath("missing.csv")));
    EXPECT_EQ(m_csv.errorText(), "Open the file failed.");
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].DeviceName, "kept");
}

TEST_F(CsvTest, AFileThatCannotBeReadWholeImportsNothing)
{
    const QByteArray good = "a,1.1.1.1,1,u,p\n";
    QByteArray oversize;
    // A row is 16 bytes, so the loop stops at 16 MiB plus 16 bytes, over the limit even before the
    // header is added.
    while (oversize.size() <= 16 * 1024 * 1024)
        oversize += good;
    struct Case
    {
        const char* what;
        QByteArray file;
        QString error;
    };
    // The unclosed quote swallows the two good rows after it, yet the field stays under 255 bytes,
    // so the missing quote is what gets reported. With 100000 bytes the quote is unclosed too, but
    // the length error wins. The NUL cases give QByteArray an explicit length, since otherwise the
    // literal would end at the NUL.
    const Case cases[] = {
        {"quote never closed", kHeader + good + "b,2.2.2.2,2,u,\"open\n" + good + good,
         "The file is not a valid CSV file: a quoted field is not closed."},
        {"field of 256 bytes", kHeader + good + "c,3.3.3.3,3,u," + QByteArray(256, 'p') + "\n" + good,
         "The file holds a field longer than 255 bytes."},
        {"field far too long to hold", kHeader + good + "\"" + QByteArray(100000, 'x') + "\n" + good,
         "The file holds a field longer than 255 bytes."},
        {"file over 16 MiB", kHeader + oversize, "The file is larger than 16 MiB."},
        {"NUL byte inside a name", kHeader + good + QByteArray("na\0me,2.2.2.2,2,u,p\n", 20) + good,
         "The file is not a valid CSV file."},
        {"NUL byte inside a quoted password", kHeader + QByteArray("n,2.2.2.2,2,u,\"p\0w\"\n", 19),
         "The file is not a valid CSV file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVector<ADD_DEVICE_INFO> out(1);
        out[0].DeviceName = "kept";
        EXPECT_FALSE(m_csv.importFile(out, fixture(c.file)));
        EXPECT_EQ(m_csv.errorText(), c.error);
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out[0].DeviceName, "kept");
    }

    // The next file through the same controller starts afresh.
    QVector<ADD_DEVICE_INFO> out;
    ASSERT_TRUE(m_csv.importFile(out, fixture(kHeader + "b,2.2.2.2,2,u,p\n", "b.csv")));
    expectDevices(out, {{"b", "2.2.2.2", 2, "u", "p", -1}});
}

// A file over the limit is refused by its size, before it is read: the
// import of a 17 MiB list of short rows (which would take hundreds of MB
// once parsed) stays within 32 MB more than the process had. Run in a child
// whose address space is capped at that.
TEST_F(CsvTest, AFileOverTheLimitIsRefusedBeforeItIsRead)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve address space of their own";
#else
    const QByteArray row = "a,1.1.1.1,1,u,p\n";
    QByteArray big = kHeader;
    big.reserve(17 * 1024 * 1024 + row.size());
    while (big.size() < 17 * 1024 * 1024)
        big += row;
    const QString path = fixture(big, "big.csv");
    // Frees the 17 MiB before the child starts, so that its starting size does not include them.
    big.clear();
    big.squeeze();

    // The limit is set in a child process because it would otherwise stay in force for the tests
    // that follow. Exit code 0 means refused with the right text, 1 any other result, and 2 that
    // the size could not be read or the cap not set. An import that runs out of memory does not
    // reach exit code 0 either, so it fails the test.
    EXPECT_EXIT(
        {
            long pages = 0;
            if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
                // The first number in statm is the total program size in pages, the same quantity
                // RLIMIT_AS caps. With 10000 pages of 4096 bytes the cap becomes 40960000 +
                // 33554432 = 74514432 bytes.
                if (std::fscanf(statm, "%ld", &pages) != 1)
                    pages = 0;
                std::fclose(statm);
            }
            struct rlimit cap;
            cap.rlim_cur = cap.rlim_max = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (32u << 20);
            if (pages == 0 || ::setrlimit(RLIMIT_AS, &cap) != 0)
                std::_Exit(2);
            QVector<ADD_DEVICE_INFO> out;
            const bool refused = !m_csv.importFile(out, path) && m_csv.errorText() == "The file is larger than 16 MiB.";
            std::_Exit(refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(CsvTest, ExportFileQuotesFieldsAndEndsRows)
{
    EXPECT_FALSE(m_csv.openExportFile(QString()));
    EXPECT_EQ(m_csv.errorText(), "Please select the export file.");
    EXPECT_FALSE(m_csv.openExportFile(m_dir.filePath("no/such/dir/x.csv")));
    EXPECT_EQ(m_csv.errorText(), "Open the file failed.");

    const QString path = m_dir.filePath("out.csv");
    ASSERT_TRUE(m_csv.openExportFile(path));
    ASSERT_TRUE(m_csv.writeExportField("a", 1));
    // The length counts the bytes passed in, before quoting: b"c is 3, though its inner quote is
    // doubled in the file.
    ASSERT_TRUE(m_csv.writeExportField("b\"c", 3));
    ASSERT_TRUE(m_csv.endExportRow());
    ASSERT_TRUE(m_csv.endExportRow()); // an empty row keeps the line before it
    ASSERT_TRUE(m_csv.writeExportField("d,e", 3));
    ASSERT_TRUE(m_csv.endExportRow());
    // The file is closed before contents() opens it a second time to compare.
    m_csv.closeExportFile();
    EXPECT_EQ(contents(path), QByteArray("\"a\",\"b\"\"c\"\r\n\r\n\"d,e\"\r\n"));
}

TEST_F(CsvTest, ExportLinesAndReadThemBack)
{
    const QString path = m_dir.filePath("lines.csv");
    // Lines go out as they are, with no quoting of commas and a bare LF at the end, unlike the
    // field-wise export with its CRLF.
    ASSERT_TRUE(m_csv.exportLines(path, {"a,b,c", "", "d"}));
    EXPECT_EQ(contents(path), QByteArray("a,b,c\n\nd\n"));

    QStringList lines;
    // The round trip is not exact: the empty line is in the file, but reading skips it, so three
    // lines written come back as two.
    ASSERT_TRUE(readCsvLines(path, lines));
    EXPECT_EQ(lines, QStringList({"a,b,c", "d"}));
    EXPECT_FALSE(readCsvLines(m_dir.filePath("missing.csv"), lines));
    EXPECT_FALSE(m_csv.exportLines(m_dir.filePath("no/such/dir/x.csv"), {"a"}));
    EXPECT_EQ(m_csv.errorText(), "Open the file failed.");
}

TEST_F(CsvTest, OutputStreamEscapesDelimitersAndQuotes)
{
    const QString path = m_dir.filePath("stream.csv");
    {
        CsvOutputStream out;
        ASSERT_TRUE(out.open(path));
        out.writeField("x,y").writeField("plain").endLine();
        // Changed between two lines of an open stream, and it applies from the next field on.
        // Unquoted, the comma in x,y becomes ##; quoted, an inner quote becomes &quot; rather than
        // being doubled as in the controller's export, and an empty field becomes a pair of
        // quotes.
        out.format().quoteFields = true;
        out.writeField("say \"hi\"").writeField("").endLine();
        EXPECT_TRUE(out.close());
    }
    EXPECT_EQ(contents(path), QByteArray("x##y,plain\n\"say &quot;hi&quot;\",\"\"\n"));
}

TEST_F(CsvTest, InputStreamByteOrderMarkAndBlankLines)
{
    // The literal is split after the mark because the f of "first" is a hex digit and would be
    // read as part of the \xBF escape.
    const QString path = fixture("\xEF\xBB\xBF" "first\r\n\r\nsecond\n", "bom.csv");
    struct Case
    {
        bool skipMark, stopAtBlank;
        QStringList want;
    };
    // The file has a blank second line. Without stopAtBlank it is passed over and "second" is
    // still returned; with it, reading ends there.
    for (const Case& c : {Case{true, false, {"first", "second"}},
                          Case{true, true, {"first"}},
                          Case{false, false, {"\xEF\xBB\xBF" "first", "second"}}}) {
        CsvInputStream in;
        in.setSkipByteOrderMark(c.skipMark);
        in.setStopAtBlankLine(c.stopAtBlank);
        ASSERT_TRUE(in.open(path));
        QStringList got;
        QString line;
        while (in.readLine(line))
            got << line;
        EXPECT_EQ(got, c.want);
        // The count matches the lines handed out, not those in the file: 2 when the blank line is
        // skipped, 1 when it ends the reading.
        EXPECT_EQ(in.linesRead(), c.want.size());
    }
}

TEST(ReplaceAllText, ReplacesLeftToRightOnce)
{
    struct Case
    {
        const char *text, *pattern, *replacement, *want;
    };
    // In "aaa" the inserted text contains the pattern again; six letters show that it is not
    // searched a second time, which would never end. An empty pattern leaves the text alone, and
    // adjacent matches are replaced one by one, so ",," gives "$$$$".
    for (const Case& c : {Case{"a,b,,c", ",", "$$", "a$$b$$$$c"},
                          Case{"aaa", "a", "aa", "aaaaaa"},
                          Case{"abc", "", "x", "abc"},
                          Case{"abab", "ab", "", ""}}) {
        EXPECT_EQ(replaceAllText(c.text, c.pattern, c.replacement), QString(c.want)) << c.text;
    }
}
