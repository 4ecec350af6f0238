// The upgrade library: dotted versions, the manifest read over file:// and
// HTTPS, and the package download into the program's download folder.

#include "https_test_server.h"

#include <test_pki.h>
#include <upgrade.h>

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using upgrade::Result;

// Gives the digest as 64 lower-case hex digits, two for each of its 32 bytes; byte has a third
// place for the terminator snprintf writes.
std::string sha256Hex(const std::string &data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    char byte[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", digest[i]);
        hex += byte;
    }
    return hex;
}

// Replaces what the file held before, so a loop over cases can write the same manifest path again
// and again.
void writeFile(const std::string &path, const std::string &data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

// Uses lstat, so even a dangling symbolic link counts as existing.
bool exists(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// A missing file reads as an empty string, the same as an empty file.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Builds one manifest section: the product in brackets, then the four keys, each on its own line.
// Values go in unchecked, so the cases can plant bad versions, package names and hashes. Entries
// can be joined with + because each ends in a line feed.
std::string entry(const std::string &product, const std::string &version, const std::string &package,
                  size_t size, const std::string &sha)
{
    return "[" + product + "]\nversion = " + version + "\npackage = " + package + "\nsize = "
           + std::to_string(size) + "\nsha256 = " + sha + "\n";
}

upgrade::tagAppProperty app(const std::string &version, const std::string &product = "Harbrook")
{
    upgrade::tagAppProperty property;
    property.productName = product;
    property.version = version;
    return property;
}

// A script that leaves a marker file when it is ever run.
std::string markerScript(const std::string &marker)
{
    return "#!/bin/sh\ntouch '" + marker + "'\n";
}

// A temporary program folder (HARBROOK_APP_DIR) with a server folder
// "updates/" beside it for file:// manifests.
class FreshelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/freshel-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_program = m_root + "/program";
        m_server = m_root + "/updates";
        ASSERT_EQ(::mkdir(m_program.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(m_server.c_str(), 0755), 0);
        ::setenv("HARBROOK_APP_DIR", m_program.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("HARBROOK_APP_DIR");
        // Removes the program folder, the server folder and whatever the test downloaded, so that
        // no test sees another's files.
        std::system(("rm -rf '" + m_root + "'").c_str());
    }

    std::string manifestUrl() const { return "file://" + m_server + "/manifest.txt"; }
    // Ends in a slash, so a file name can be appended directly. SetUp does not create this folder.
    std::string downloads() const { return m_program + "/Download/"; }

    std::string m_root;
    std::string m_program;
    std::string m_server;
};

TEST(FreshelVersions, CompareAsDottedNumbers)
{
    struct Case {
        const char *a;
        const char *b;
        int order;
        bool ok;
    };
    // The pairs cover what a plain text or integer comparison gets wrong: 10 is above 9, missing
    // parts count as 0, leading zeros do not matter, and a part of 21 digits does not fit in 64
    // bits. Malformed text on the left must give order 0 with ok false.
    const Case cases[] = {
        {"3.0.1.10", "3.0.1.9", 1, true},
        {"3.1", "3.1.0.0", 0, true},
        {"3.0.1", "3.0.1.1", -1, true},
        {"010.2", "10.2", 0, true},
        {"123456789012345678901.0", "123456789012345678900.9", 1, true},
        {"", "1", 0, false},
        {"3..1", "3", 0, false},
        {"v3.1", "3", 0, false},
        {"3.1.", "3", 0, false},
        {"3.1 beta", "3", 0, false},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of the expected value, so a call that never sets the flag fails
        // the test.
        bool ok = !c.ok;
        EXPECT_EQ(upgrade::compareVersions(c.a, c.b, &ok), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(ok, c.ok) << c.a << " vs " << c.b;
        if (c.ok) {
            // Swapping the sides must flip the sign; equal versions stay 0. This call also covers
            // leaving out the flag.
            EXPECT_EQ(upgrade::compareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
        }
    }
}

TEST_F(FreshelTest, CheckReadsTheProductsEntryOfAFileManifest)
{
    // Only the form of the hash matters here, 64 hex digits, because this test never downloads the
    // package.
    const std::string sha(64, 'a');
    struct Case {
        const char *name;
        std::string manifest;
        std::string version;
        bool newer;
        Result result;
        const char *reported;  // newVersion afterwards
    };
    // The comment line alone is over 71,000 bytes, past the 65,536 that make 64 KiB. The entry
    // after it is valid and newer, so only the size can be the reason for the refusal.
    const std::string big = "# " + std::string(70 * 1024, 'x') + "\n" + entry("Harbrook", "9.0", "p.tar", 1, sha);
    // Each refused manifest differs from a good one in one respect, and most name version 9.0, so
    // a parser that overlooked the defect would report an upgrade and fail the case.
    // HarbrookEarlier begins with the wanted product name, which catches matching by prefix.
    const Case cases[] = {
        {"newer", "# upgrades\n\n" + entry("Harbrook", "3.1.0.0", "p.tar", 10, sha), "3.0.1.1", true, Result::Ok,
         "3.1.0.0"},
        {"numbers, not letters", entry("Harbrook", "3.0.1.10", "p.tar", 10, sha), "3.0.1.9", true, Result::Ok,
         "3.0.1.10"},
        {"upper-case hash", entry("Harbrook", "4", "p.tar", 10, std::string(64, 'F')), "3.0.1.1", true, Result::Ok,
         "4"},
        {"same", entry("Harbrook", "3.0.1.1", "p.tar", 10, sha), "3.0.1.1", false, Result::NotNewer, "unchanged"},
        {"older", entry("Harbrook", "3.0.1", "p.tar", 10, sha), "3.0.1.1", false, Result::NotNewer, "unchanged"},
        {"other product only", entry("HarbrookEarlier", "9.0", "p.tar", 10, sha), "3.0.1.1", false,
         Result::NoEntry, "unchanged"},
        {"other product beside", entry("HarbrookEarlier", "9.0", "p.tar", 10, sha)
                                     + entry("Harbrook", "3.2", "q.tar", 10, sha),
         "3.0.1.1", true, Result::Ok, "3.2"},
        {"key outside an entry", "version = 9\n" + entry("Harbrook", "9.0", "p.tar", 10, sha), "3.0.1.1", false,
         Result::BadManifest, "unchanged"},
        {"line without =", entry("Harbrook", "9.0", "p.tar", 10, sha) + "garbage\n", "3.0.1.1", false,
         Result::BadManifest, "unchanged"},
        {"two entries", entry("Harbrook", "9.0", "p.tar", 10, sha) + entry("Harbrook", "9.1", "p.tar", 10, sha),
         "3.0.1.1", false, Result::BadManifest, "unchanged"},
        {"no hash", "[Harbrook]\nversion=9\npackage=p.tar\nsize=10\n", "3.0.1.1", false, Result::BadManifest,
         "unchanged"},
        {"short hash", entry("Harbrook", "9.0", "p.tar", 10, "abc"), "3.0.1.1", false, Result::BadManifest,
         "unchanged"},
        {"no size", "[Harbrook]\nversion=9\npackage=p.tar\nsha256=" + sha + "\n", "3.0.1.1", false,
         Result::BadManifest, "unchanged"},
        {"package outside its folder", entry("Harbrook", "9.0", "../p.tar", 10, sha), "3.0.1.1", false,
         Result::BadManifest, "unchanged"},
        {"package in a subfolder", entry("Harbrook", "9.0", "sub/p.tar", 10, sha), "3.0.1.1", false,
         Result::BadManifest, "unchanged"},
        {"hidden package", entry("Harbrook", "9.0", ".p", 10, sha), "3.0.1.1", false, Result::BadManifest,
         "unchanged"},
        {"version with letters", entry("Harbrook", "9.0b", "p.tar", 10, sha), "3.0.1.1", false,
         Result::BadManifest, "unchanged"},
        {"program version empty", entry("Harbrook", "9.0", "p.tar", 10, sha), "", false, Result::BadVersion,
         "unchanged"},
        {"manifest over 64 KiB", big, "3.0.1.1", false, Result::FetchFailed, "unchanged"},
    };
    for (const Case &c : cases) {
        writeFile(m_server + "/manifest.txt", c.manifest);
        // A new object for each case, so that no result or package is left over from the case
        // before.
        upgrade::Upgrade up;
        // The blanks around the address are deliberate: they must be ignored.
        up.setServerAddr(" " + manifestUrl() + " ");
        // A marker value: when there is no upgrade, checkUpdate must leave the caller's string
        // alone, not clear it.
        std::string reported = "unchanged";
        EXPECT_EQ(up.checkUpdate(reported, app(c.version)), c.newer) << c.name;
        EXPECT_EQ(up.lastResult(), c.result) << c.name << ": " << up.lastErrorText();
        EXPECT_EQ(reported, c.reported) << c.name;
    }
}

TEST_F(FreshelTest, CheckRefusesAddressesItDoesNotSpeak)
{
    // A valid manifest with a newer version lies ready, so the bare path in the cases below is
    // refused for its form and not because nothing is there.
    writeFile(m_server + "/manifest.txt", entry("Harbrook", "9.0", "p.tar", 10, std::string(64, 'a')));
    struct Case {
        std::string address;
        Result result;
    };
    // Blanks alone count as no address at all. The last case uses a supported scheme, so it gets
    // as far as fetching and fails there with a different result.
    const Case cases[] = {
        {"", Result::NoServerAddress},
        {"   ", Result::NoServerAddress},
        {"http://127.0.0.1:9/manifest.txt", Result::UnsupportedAddress},
        {"ftp://127.0.0.1/manifest.txt", Result::UnsupportedAddress},
        {m_server + "/manifest.txt", Result::UnsupportedAddress},  // a path is no URL
        {"file://" + m_server + "/missing.txt", Result::FetchFailed},
    };
    for (const Case &c : cases) {
        upgrade::Upgrade up;
        up.setServerAddr(c.address);
        std::string reported;
        EXPECT_FALSE(up.checkUpdate(reported, app("3.0.1.1"))) << c.address;
        EXPECT_EQ(up.lastResult(), c.result) << c.address << ": " << up.lastErrorText();
    }
}

TEST_F(FreshelTest, PackageIsSavedOnlyWhenSizeAndHashMatchAndIsNeverRun)
{
    // The package is a script that would create this file, so its absence after each download
    // shows that the script was not run.
    const std::string marker = m_root + "/package-was-run";
    const std::string package = markerScript(marker);
    struct Case {
        const char *name;
        size_t size;
        std::string sha;
        Result result;
    };
    // Each bad case has one fault. The first declares the true size, so only the hash can refuse
    // it; the next two declare the true hash but a size one byte off in either direction.
    const Case cases[] = {
        {"wrong hash", package.size(), sha256Hex(package + "x"), Result::HashMismatch},
        {"larger than declared", package.size() - 1, sha256Hex(package), Result::SizeMismatch},
        {"smaller than declared", package.size() + 1, sha256Hex(package), Result::SizeMismatch},
        {"matching", package.size(), sha256Hex(package), Result::Ok},
    };
    // The source file is made executable, so the mode check further down shows that the saved copy
    // does not take over that permission.
    writeFile(m_server + "/install.sh", package);
    ::chmod((m_server + "/install.sh").c_str(), 0755);
    // The matching case has to stay last: all cases share one download folder, and the failing
    // ones expect no install.sh in it.
    for (const Case &c : cases) {
        writeFile(m_server + "/manifest.txt", entry("Harbrook", "3.1", "install.sh", c.size, c.sha));
        upgrade::Upgrade up;
        up.setServerAddr(manifestUrl());
        std::string reported;
        // The check succeeds even for the bad cases, since it reads only the manifest; a wrong
        // size or hash shows up in the download.
        ASSERT_TRUE(up.checkUpdate(reported, app("3.0.1.1"))) << c.name << ": " << up.lastErrorText();
        up.dowmloadPackage();
        EXPECT_EQ(up.lastResult(), c.result) << c.name << ": " << up.lastErrorText();
        // The partial file must be gone after success and failure alike.
        EXPECT_FALSE(exists(downloads() + "install.sh.part")) << c.name;
        EXPECT_FALSE(exists(marker)) << c.name;
        if (c.result == Result::Ok) {
            const std::string saved = downloads() + "install.sh";
            EXPECT_EQ(up.downloadedPackage(), saved);
            EXPECT_EQ(readFile(saved), package);
            struct stat st;
            ASSERT_EQ(::stat(saved.c_str(), &st), 0);
            // The mask 0111 takes in the execute bits of owner, group and others.
            EXPECT_EQ(st.st_mode & 0111, 0u) << "the package must not be executable";
        } else {
            EXPECT_FALSE(exists(downloads() + "install.sh")) << c.name;
            EXPECT_EQ(up.downloadedPackage(), "") << c.name;
        }
    }
}

TEST_F(FreshelTest, DownloadWithoutANewerVersionFetchesNothing)
{
    writeFile(m_server + "/install.sh", "x");
    // Size and hash are correct, so the version, equal to the program's, is the only thing that
    // holds the download back.
    writeFile(m_server + "/manifest.txt", entry("Harbrook", "3.0.1.1", "install.sh", 1, sha256Hex("x")));
    upgrade::Upgrade up;
    // First without any check, then again after a check that found nothing newer; both must end in
    // NoPackage.
    up.dowmloadPackage();
    EXPECT_EQ(up.lastResult(), Result::NoPackage);
    up.setServerAddr(manifestUrl());
    std::string reported;
    EXPECT_FALSE(up.checkUpdate(reported, app("3.0.1.1")));
    up.dowmloadPackage();
    EXPECT_EQ(up.lastResult(), Result::NoPackage);
    // Not even the folder may be created when there is nothing to fetch.
    EXPECT_FALSE(exists(downloads()));
}

// HTTPS: the server's certificate must chain to a trusted CA and name the
// host; a server that never answers costs no more than the check's time-out.
TEST_F(FreshelTest, HttpsChecksCertificateAndHostName)
{
    // Only the first CA is written to the file that the upgrade object may be told to trust; the
    // other one issues a certificate that is well formed but unknown to the client.
    const testpki::Identity ca = testpki::makeCa("Freshel Test CA");
    const testpki::Identity otherCa = testpki::makeCa("Unknown CA");
    const std::string caFile = m_root + "/ca.pem";
    writeFile(caFile, testpki::pem(ca.cert.get()));
    const std::string package = "package bytes";
    // The manifest names the package without a folder. The server offers it only under /quayhold/,
    // so the download works only if the name is resolved beside the manifest.
    const std::string manifest = entry("Harbrook", "3.1.0.0", "Harbrook-3.1.0.0.tar", package.size(),
                                       sha256Hex(package));

    struct Case {
        const char *name;
        const testpki::Identity *issuer;
        const char *altNames;
        bool trustCa;
        bool newer;
    };
    // The first case is the good one, and each of the others changes a single condition: no CA
    // file given, another issuer, or a certificate for another name.
    const Case cases[] = {
        {"trusted, names the address", &ca, "IP:127.0.0.1", true, true},
        {"system store only", &ca, "IP:127.0.0.1", false, false},
        {"issued by another CA", &otherCa, "IP:127.0.0.1", true, false},
        {"names another host", &ca, "DNS:updates.example.org", true, false},
    };
    for (const Case &c : cases) {
        const testpki::Identity server = testpki::makeServer(*c.issuer, "upgrade server", c.altNames);
        // A server for each case, so its request count starts at 0 and counts only this case.
        HttpsTestServer https(server.cert.get(), server.key.get());
        https.addFile("/quayhold/manifest.txt", manifest);
        https.addFile("/quayhold/Harbrook-3.1.0.0.tar", package);
        upgrade::Upgrade up;
        up.setServerAddr("https://127.0.0.1:" + std::to_string(https.port()) + "/quayhold/manifest.txt");
        if (c.trustCa)
            up.setCaFile(caFile);
        std::string reported;
        EXPECT_EQ(up.checkUpdate(reported, app("3.0.1.1")), c.newer) << c.name << ": " << up.lastErrorText();
        if (!c.newer) {
            EXPECT_EQ(up.lastResult(), Result::FetchFailed) << c.name;
            EXPECT_EQ(https.requests(), 0) << c.name << ": nothing may be asked of an unchecked server";
            continue;
        }
        EXPECT_EQ(reported, "3.1.0.0");
        // The package comes over HTTPS as well, so the download too must accept the test CA.
        up.dowmloadPackage();
        EXPECT_EQ(up.lastResult(), Result::Ok) << up.lastErrorText();
        EXPECT_EQ(readFile(downloads() + "Harbrook-3.1.0.0.tar"), package);
    }

    const testpki::Identity server = testpki::makeServer(ca, "upgrade server", "IP:127.0.0.1");
    // The certificate is one the client would accept; in silent mode the server does not even
    // begin the handshake, so the check can end only by timing out.
    HttpsTestServer silent(server.cert.get(), server.key.get(), true);
    upgrade::Upgrade up;
    up.setServerAddr("https://127.0.0.1:" + std::to_string(silent.port()) + "/manifest.txt");
    up.setCaFile(caFile);
    up.setCheckTimeouts(300, 500);
    std::string reported;
    // Taken after the keys and the server are made, so only the check is timed. The limit of five
    // seconds leaves ample room for a slow machine.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(up.checkUpdate(reported, app("3.0.1.1")));
    EXPECT_EQ(up.lastResult(), Result::FetchFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
