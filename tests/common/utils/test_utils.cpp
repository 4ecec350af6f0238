// Text, path and address helpers.
#include "utils/utils.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a symbolic link counts as existing on its own account, even when its target is
// gone. That lets the removal tests tell a deleted link from one left dangling.
bool exists(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The temporary stream closes at the end of the statement, so the file is on disk when this
// returns. The parent folder must exist already; a failed open goes unreported.
void writeFile(const std::string &path)
{
    std::ofstream(path) << "x";
}

} // namespace

// The width counts the terminating zero, so width 4 leaves room for three bytes of text. With
// "a\xC3\xA9" and width 3 there is room for two bytes, but the second would be half a character,
// so only "a" stays and bytes 1 and 2 become zero.
TEST(CopyTextCut, NeverSplitsAUtf8CharacterAndZeroFills)
{
    struct Case {
        const char *src;
        size_t width;
        const char *expected;
    };
    const Case cases[] = {
        {"abc", 4, "abc"},
        {"abcd", 4, "abc"},
        {"a\xC3\xA9", 3, "a"},                 // é would need bytes 2 and 3
        {"a\xC3\xA9", 4, "a\xC3\xA9"},
        {"\xE2\x82\xAC" "x", 3, ""},           // € cut after two of its bytes
        {"ab\xF0\x9F\x98\x80", 5, "ab"},       // a four-byte character
        {"\xE9t\xE9", 3, "\xE9t"},             // Latin-1 bytes are cut plainly
        {"", 4, ""},
        {nullptr, 4, ""},
    };
    for (const Case &c : cases) {
        // Must stay larger than the greatest width in the table (5), because the byte just behind
        // the width is read as a guard.
        char field[8];
        // A filler other than zero makes both failures visible: a byte that was not zeroed, and a
        // write beyond the width.
        std::memset(field, 'Z', sizeof(field));
        copyTextCut(field, c.width, c.src);
        EXPECT_STREQ(field, c.expected) << "width " << c.width;
        // Starts at the terminator and covers the rest of the width, so leftovers behind the text
        // are caught too.
        for (size_t i = std::strlen(c.expected); i < c.width; ++i)
            EXPECT_EQ(field[i], '\0') << "byte " << i << " of width " << c.width;
        EXPECT_EQ(field[c.width], 'Z') << "wrote past the field";
    }
}

TEST(ExeDir, AnswersFromTheProgramFolderOverride)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString();
    ::setenv("HARBROOK_APP_DIR", path.c_str(), 1);
    EXPECT_EQ(getExeDir(), path + "/");
    // After the call the global holds the same text as the returned value, trailing slash
    // included.
    EXPECT_EQ(g_exeDir, path + "/");
    ::unsetenv("HARBROOK_APP_DIR");
}

TEST(Folders, MakeDirsCreatesEveryFolderBeforeASeparator)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    // The part behind the last separator is taken as a file name, so c.jpg is not created as a
    // folder. A path that ends in a slash has every part created, which later tests rely on.
    makeDirs((root + "/a/b/c.jpg").c_str());
    EXPECT_TRUE(exists(root + "/a"));
    EXPECT_TRUE(exists(root + "/a/b"));
    EXPECT_FALSE(exists(root + "/a/b/c.jpg"));
    makeDirs(nullptr);

    // A path that is too long must create nothing at all, not even its valid first part "long".
    const std::string tooLong = root + "/long/" + std::string(300, 'x') + "/";
    makeDirs(tooLong.c_str());
    EXPECT_FALSE(exists(root + "/long"));
}

TEST(Folders, RemoveDirRecursiveDeletesTreesFilesAndLinksButNeverFollowsLinks)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    // Lies beside the tree, not in it, so keep.txt can only disappear if a link is followed.
    const std::string outside = root + "/outside";
    ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
    writeFile(outside + "/keep.txt");

    const std::string tree = root + "/tree";
    makeDirs((tree + "/sub/deeper/").c_str());
    writeFile(tree + "/one.jpg");
    writeFile(tree + "/sub/deeper/two.jpg");
    // One link to a folder deep in the tree and one to a file at its top, since the walk meets
    // them at different levels and with different target types.
    ASSERT_EQ(::symlink(outside.c_str(), (tree + "/sub/link-to-dir").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/keep.txt").c_str(), (tree + "/link-to-file").c_str()), 0);

    EXPECT_TRUE(removeDirRecursive(tree.c_str()));
    EXPECT_FALSE(exists(tree));
    EXPECT_TRUE(exists(outside + "/keep.txt")) << "a link was followed";

    // A link given directly is removed itself.
    const std::string link = root + "/direct-link";
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    EXPECT_TRUE(removeDirRecursive(link.c_str()));
    EXPECT_FALSE(exists(link));
    EXPECT_TRUE(exists(outside + "/keep.txt"));

    // A plain file; then a missing path.
    const std::string file = root + "/plain.txt";
    writeFile(file);
    EXPECT_TRUE(removeDirRecursive(file.c_str()));
    EXPECT_FALSE(exists(file));
    // The same path again, now missing: removing nothing counts as failure, not as success.
    EXPECT_FALSE(removeDirRecursive(file.c_str()));
    EXPECT_FALSE(removeDirRecursive(nullptr));
}

TEST(Folders, RemoveDirRecursiveRefusesPathsItWouldHaveToCut)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    // A name that makes the entry path longer than the limit while the
    // folder's own path is short: the walk stops instead of cutting.
    const std::string folder = root + "/f";
    makeDirs((folder + "/").c_str());
    // 254 characters is still a legal file name on Linux, so the file can be created, while
    // folder, slash and name together exceed 259.
    const std::string longName(255 - 1, 'n');
    const std::string entry = folder + "/" + longName;
    ASSERT_GT(entry.size(), 259u);
    writeFile(entry);
    // writeFile reports no error, so this proves that the entry is really there before the removal
    // is expected to refuse it.
    ASSERT_TRUE(exists(entry));
    EXPECT_FALSE(removeDirRecursive(folder.c_str()));
    EXPECT_TRUE(exists(entry));

    const std::string tooLong = root + "/" + std::string(300, 'y');
    EXPECT_FALSE(removeDirRecursive(tooLong.c_str()));
}

TEST(Addresses, ResolveHostGivesDottedAndFullIPv6Texts)
{
    EXPECT_TRUE(resolveHost("").empty());

    const auto local = resolveHost("localhost");
    ASSERT_FALSE(local.empty());
    bool hasV4 = false;
    // An IPv6 text is always written in full: eight groups of four digits plus seven colons make
    // 39 characters. Nothing shortened such as "::1" may appear.
    for (const std::string &a : local) {
        if (a == "127.0.0.1")
            hasV4 = true;
        else
            EXPECT_EQ(a.size(), 39u) << a;
    }
    EXPECT_TRUE(hasV4);

    const auto v6 = resolveHost("::1");
    ASSERT_EQ(v6.size(), 1u);
    EXPECT_EQ(v6[0], "0000:0000:0000:0000:0000:0000:0000:0001");
}

TEST(Addresses, ParseIPv4AndTimeTexts)
{
    struct V4 {
        const char *text;
        bool ok;
        uint32_t value;
    };
    const V4 v4[] = {
        {"", true, 0},
        {"192.168.1.10", true, 0xC0A8010A},
        {"1. 2.3.4", true, 0x01020304},
        {"1..2.3", true, 0x01000000},
        {"256.1.1.1", false, 0},
        {"1.2.3", false, 0},
        {"1.2.3.4.5", false, 0},
        {"1.2.3.x", false, 0},
        {"99999999999.1.1.1", false, 0},
    };
    for (const V4 &c : v4) {
        // Starts at a value no case expects, so a refused text must actively set the result to 0.
        uint32_t out = 7;
        EXPECT_EQ(parseIPv4(c.text, &out), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }

    // One or two digits are accepted for a part, and all three parts are required. Hour 24 and
    // minute 60 are just out of range.
    struct T {
        const char *text;
        bool ok;
    };
    const T times[] = {
        {"18:0:0", true},   {"23:59:59", true}, {"0:00:00", true}, {"24:00:00", false},
        {"12:60:00", false}, {"12:00", false},  {"1:2:3:4", false}, {"", false},
        {"0a:00:00", false}, {"123:0:0", false}, {"12-00-00", false},
    };
    for (const T &c : times)
        EXPECT_EQ(isTimeText(c.text), c.ok) << c.text;
}

TEST(Texts, HexGuidAndNumberTexts)
{
    const unsigned char bytes[] = {0x0A, 0xFF};
    EXPECT_EQ(toHexUpper(bytes, 2), "0AFF");

    unsigned char back[3] = {9, 9, 9};
    // With an odd number of digits the last one forms a byte by itself: 0a, Ff, 1 gives three
    // bytes, the last 0x01.
    EXPECT_EQ(hexToBytes("0aFf1", back, sizeof(back)), 3u);
    EXPECT_EQ(back[0], 0x0A);
    EXPECT_EQ(back[1], 0xFF);
    EXPECT_EQ(back[2], 0x01);
    // The text holds two bytes but the buffer one: conversion stops at the capacity and returns
    // the bytes written.
    EXPECT_EQ(hexToBytes("0102", back, 1), 1u);

    const std::string a = newGuidText();
    const std::string b = newGuidText();
    // 16 bytes as upper-case hex digits, without dashes or braces.
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF"), std::string::npos) << a;
    EXPECT_NE(a, b);

    EXPECT_EQ(numberText(uint16_t(65535)), "65535");
    EXPECT_EQ(numberText(-12), "-12");
}

TEST(Texts, FormattingNeverCutsSilently)
{
    char buf[8];
    EXPECT_EQ(formatText(buf, sizeof(buf), "%d-%s", 12, "ab"), 5);
    EXPECT_STREQ(buf, "12-ab");
    // On overflow the result is -1 and the buffer is emptied, so a caller that ignores the result
    // sees no half text.
    EXPECT_EQ(formatText(buf, sizeof(buf), "%s", "too long text"), -1);
    EXPECT_STREQ(buf, "");

    char buf64[64];
    // Here the size does not include the terminator, unlike formatText: size 4 accepts four
    // characters. The buffer therefore needs one byte more than the size passed.
    EXPECT_EQ(formatText64(buf64, 4, "%s", "abcd"), 4);
    EXPECT_EQ(formatText64(buf64, 4, "%s", "abcde"), -1);
    EXPECT_STREQ(buf64, "");

    std::ostringstream out;
    checkFormatText(out, "100%% done%%");
    EXPECT_EQ(out.str(), "100% done%");
    std::ostringstream bad;
    // A single percent sign, or a conversion with no argument to fill it, throws; only the doubled
    // sign is plain text.
    EXPECT_THROW(checkFormatText(bad, "50%"), std::runtime_error);
    EXPECT_THROW(checkFormatText(bad, "%d"), std::runtime_error);
}

TEST(Texts, SplitStripAndReplace)
{
    // The old entry shows that splitText replaces the contents instead of appending.
    std::vector<std::string> pieces{"old"};
    splitText(pieces, ",a,,b,", ",");
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b"}));
    // Each character of the separator text separates on its own, and empty pieces are dropped.
    splitText(pieces, "a b;c", " ;");
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b", "c"}));

    EXPECT_EQ(stripFileNameChars("a\\b/c:d*e?f\"g<h>i|j"), "abcdefghij");

    // Inserted text is not searched again; otherwise replacing "a" by "aa" would never end.
    EXPECT_EQ(replaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(replaceAll(std::string("x.y.z"), std::string("."), std::string("::")), "x::y::z");
    // The number limits how much of the source is read: 3 leaves "aba", which becomes "-a".
    EXPECT_EQ(replaceAll("abab", 3, "ab", "-"), "-a");
    EXPECT_EQ(replaceAll("abc", "", "x"), "abc");

    EXPECT_EQ(toUpperCopy("abC1"), "ABC1");
    EXPECT_EQ(toLowerCopy("ABc1"), "abc1");
    EXPECT_EQ(deviceModelName(0), "Unknown");
    EXPECT_NE(deviceModelName(1), "Unknown");
}

TEST(CodePages, ConvertBetweenUtf8GbkAndWideText)
{
    const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87"; // two Chinese characters
    const std::string gbk = utf8ToCp936(utf8);
    EXPECT_EQ(gbk, "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(cp936ToUtf8(gbk), utf8);
    EXPECT_EQ(utf8ToWide(utf8), std::wstring(L"\u4E2D\u6587"));
    EXPECT_EQ(wideToUtf8(L"\u4E2D\u6587"), utf8);
    EXPECT_EQ(wideToLocal(localToWide("caf\xC3\xA9")), "caf\xC3\xA9");
    EXPECT_EQ(utf8ToCp874("\xE0\xB8\x81"), "\xA1"); // Thai ko kai
    // The explicit length keeps the zero byte inside the string, so this shows that conversion
    // ends at the first zero.
    EXPECT_EQ(toWideText(std::string("ab\0cd", 5), CODE_PAGE_UTF8), L"ab");
    // An unknown code page gives an empty text.
    EXPECT_TRUE(toWideText("abc", 12345).empty());
    EXPECT_TRUE(utf8ToCp936("").empty());
    EXPECT_EQ(localTextToQString("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"));
}

// Every size the program shows: whole MB or GB, rounded to the nearest unit.
TEST(WholeUnits, RoundsToTheNearestUnit)
{
    // Negative sizes give 0. 12 GB plus 600 MB is about 12.59 GB and rounds to 13, with 400 MB it
    // is about 12.39 and rounds to 12. The last row needs a 64-bit result, as 2^32 does not fit in
    // 32 bits.
    const struct {
        int64_t bytes, unit, expected;
    } cases[] = {
        {0, kBytesPerMB, 0},
        {-1, kBytesPerMB, 0},
        {1, kBytesPerMB, 0},
        {kBytesPerMB / 2 - 1, kBytesPerMB, 0},
        {kBytesPerMB / 2, kBytesPerMB, 1},           // halves up
        {600000, kBytesPerMB, 1},                    // a 0.6 MB clip
        {7200000, kBytesPerMB, 7},                   // 6.87 MB
        {3 * kBytesPerMB, kBytesPerMB, 3},
        {(int64_t(12) << 30) + (int64_t(600) << 20), kBytesPerGB, 13},
        {(int64_t(12) << 30) + (int64_t(400) << 20), kBytesPerGB, 12},
        {int64_t(1) << 62, kBytesPerGB, int64_t(1) << 32},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wholeUnits(c.bytes, c.unit), c.expected) << c.bytes << " / " << c.unit;
}
