/*
 * Runs the start-up step initCipherKeyFile and the KeyFileConfig it fills against a temporary
 * program folder. A start makes the key file from an enciphered template or reads the one already
 * there, derives a key and IV from its four segments and installs them as the process-wide working
 * pair. The tests check the returned status, the file named as failed, the bytes on disk and the
 * logged lines. Which pair is at work is judged by enciphering a fixed text and comparing results,
 * so the fixture begins each test from a known start pair and puts the earlier one back
 * afterwards.
 */
#include "cipher/CipherKeySettings.h"
#include "cipher/KeyFileConfig.h"
#include "cipher/StringCipher.h"
#include "xml/GenericDS.h"
#include "file_content.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

// Test values of the key settings file: "0123456789abcdef"/"fedcba9876543210"
// as the default pair, "another key 16b!"/"another iv 16 b!" for the key file.
const char kTestKeySettings[] =
    "DefaultKey=MDEyMzQ1Njc4OWFiY2RlZg==\nDefaultIV=ZmVkY2JhOTg3NjU0MzIxMA==\n"
    "KeyFileKey=YW5vdGhlciBrZXkgMTZiIQ==\nKeyFileIV=YW5vdGhlciBpdiAxNiBiIQ==\n";

// Must stay equal to the decoded KeyFileKey and KeyFileIV above: the tests encipher templates and
// key files with this constant, while the code under test takes the pair from the settings file.
// If the two drift apart, each such file looks unreadable.
const CipherKey kKeyFilePair{"another key 16b!", "another iv 16 b!"};
// Differs from both pairs in the settings file, so a working pair that was replaced, or wrongly
// left in place, shows in what it enciphers.
const CipherKey kStartPair{"start pair 16 b!", "start iv 16 byte"};

// The four placeholder segments are all "0", which the 32-digit pattern checked after a fresh
// installation does not match, so a start that merely copied the template would be noticed.
const char kTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DESetup><Version>1</Version>"
    "<Segments><S>0</S><S>0</S><S>0</S><S>0</S></Segments></DESetup>\n";

// Switches the working pair only for the length of the call; the tests rely on the earlier pair
// being back afterwards. A failed encipherment gives an empty array.
QByteArray enciphered(const QByteArray &plain, const CipherKey &pair)
{
    ScopedCipherKey scoped(pair);
    std::string stored;
    if (!encryptString(stored, plain.toStdString()))
        return QByteArray();
    return QByteArray::fromStdString(stored);
}

// Adds up the children of every "Segments" element directly under the root, whatever those
// children are called: two such elements with two children each give four values. A document that
// does not parse gives an empty list, so a size check also catches bad XML.
QStringList segmentsOf(const QString &document)
{
    velui::GenericDS ds;
    QStringList list;
    if (!ds.loadXmlString(document))
        return list;
    for (int i = 0; i < ds.GetChildrenCount(); ++i)
        if (ds.GetChild(i)->GetName() == "Segments")
            for (int j = 0; j < ds.GetChild(i)->GetChildrenCount(); ++j)
                list << ds.GetChild(i)->GetChild(j)->GetValue();
    return list;
}

// The working pair, observed through what it enciphers.
std::string encipherUnderWorkingPair()
{
    // The text is fixed, so two results can differ only through the pair. If enciphering fails,
    // the result is not reported separately, which is why tests of the empty pair call
    // encryptString themselves.
    std::string stored;
    encryptString(stored, "probe");
    return stored;
}

// Gives the expected side of a comparison: what encipherUnderWorkingPair would return if this pair
// were installed.
std::string encipherUnder(const CipherKey &pair)
{
    ScopedCipherKey scoped(pair);
    return encipherUnderWorkingPair();
}

// Both parts are needed: a start counts as good only if it reports the installed status and names
// no failed file.
bool installed(const KeyFileStartup &result)
{
    return result.status == KeyFileStatus::Installed && result.failedFile.isEmpty();
}

// Guards three pieces of process-wide state that outlive a single test: the HARBROOK_APP_DIR
// variable, the working pair and the exception logger. SetUp replaces them and TearDown puts the
// first two back and removes the logger.
class KeyFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The value is copied into a string before setenv runs, because changing the variable may
        // invalidate the pointer getenv returned.
        const char *old = std::getenv("HARBROOK_APP_DIR");
        // Keeps an unset variable apart from one set to an empty text, so that TearDown knows
        // whether to restore or to unset it.
        m_hadAppDir = old != nullptr;
        if (old)
            m_oldAppDir = old;
        setenv("HARBROOK_APP_DIR", m_dir.path().toUtf8().constData(), 1);
        ASSERT_TRUE(writeFile(file(kCipherKeySettingsFile), kTestKeySettings));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("maintain"));
        // The swap hands back the pair it replaces, which TearDown needs to undo it.
        m_previous = swapCipherKey(kStartPair);
        m_logged.clear();
        // The logger captures this fixture by pointer, so it has to be removed in TearDown before
        // the object is destroyed.
        setKeyFileExceptionLogger([this](const QString &text) { m_logged << text; });
    }

    void TearDown() override
    {
        setKeyFileExceptionLogger(nullptr);
        swapCipherKey(m_previous);
        if (m_hadAppDir)
            setenv("HARBROOK_APP_DIR", m_oldAppDir.c_str(), 1);
        else
            unsetenv("HARBROOK_APP_DIR");
    }

    QString file(const QString &name) const { return m_dir.filePath(name); }
    QString target() const { return file("DESetup.xml"); }
    // A failed assertion in here ends only this helper; the test is marked as failed but its body
    // goes on.
    void writeTemplate(const QByteArray &plain, const CipherKey &pair = kKeyFilePair)
    {
        ASSERT_TRUE(writeFile(file("maintain/DESetup.xml.benchmark"), enciphered(plain, pair)));
    }

    QTemporaryDir m_dir;
    bool m_hadAppDir = false;
    std::string m_oldAppDir;
    CipherKey m_previous;
    QStringList m_logged;
};

} // namespace

// Three starts in a row: one that creates the key file, one that finds it and must change nothing,
// and one in a second folder that must end up with a different pair.
TEST_F(KeyFileTest, FreshInstallationCreatesFourSegmentsAndKeepsThem)
{
    writeTemplate(kTemplate);
    KeyFileConfig config;
    ASSERT_TRUE(installed(initCipherKeyFile(config)));

    ASSERT_TRUE(QFile::exists(target()));
    struct stat st;
    ASSERT_EQ(::stat(target().toUtf8().constData(), &st), 0);
    // The mask drops the file type bits; what is left must be read and write for the owner and
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QByteArray stored = readFile(target());
    EXPECT_FALSE(stored.contains("Segments")) << "the key file is enciphered";
    const QString document = decryptKeyFileText(target());
    EXPECT_TRUE(document.contains("<Version>1</Version>")) << "template content kept";
    const QStringList segments = segmentsOf(document);
    ASSERT_EQ(segments.size(), 4);
    // Each segment is 32 upper-case hex digits, with no dashes or braces.
    const QRegularExpression guid("^[0-9A-F]{32}$");
    for (const QString &s : segments)
        EXPECT_TRUE(guid.match(s).hasMatch()) << s.toStdString();
    EXPECT_EQ(segments.size(), 4);
    // removeDuplicates returns how many entries it took out, so 0 means the four segments differ
    // from each other. It works on a copy because it changes the list.
    EXPECT_EQ(QStringList(segments).removeDuplicates(), 0);

    const CipherKey derived = config.cipherKey();
    EXPECT_EQ(derived.key.size(), 16u);
    EXPECT_EQ(derived.iv.size(), 16u);
    // 32 bytes in Base64 make 11 groups of 4 characters, padding included, hence 44.
    EXPECT_EQ(config.derivedKeyBase64().size(), 44u);
    EXPECT_EQ(encipherUnderWorkingPair(), encipherUnder(derived)) << "derived pair installed";
    EXPECT_TRUE(m_logged.isEmpty());

    // Second start: the same file, the same pair.
    swapCipherKey(kStartPair);
    KeyFileConfig again;
    ASSERT_TRUE(installed(initCipherKeyFile(again)));
    // Byte equality shows that the second start neither drew new segments nor enciphered the file
    // again.
    EXPECT_EQ(readFile(target()), stored);
    EXPECT_EQ(again.cipherKey().key, derived.key);
    EXPECT_EQ(again.cipherKey().iv, derived.iv);

    // Another installation from the same template gets another pair.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    ASSERT_TRUE(QDir(other.path()).mkpath("maintain"));
    ASSERT_TRUE(QFile::copy(file(kCipherKeySettingsFile), other.filePath(kCipherKeySettingsFile)));
    ASSERT_TRUE(QFile::copy(file("maintain/DESetup.xml.benchmark"),
                            other.filePath("maintain/DESetup.xml.benchmark")));
    // The third start looks in the second folder from here on. That folder is deleted when the
    // test body ends; TearDown then resets the variable.
    setenv("HARBROOK_APP_DIR", other.path().toUtf8().constData(), 1);
    KeyFileConfig third;
    ASSERT_TRUE(installed(initCipherKeyFile(third)));
    // Key and IV are joined so that a difference in either one is enough.
    EXPECT_NE(third.cipherKey().key + third.cipherKey().iv, derived.key + derived.iv);
}

// A document that reads well but lacks exactly four segments leaves the derived pair as it was.
// The same config object is used throughout, so the pair from the first, good document is the
// yardstick for all later ones.
TEST_F(KeyFileTest, OnlyExactlyFourSegmentsUnderSegmentsDerive)
{
    const QString four = "<K><Segments><a>A</a><b>B</b></Segments><Segments><c>C</c><d>D</d></Segments></K>";
    KeyFileConfig config;
    ASSERT_TRUE(writeFile(target(), enciphered(four.toUtf8(), kKeyFilePair)));
    ASSERT_TRUE(config.readKeyFile(target())) << "several Segments elements add up";
    const CipherKey fromFour = config.cipherKey();
    ASSERT_EQ(fromFour.key.size(), 16u);

    const char *const others[] = {
        "<K><Segments><a>1</a><a>2</a><a>3</a></Segments></K>",
        "<K><Segments><a>1</a><a>2</a><a>3</a><a>4</a><a>5</a></Segments></K>",
        "<K><segments><a>1</a><a>2</a><a>3</a><a>4</a></segments></K>",
        "<K><SEGMENTS><a>1</a><a>2</a><a>3</a><a>4</a></SEGMENTS></K>",
    };
    for (const char *doc : others) {
        ASSERT_TRUE(writeFile(target(), enciphered(doc, kKeyFilePair)));
        // True says only that the file was opened and parsed, not that a pair was derived from it;
        // the two comparisons below show that the old pair is still held. Here three or five
        // segments, or an element name in another case, derive nothing.
        EXPECT_TRUE(config.readKeyFile(target())) << doc;
        EXPECT_EQ(config.cipherKey().key, fromFour.key) << doc;
        EXPECT_EQ(config.cipherKey().iv, fromFour.iv) << doc;
    }

    // Not well-formed, not enciphered with the key-file pair, plain text, missing.
    ASSERT_TRUE(writeFile(file("bad1"), enciphered("<K><Segments></K>", kKeyFilePair)));
    ASSERT_TRUE(writeFile(file("bad2"), enciphered(four.toUtf8(), kStartPair)));
    ASSERT_TRUE(writeFile(file("bad3"), four.toUtf8()));
    for (const char *name : {"bad1", "bad2", "bad3", "missing"})
        EXPECT_FALSE(config.readKeyFile(file(name))) << name;
    EXPECT_EQ(config.cipherKey().key, fromFour.key);
}

// Pins the derivation to fixed results. A change in it would give existing key files another pair,
// and text enciphered under the old pair would no longer open.
TEST_F(KeyFileTest, DerivationKnownAnswer)
{
    KeyFileConfig config;
    config.deriveKey({"0123456789ABCDEF0123456789ABCDEF", "FEDCBA9876543210FEDCBA9876543210",
                      "00000000000000000000000000000001", "A1B2C3D4E5F60718293A4B5C6D7E8F90"});
    EXPECT_EQ(config.cipherKey().key, "AF17C65AFF078581");
    EXPECT_EQ(config.cipherKey().iv, "B5DE15E7B6C49294");
    EXPECT_EQ(config.derivedKeyBase64(), "wrNknz2oL0hZchtPpRPi4TOAu8cfswGyhwwv/AN6ii4=");

    unsigned char out[32];
    // With two rounds the second one hashes the hex text of the first digest, in upper case, and
    // not its 32 raw bytes.
    ASSERT_TRUE(iteratedDigest(out, sizeof out, "abc", 2));
    unsigned char expected[32];
    // SHA-256 of "BA7816BF...15AD", the hex text of SHA-256("abc").
    const char hex[] = "4F671028986FEA052075FF8C08FC1A0E7741CC60DA6607BF0A8F8882465E79AF";
    // Reads two hex digits per byte: i = 1 takes "67", which is 103.
    for (int i = 0; i < 32; ++i)
        expected[i] = static_cast<unsigned char>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
    EXPECT_EQ(std::memcmp(out, expected, 32), 0);

    // One byte short of a SHA-256 digest, so the call must refuse. The 0xAB filling makes a
    // partial write visible.
    unsigned char small[31];
    std::memset(small, 0xAB, sizeof small);
    EXPECT_FALSE(iteratedDigest(small, sizeof small, "abc", 100));
    for (unsigned char c : small)
        ASSERT_EQ(c, 0xAB) << "nothing written";
}

// While no key file exists, a failure to make one reports NotCreated and keeps the current pair,
// in contrast to an existing file that cannot be read.
TEST_F(KeyFileTest, FailedCreationLeavesNoFileAndTheCurrentPair)
{
    const std::string before = encipherUnderWorkingPair();
    const QString templ = file("maintain/DESetup.xml.benchmark");
    struct Case { const char *name; QByteArray stored; };
    // Each case breaks one thing only: the right document under the wrong pair, the right pair
    // around broken XML, and a file of zero length.
    const Case cases[] = {
        {"template under another pair", enciphered(kTemplate, kStartPair)},
        {"template not well-formed", enciphered("<DESetup><Segments>", kKeyFilePair)},
        {"template empty", QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(templ, c.stored));
        KeyFileConfig config;
        const KeyFileStartup result = initCipherKeyFile(config);
        EXPECT_EQ(result.status, KeyFileStatus::NotCreated);
        // The template is named, not the key file that could not be made from it.
        EXPECT_EQ(result.failedFile, templ);
        EXPECT_FALSE(QFile::exists(target())) << "the next start tries again";
        EXPECT_EQ(encipherUnderWorkingPair(), before);
    }

    QFile::remove(templ);
    KeyFileConfig config;
    const KeyFileStartup result = initCipherKeyFile(config);
    EXPECT_EQ(result.status, KeyFileStatus::NotCreated) << "no template";
    EXPECT_EQ(result.failedFile, templ);
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_EQ(encipherUnderWorkingPair(), before);
    // Three cases plus the missing template, one line for each failed start.
    ASSERT_EQ(m_logged.size(), 4);
    for (const QString &line : m_logged)
        EXPECT_TRUE(line.contains("maintain/DESetup.xml.benchmark")) << line.toStdString();
}

// An existing key file that gives no pair must not fall back to the start pair: text enciphered
// under that would not match the installation's own data. The empty pair makes both enciphering
// and deciphering fail instead.
TEST_F(KeyFileTest, UnreadableKeyFileInstallsTheEmptyPair)
{
    const QByteArray extra = "<K><Segments><a>1</a><a>2</a><a>3</a><a>4</a></Segments></K>";
    struct Case { const char *name; QByteArray stored; bool withExtra; };
    // The three-segment file opens and parses, and readKeyFile alone would return true for it; the
    // start still has to report it as unreadable because no pair comes out.
    const Case cases[] = {
        {"not a key file", "not a key file", false},
        {"enciphered with another pair", enciphered(kTemplate, kStartPair), false},
        {"three segments", enciphered("<K><Segments><a>1</a><a>2</a><a>3</a></Segments></K>", kKeyFilePair),
         false},
        // The extra file's values are set aside, never used in its place.
        {"damaged, with a good extra file", QByteArray("not a key file either"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The round before left the empty pair installed and a line in the log, so both are reset
        // to keep the checks below about this round alone.
        swapCipherKey(kStartPair);
        m_logged.clear();
        QFile::remove(file("maintain/DESetup.xml"));
        if (c.withExtra) {
            ASSERT_TRUE(writeFile(file("maintain/DESetup.xml"), enciphered(extra, kKeyFilePair)));
        }
        ASSERT_TRUE(writeFile(target(), c.stored));

        KeyFileConfig config;
        const KeyFileStartup result = initCipherKeyFile(config);
        EXPECT_EQ(result.status, KeyFileStatus::Unreadable);
        EXPECT_EQ(result.failedFile, target());
        EXPECT_EQ(readFile(target()), c.stored) << "the key file is left as it is";
        std::string out = "unchanged";
        EXPECT_FALSE(encryptString(out, "secret")) << "nothing can be enciphered";
        // The input was properly enciphered under the start pair, so the failure comes from the
        // empty pair and not from damaged text. The output string must keep its old content in
        // both calls.
        EXPECT_FALSE(decryptString(out, encipherUnder(kStartPair)));
        EXPECT_EQ(out, "unchanged");
        ASSERT_EQ(m_logged.size(), 1) << "reported once";
        EXPECT_TRUE(m_logged[0].contains("DESetup.xml")) << m_logged[0].toStdString();
    }
}

// The same fault, an unusable settings file, ends in two ways depending on whether a key file
// exists: NotCreated with the current pair kept, or Unreadable with the empty pair. In both the
// settings file is named as the culprit.
TEST_F(KeyFileTest, AMissingKeySettingsFileIsNamed)
{
    writeTemplate(kTemplate);
    const QString settings = file(kCipherKeySettingsFile);
    const QByteArray keys = readFile(settings);

    // No key file yet: it cannot be made; the default pair stays.
    ASSERT_TRUE(QFile::remove(settings));
    const std::string before = encipherUnderWorkingPair();
    KeyFileConfig first;
    KeyFileStartup result = initCipherKeyFile(first);
    EXPECT_EQ(result.status, KeyFileStatus::NotCreated);
    EXPECT_EQ(result.failedFile, settings);
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_EQ(encipherUnderWorkingPair(), before);

    // An existing key file cannot be read without it: the empty pair.
    ASSERT_TRUE(writeFile(settings, keys));
    // Makes a good key file first, so that the third start meets an existing one.
    KeyFileConfig second;
    ASSERT_TRUE(installed(initCipherKeyFile(second)));
    // The KeyFileKey text is no usable key and KeyFileIV is absent, so the key file's pair cannot
    // be had although the file itself is intact.
    ASSERT_TRUE(writeFile(settings, "DefaultKey=MDEyMzQ1Njc4OWFiY2RlZg==\nKeyFileKey=damaged\n"));
    KeyFileConfig third;
    result = initCipherKeyFile(third);
    EXPECT_EQ(result.status, KeyFileStatus::Unreadable);
    EXPECT_EQ(result.failedFile, settings);
    std::string out;
    EXPECT_FALSE(encryptString(out, "secret"));

    // One line for each of the two failed starts; the good start between them logged nothing.
    ASSERT_EQ(m_logged.size(), 2);
    for (const QString &line : m_logged)
        EXPECT_TRUE(line.startsWith("Cipher key settings file CipherKeys.ini is missing or damaged"))
            << line.toStdString();
}

// Reading and writing a key file need the key-file pair, but only for the length of the call.
// Installing a pair is left to initCipherKeyFile, so the start pair must be at work after each
// step, the failed read included.
TEST_F(KeyFileTest, KeyFileOperationsRestoreTheWorkingPair)
{
    writeTemplate(kTemplate);
    // A plain copy serves as a key file because template and key file are enciphered with the same
    // pair.
    ASSERT_TRUE(QFile::copy(file("maintain/DESetup.xml.benchmark"), target()));
    const std::string before = encipherUnderWorkingPair();
    KeyFileConfig config;
    ASSERT_TRUE(config.writeNewKeyFile(target()));
    EXPECT_EQ(encipherUnderWorkingPair(), before);
    ASSERT_TRUE(config.readKeyFile(target()));
    EXPECT_EQ(encipherUnderWorkingPair(), before);
    EXPECT_FALSE(config.readKeyFile(file("missing")));
    EXPECT_EQ(encipherUnderWorkingPair(), before);
}

TEST_F(KeyFileTest, BuiltTemplateOpensWithTheBuiltKeySettings)
{
    // The build's program folder holds the key settings and the template the
    // key-setup tool enciphered with them.
    QFile::remove(file(kCipherKeySettingsFile));
    // QFile::copy does not overwrite, so the test settings written by SetUp had to be removed
    // first. With the built settings in place, kKeyFilePair no longer applies in this test.
    ASSERT_TRUE(QFile::copy(QStringLiteral(HARBROOK_BIN_DIR "/") + kCipherKeySettingsFile,
                            file(kCipherKeySettingsFile)));
    ASSERT_TRUE(QFile::copy(QStringLiteral(HARBROOK_BIN_DIR "/maintain/DESetup.xml.benchmark"),
                            file("maintain/DESetup.xml.benchmark")));
    KeyFileConfig config;
    ASSERT_TRUE(installed(initCipherKeyFile(config)));
    EXPECT_EQ(segmentsOf(decryptKeyFileText(target())).size(), 4);
}
