// Interface helpers: case tables.

#include "widgets/UiUtils.h"

#include "../../support/latin1_locale.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

using namespace UiUtils;

TEST(UiUtils, SizeText)
{
    // A unit begins exactly at its power of 1024, and the decimals grow with it: none for KB, one
    // for MB, two for GB, three for TB. KB are cut, not rounded: 1048575 / 1024 is 1023.999 and
    // gives 1023.
    const std::pair<quint64, const char*> cases[] = {
        {0, "0"},
        {1023, "1023"},
        {1024, "1 KB"},
        {1048575, "1023 KB"},
        {1048576, "1.0 MB"},
        {1572864, "1.5 MB"},
        {1073741824ULL, "1.00 GB"},
        {1099511627776ULL, "1.000 TB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sizeText(c.first), QString(c.second)) << c.first;
    }
}

TEST(UiUtils, IPv4Checks)
{
    struct Case {
        const char* text;
        bool address;
        bool dotted;
        bool multicast;
    };
    const Case cases[] = {
        {"192.168.1.10", true, true, false},
        {"192.168.1.0", false, false, false},       // last number 0
        {"192.168.1. 1", false, false, false},      // a space
        {"256.1.1.1", false, false, false},
        {"1.2..3", false, false, false},            // empty number
        {"1.2.3", false, false, false},
        {"1.2.3.4.5", false, false, false},
        {"99999999999999999999.1.1.1", false, false, false}, // too long to convert
        {"239.255.255.250", true, true, true},
        {"224.0.0.0", false, false, true},
        {"240.0.0.1", true, true, false},
        {"224.0.0.1x", false, false, false},        // trailing text
        {"224.0.0.1.", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isIPv4Address(c.text), c.address);
        EXPECT_EQ(isIPv4Dotted(c.text), c.dotted);
        EXPECT_EQ(isMulticastAddress(c.text), c.multicast);
    }
}

TEST(UiUtils, MaskAndMacChecks)
{
    EXPECT_TRUE(isSubnetMask("255.255.255.0"));
    EXPECT_TRUE(isSubnetMask("0.0.0.0"));
    EXPECT_FALSE(isSubnetMask("255.255.255.255"));
    EXPECT_FALSE(isSubnetMask("255.0.255.0"));
    // Six pairs of hex digits in either case, joined by colons; five pairs or dashes fail.
    EXPECT_TRUE(isMacAddress("00:1A:2b:3C:4d:5E"));
    EXPECT_FALSE(isMacAddress("00:1A:2b:3C:4d"));
    EXPECT_FALSE(isMacAddress("00-1A-2b-3C-4d-5E"));
}

TEST(UiUtils, IPv6Check)
{
    const std::pair<const char*, bool> cases[] = {
        {"::", true},
        {"::1", true},
        {"fe80::1%eth0", true},
        {"2001:db8:0:0:0:0:0:1", true},
        {"2001:db8::1", true},
        {"1:2:3:4:5:6:1.2.3.4", true},  // seven parts, the last dotted
        {"::ffff:192.168.1.1", true},
        {"1::2::3:4:5:6", false},       // eight parts, two "::"
        {"1:2:3:4:5:6:7", false},
        {"1:2:3:4:5:6:7:8:9", false},
        {"12345::1", false},
        {"1:2:3:4:5:6:7:", false},
        {":1:2:3:4:5:6:7", false},
        {"::1.2.3.4:1", false},         // dotted part not last
        {"g::1", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isIPv6Address(c.first), c.second) << c.first;
    }
}

TEST(UiUtils, DaysFileNamesAndEventNames)
{
    // No year is given, so February reaches 29 whether or not the year is a leap year.
    EXPECT_FALSE(isDayInMonth(2, 30));
    EXPECT_TRUE(isDayInMonth(2, 29));
    EXPECT_FALSE(isDayInMonth(4, 31));
    EXPECT_TRUE(isDayInMonth(5, 31));

    EXPECT_TRUE(isValidFileName("Plan 1.xml"));
    // The nine characters Windows forbids in file names, and the single quote.
    for (const char* bad : {"a'b", "a\\b", "a/b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b"}) {
        EXPECT_FALSE(isValidFileName(bad)) << bad;
    }

    // The numbers are QEvent::Type values; one the function has no name for comes back as its
    // digits.
    EXPECT_EQ(eventTypeName(10), QString("Enter"));
    EXPECT_EQ(eventTypeName(129), QString("HoverMove"));
    EXPECT_EQ(eventTypeName(200), QString("200"));
}

TEST(UiUtils, FitSize)
{
    struct Case {
        int w, h, maxW, maxH, outW, outH;
    };
    // The tighter side sets the scale: 1920 shrinks to 400, so the height is 1080 * 400 / 1920 =
    // 225. A zero or negative side gives the whole maximum box. In the last row 100000 * 50000
    // does not fit in 32 bits, so the products need a wider type.
    const Case cases[] = {
        {1920, 1080, 400, 400, 400, 225},
        {1080, 1920, 400, 400, 225, 400},
        {0, 100, 400, 300, 400, 300},
        {100, -1, 400, 300, 400, 300},
        {100000, 100000, 50000, 50000, 50000, 50000}, // no overflow
    };
    for (const Case& c : cases) {
        // -1 is no expected result, so a call that leaves an output unset fails.
        int w = -1;
        int h = -1;
        fitSize(c.w, c.h, c.maxW, c.maxH, w, h);
        EXPECT_EQ(w, c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.outH) << c.w << "x" << c.h;
    }
}

TEST(UiUtils, TextsAndPaths)
{
    // The entity becomes a plain quote, and the outer pair is added around the whole text.
    EXPECT_EQ(quotedText("a&quot;b"), QString("\"a\"b\""));
    EXPECT_EQ(copyText("x"), QString("x"));
    EXPECT_TRUE(hasGbkBytes("\xC4\xE3"));
    EXPECT_FALSE(hasGbkBytes("plain"));
    // 0x81 can begin a two-byte character, but here the text ends right after it, so it does not
    // count; the scan must not read past the terminator.
    EXPECT_FALSE(hasGbkBytes("ends with \x81"));
    EXPECT_FALSE(hasGbkBytes(nullptr));

    // The slash at the end is part of the contract: file names are appended to it directly, as two
    // lines below.
    EXPECT_TRUE(appDirPath().endsWith('/'));
    EXPECT_EQ(absolutePathInAppDir("/etc/x"), QString("/etc/x"));
    EXPECT_EQ(absolutePathInAppDir("help.pdf"), appDirPath() + "help.pdf");

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/a.csv"), QUrl("http://example.invalid/b"),
                  QUrl::fromLocalFile("/tmp/c d.csv")});
    // The web address is dropped, the local files keep their order, and the blank in the name
    // comes back as a blank.
    EXPECT_EQ(localFilesFromMime(&mime), (QStringList{"/tmp/a.csv", "/tmp/c d.csv"}));
    EXPECT_TRUE(cachedPixmap("/nonexistent/image.png").isNull());
}

// Local 8-bit text is UTF-8 whatever the locale's codec: a Chinese name makes
// the round trip under a Latin-1 locale.
TEST(UiUtils, LocalTextIsUtf8UnderALatin1Locale)
{
    // Needs a name: a temporary would be destroyed at the end of this line, before the conversions
    // run.
    const harbrook_test::ScopedLatin1Locale latin1;
    // Two characters of three bytes each that Latin-1 cannot hold; a conversion through the
    // locale's codec would lose them.
    const QString name = QString::fromUtf8("\xE4\xB8\x9C\xE9\x97\xA8");
    EXPECT_EQ(encodeLocalText(name), name.toUtf8());
    EXPECT_EQ(encodeText(name), name.toUtf8());
    EXPECT_EQ(encodeLocalStdString(name), name.toStdString());
    EXPECT_EQ(decodeLocalText(name.toUtf8().constData()), name);
}

TEST(UiUtils, RoundedRegions)
{
    const QRect r(0, 0, 100, 50);
    // The last pixel of the rectangle is (99, 49). A radius of 10 takes the corner pixels away and
    // leaves the middle of each edge.
    const QRegion all = roundedRegion(r, 10);
    EXPECT_FALSE(all.contains(QPoint(0, 0)));
    EXPECT_FALSE(all.contains(QPoint(99, 49)));
    EXPECT_TRUE(all.contains(QPoint(50, 0)));
    EXPECT_TRUE(all.contains(QPoint(0, 25)));

    // The one-sided forms are checked in pairs: a corner on the rounded side is cut, one on the
    // opposite side stays.
    EXPECT_FALSE(leftRoundedRegion(r, 10).contains(QPoint(0, 0)));
    EXPECT_TRUE(leftRoundedRegion(r, 10).contains(QPoint(99, 0)));
    EXPECT_TRUE(rightRoundedRegion(r, 10).contains(QPoint(0, 49)));
    EXPECT_FALSE(rightRoundedRegion(r, 10).contains(QPoint(99, 49)));
    EXPECT_FALSE(topRoundedRegion(r, 10).contains(QPoint(99, 0)));
    EXPECT_TRUE(topRoundedRegion(r, 10).contains(QPoint(99, 49)));

    // The other coordinate runs the opposite way (9 against 0), so comparing by the wrong axis
    // would fail.
    EXPECT_TRUE(xLess(QRect(1, 9, 1, 1), QRect(2, 0, 1, 1)));
    EXPECT_TRUE(yLess(QRect(9, 1, 1, 1), QRect(0, 2, 1, 1)));
}
