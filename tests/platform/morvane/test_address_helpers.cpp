// Host-name lookup and address-range expansion of the framework.

#include <IPGenerator.h>
#include <PortChecker.h>

#include <gtest/gtest.h>

namespace {

TEST(PortChecker, ResolvesNamesAndNumericAddresses)
{
    struct Case {
        const char *name;
        const char *expected;
    };
    // The second name has blanks on both sides, which must be dropped before the lookup.
    const Case cases[] = {
        {"localhost", "127.0.0.1"},
        {"  127.0.0.2 ", "127.0.0.2"},
        {"::1", "::1"}, // no IPv4 address: the IPv6 one
    };
    for (const Case &c : cases) {
        QString address;
        EXPECT_TRUE(vel::PortChecker::GetAddressByName(QString::fromLatin1(c.name), address)) << c.name;
        EXPECT_EQ(address, QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST(PortChecker, EmptyNameFailsAndKeepsTheText)
{
    // A name of blanks alone must be treated like an empty one.
    for (const char *name : {"", "   "}) {
        // The preset text shows up a failed lookup that writes to its output anyway.
        QString address = QStringLiteral("unchanged");
        EXPECT_FALSE(vel::PortChecker::GetAddressByName(QString::fromLatin1(name), address));
        EXPECT_EQ(address, QStringLiteral("unchanged"));
    }
}

TEST(IPGenerator, ExpandsRangesInclusiveAndAscending)
{
    // The old entry must disappear, because results replace the contents and are not appended.
    // Later calls reuse the same vector and so check this again.
    QVector<QString> out{QStringLiteral("stale")};
    IPGenerator::getIPv4Address(QStringLiteral("192.0.2.10"), QStringLiteral("192.0.2.10"), out);
    EXPECT_EQ(out, QVector<QString>{QStringLiteral("192.0.2.10")});

    IPGenerator::getIPv4Address(QStringLiteral("192.0.2.254"), QStringLiteral("192.0.3.1"), out);
    EXPECT_EQ(out, (QVector<QString>{QStringLiteral("192.0.2.254"), QStringLiteral("192.0.2.255"),
                                     QStringLiteral("192.0.3.0"), QStringLiteral("192.0.3.1")}));

    // Leading zeros, as the address fields accept them, and blanks.
    IPGenerator::getIPv4Address(QStringLiteral(" 192.000.002.009"), QStringLiteral("192.0.2.010 "), out);
    // Results are written without the zeros, and "010" is read as decimal ten, not as octal eight.
    EXPECT_EQ(out, (QVector<QString>{QStringLiteral("192.0.2.9"), QStringLiteral("192.0.2.10")}));

    // A whole /16 block is the largest range.
    IPGenerator::getIPv4Address(QStringLiteral("10.1.0.0"), QStringLiteral("10.1.255.255"), out);
    // Both ends count, giving 256 * 256 addresses. A wrong size stops the test here, before first
    // and last are called on what could be an empty vector.
    ASSERT_EQ(out.size(), 65536);
    EXPECT_EQ(out.first(), QStringLiteral("10.1.0.0"));
    EXPECT_EQ(out.last(), QStringLiteral("10.1.255.255"));
}

TEST(IPGenerator, RefusedRangesLeaveTheVectorEmpty)
{
    struct Case {
        const char *start;
        const char *end;
    };
    const Case cases[] = {
        {"192.0.2.10", "192.0.2.9"},    // end below start
        {"192.0.2", "192.0.2.9"},       // three numbers
        {"192.0.2.1", "192.0.2.256"},   // number too big
        {"192.0.2.1", "192.0.2.1.1"},   // five numbers
        {"192.0.2.1", "192.0..1"},      // empty number
        {"192.0.2.-1", "192.0.2.1"},    // sign
        {"192.0.2.0001", "192.0.2.2"},  // four digits
        {"::1", "::2"},                 // not IPv4
        {"10.0.0.0", "10.1.0.0"},       // one more than a /16 block
        {"0.0.0.0", "255.255.255.255"}, // everything
    };
    for (const Case &c : cases) {
        // Starts filled, so a refusal that merely returns early would be noticed.
        QVector<QString> out{QStringLiteral("stale")};
        IPGenerator::getIPv4Address(QString::fromLatin1(c.start), QString::fromLatin1(c.end), out);
        EXPECT_TRUE(out.isEmpty()) << c.start << " - " << c.end;
    }
}

} // namespace
