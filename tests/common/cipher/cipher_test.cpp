/*
 * Checks the encryption of stored texts, the two Base64 codecs beneath it and the loading of key
 * pairs from a settings file. A text is Base64-encoded, enciphered with AES-128-CBC under the
 * current pair and Base64-encoded again; decryption takes the same steps backwards. The current
 * pair and the allocator are shared state, so the tests that encipher use a fixture that installs
 * a known pair first and puts the old one back afterwards. The codec and settings tests need no
 * current pair and run without it.
 */
#include "cipher/CipherKeySettings.h"
#include "cipher/StringCipher.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Key and IV have 16 bytes each, the AES-128 key and block size. The fixed vector in
// StoredFormIsBase64OfAes128CbcOfBase64 and the Base64 values in
// ProgramFolderPairsFollowTheAppDirOverride are derived from this pair, so changing it means
// recomputing them.
CipherKey testPair()
{
    return CipherKey{"0123456789abcdef", "fedcba9876543210"};
}

// Also 16 bytes each, so that a failure under this pair comes from its value and not from its
// length.
CipherKey otherPair()
{
    return CipherKey{"another key 16b!", "another iv 16 b!"};
}

class CipherTest : public ::testing::Test
{
protected:
    // swapCipherKey() returns the pair it replaces, which TearDown needs in order to restore it.
    void SetUp() override { m_previous = swapCipherKey(testPair()); }
    void TearDown() override
    {
        swapCipherKey(m_previous);
        // Undoes the failing allocator from AllocationFailureFailsTheCall. TearDown runs even when
        // an ASSERT has ended the test early.
        setCipherAllocator(nullptr);
    }
    CipherKey m_previous;
};

// The counter is an int because a char could not reach 256 and the loop would not end. The result
// begins with a zero byte, so it must be handled by length and not as a C string.
std::string allByteValues()
{
    std::string s;
    for (int i = 0; i < 256; ++i)
        s.push_back(static_cast<char>(i));
    return s;
}

} // namespace

TEST_F(CipherTest, RoundTripsEveryTextWithinTheBound)
{
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"empty", std::string()},
        {"one byte", std::string("x")},
        {"zero byte", std::string(1, '\0')},
        {"every byte value", allByteValues()},
        {"255 bytes", std::string(255, 'p')},
        {"UTF-8", std::string("pässwörd 密码 🔑")},
        // 765 plain bytes make a 1020-byte inner text, padded to 1024 cipher
        // bytes: exactly the cipher bound.
        {"largest text", std::string(765, 'L')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        std::string stored;
        ASSERT_TRUE(encryptString(stored, c.second));
        // An empty text is found at position 0 of every string, so the search would fail for it
        // without reason.
        if (!c.second.empty()) {
            EXPECT_EQ(stored.find(c.second), std::string::npos) << "plain text visible";
        }
        // Starts with other content, so that the empty case shows the output really being
        // replaced.
        std::string back = "previous";
        ASSERT_TRUE(decryptString(back, stored));
        EXPECT_EQ(back, c.second);
    }
}

TEST_F(CipherTest, StoredFormIsBase64OfAes128CbcOfBase64)
{
    // Fixed vector: Base64("hello, world") (16 bytes) enciphered with
    // AES-128-CBC and PKCS#7 padding (a whole block of it) under the test
    // pair, then Base64-encoded.
    const char vector[] = "jBU/Sb4aHh+OfXqeAPGSoW/sMjrCbrHl2sdfAQD/suc=";
    std::string stored;
    ASSERT_TRUE(encryptString(stored, "hello, world"));
    // A round trip would still succeed if both directions changed together. This comparison fixes
    // the format itself, on which reading already stored values depends.
    EXPECT_EQ(stored, vector);

    std::string plain;
    ASSERT_TRUE(decryptString(plain, std::string(vector) + "\r\n")) << "a trailing line end is ignored";
    EXPECT_EQ(plain, "hello, world");
}

// A known plain text and its stored form must tell nothing about another
// stored field: with a shared keystream, cipher1 ^ cipher2 ^ inner1 would
// give inner2 outright.
TEST_F(CipherTest, StoredFieldsShareNoKeystream)
{
    // Both texts have 24 bytes and share the first 12, "password-of-". Base64 makes 4 characters
    // of 3 bytes, so the inner texts have 32 characters and share 16, exactly one AES block.
    const std::string known = "password-of-first-device";
    const std::string secret = "password-of-other-device";
    std::string stored1, stored2, inner1, inner2;
    ASSERT_TRUE(encryptString(stored1, known));
    ASSERT_TRUE(encryptString(stored2, secret));
    ASSERT_TRUE(base64Encode(inner1, known));
    ASSERT_TRUE(base64Encode(inner2, secret));
    ASSERT_EQ(inner1.size(), inner2.size());

    unsigned char cipher1[64], cipher2[64];
    const int n1 = base64DecodeText(stored1.c_str(), cipher1, sizeof cipher1);
    const int n2 = base64DecodeText(stored2.c_str(), cipher2, sizeof cipher2);
    // The 32 inner characters fill two blocks, and PKCS#7 then adds a whole block of padding: 48
    // bytes.
    ASSERT_EQ(n1, 48);
    ASSERT_EQ(n2, 48);

    // The inner texts agree in their first 16 bytes and differ after them.
    ASSERT_EQ(inner1.compare(0, 16, inner2, 0, 16), 0);
    EXPECT_EQ(std::memcmp(cipher1, cipher2, 16), 0) << "equal first blocks, as CBC with a fixed IV gives";
    // In block 1 the inner texts differ. Block 2 is the same padding in both, yet it differs as
    // well, because CBC mixes each cipher block into the next.
    for (int block = 1; block < 3; ++block)
        EXPECT_NE(std::memcmp(cipher1 + 16 * block, cipher2 + 16 * block, 16), 0) << "block " << block;

    std::string recovered;
    // In the first block the cipher bytes are equal and cancel out, which leaves inner1, and there
    // inner1 equals inner2. Beyond it the result matches nothing useful.
    for (std::size_t i = 0; i < inner1.size(); ++i)
        recovered.push_back(static_cast<char>(cipher1[i] ^ cipher2[i] ^ static_cast<unsigned char>(inner1[i])));
    EXPECT_EQ(recovered.compare(0, 16, inner2, 0, 16), 0) << "only the shared first block";
    EXPECT_NE(recovered.substr(16), inner2.substr(16));
}

TEST_F(CipherTest, FailuresLeaveTheOutputUnchanged)
{
    std::string stored;
    // The 17 bytes give 24 inner characters, 32 cipher bytes and 44 stored characters. Cutting off
    // two leaves an incomplete last group; the first 20 alone decode to 15 bytes, which is no
    // whole block. The run of 2732 characters decodes to 2049 bytes.
    ASSERT_TRUE(encryptString(stored, "a secret password"));

    struct Case { const char *name; std::string stored; };
    const std::vector<Case> cases = {
        {"last group lacks characters", stored.substr(0, stored.size() - 2)},
        {"padding in the second place", "Q=Q="},
        {"third is padding, fourth is not", "QQ=A"},
        {"character outside the alphabet", stored.substr(0, 4) + "A*AA"},
        {"decodes to more than 2047 bytes", std::string(2732, 'A')},
        {"not whole cipher blocks", stored.substr(0, 20)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "unchanged";
        EXPECT_FALSE(decryptString(out, c.stored));
        EXPECT_EQ(out, "unchanged");
    }

    std::string out = "unchanged";
    // 766 bytes need 256 groups of three, so the inner text has 1024 characters. That is a
    // multiple of 16, so padding adds a whole block and makes 1040 cipher bytes.
    EXPECT_FALSE(encryptString(out, std::string(766, 'x'))) << "cipher bytes over 1024";
    EXPECT_EQ(out, "unchanged");
}

TEST_F(CipherTest, WrongPairFails)
{
    // A wrong key leaves valid padding by chance about once in 256 texts, so the check on the
    // cipher layer below depends on these texts and pairs. They are fixed, which makes the outcome
    // the same in every run; a new text may need trying out.
    const std::vector<std::string> plains = {
        "", "admin", "12345678", "a much longer password with blanks", allByteValues()};
    for (const std::string &plain : plains) {
        std::string stored;
        ASSERT_TRUE(encryptString(stored, plain));
        std::string underOther;
        {
            // The other pair is in force until the closing brace, so the text stored under the
            // test pair meets the wrong pair in between.
            ScopedCipherKey scoped(otherPair());
            ASSERT_TRUE(encryptString(underOther, plain));
            std::string out = "unchanged";
            EXPECT_FALSE(decryptString(out, stored)) << plain;
            EXPECT_EQ(out, "unchanged");
            // The cipher layer alone already refuses it: the padding is wrong.
            EXPECT_EQ(StringCipher::instance()->decrypt(stored, out), 1) << plain;
        }
        EXPECT_NE(stored, underOther);
    }
}

TEST_F(CipherTest, ShortOrEmptyPairFailsEveryCall)
{
    std::string stored;
    // Stored under the valid pair, so that the decryption failures below can only come from the
    // pair.
    ASSERT_TRUE(encryptString(stored, "secret"));
    // The last pair has a full key and an IV of 15 bytes, which shows that the IV's length counts
    // by itself.
    for (const CipherKey &pair : {CipherKey{}, CipherKey{"short", "short"},
                                  CipherKey{"0123456789abcdef", "15 bytes only.."}}) {
        ScopedCipherKey scoped(pair);
        std::string out = "unchanged";
        EXPECT_FALSE(encryptString(out, "secret"));
        EXPECT_FALSE(decryptString(out, stored));
        EXPECT_EQ(out, "unchanged");
    }
}

TEST_F(CipherTest, AllocationFailureFailsTheCall)
{
    setCipherAllocator([](std::size_t) -> void * { return nullptr; });
    std::string out = "unchanged";
    EXPECT_FALSE(encryptString(out, "secret"));
    EXPECT_EQ(out, "unchanged");
    // An invalid address that is never dereferenced. It lets the last check see that a failing
    // call sets the pointer to null.
    char *text = reinterpret_cast<char *>(1);
    EXPECT_EQ(base64EncodeBytes(reinterpret_cast<const unsigned char *>("abc"), 3, &text), -1);
    EXPECT_EQ(text, nullptr);
}

TEST_F(CipherTest, ScopedKeyRestoresThePreviousPairOnEveryPath)
{
    std::string stored;
    ASSERT_TRUE(encryptString(stored, "kept"));
    // The exception leaves the block while the other pair is in force; the destructor of the
    // scoped object must then bring the test pair back, or the text above could not be read.
    try {
        ScopedCipherKey scoped(otherPair());
        throw std::runtime_error("half-way");
    } catch (const std::runtime_error &) {
    }
    std::string plain;
    ASSERT_TRUE(decryptString(plain, stored));
    EXPECT_EQ(plain, "kept");

    const CipherKey before = swapCipherKey(otherPair());
    EXPECT_EQ(before.key, testPair().key);
    EXPECT_EQ(before.iv, testPair().iv);
    // Puts the test pair back and, by what it returns, confirms that the other pair was the
    // current one.
    EXPECT_EQ(swapCipherKey(before).key, otherPair().key);
}

// This decoder is strict: the length must be a multiple of 4, and a line end or any other foreign
// character fails the whole text. An empty text succeeds and empties the output, while a failure
// leaves the output alone.
TEST(Base64Codecs, InnerDecoder)
{
    struct Case { std::string in; bool ok; std::string out; };
    const std::vector<Case> cases = {
        {"", true, ""},
        {"QQ==", true, "A"},
        {"QUI=", true, "AB"},
        {"QUJD", true, "ABC"},
        {"QUJDRA==", true, "ABCD"},
        {"QQ=", false, ""},     // not a multiple of 4
        {"QUJ", false, ""},     // shorter than 4
        {"Q===", false, ""},    // a third "=" stays and is outside the alphabet
        {"QU=D", false, ""},    // "=" inside
        {"QUJD\n", false, ""},  // line end
        {"QU D", false, ""},
    };
    for (const Case &c : cases) {
        std::string out = "unchanged";
        EXPECT_EQ(base64Decode(out, c.in), c.ok) << c.in;
        EXPECT_EQ(out, c.ok ? c.out : std::string("unchanged")) << c.in;
    }
    std::string encoded;
    ASSERT_TRUE(base64Encode(encoded, "ABCD"));
    EXPECT_EQ(encoded, "QUJDRA==");
}

// This decoder returns the number of bytes, or -1 on failure. Unlike the inner one it may stop
// early with success, at padding or at a group that begins outside the alphabet.
TEST(Base64Codecs, OuterDecoder)
{
    struct Case { const char *in; int count; const char *bytes; };
    const std::vector<Case> cases = {
        {"", 0, ""},
        {"QUJD", 3, "ABC"},
        {"QUI=", 2, "AB"},
        {"QQ==", 1, "A"},
        {"QQ==QUJD", 1, "A"},   // padding ends decoding
        {"QUJD\nQUJD", 3, "ABC"}, // a group starting outside the alphabet ends it
        {"QUJDQQ", -1, ""},     // last group lacks characters
        {"Q", -1, ""},
        {"QQ=A", -1, ""},
        {"QU*D", -1, ""},
    };
    for (const Case &c : cases) {
        unsigned char buf[16] = {};
        const int n = base64DecodeText(c.in, buf, sizeof buf);
        EXPECT_EQ(n, c.count) << c.in;
        // A count of -1 would turn into a huge length in the string constructor.
        if (n > 0) {
            EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), n), c.bytes) << c.in;
        }
    }
    unsigned char small[2] = {};
    // The four characters stand for 3 bytes, one more than the buffer holds.
    EXPECT_EQ(base64DecodeText("QUJD", small, sizeof small), -1) << "bytes beyond the capacity";

    char *text = nullptr;
    // The count, 8, leaves out the terminating zero that the next check relies on. The buffer is
    // passed to the caller, who has to free it.
    ASSERT_EQ(base64EncodeBytes(reinterpret_cast<const unsigned char *>("ABCD"), 4, &text), 8);
    EXPECT_STREQ(text, "QUJDRA==");
    std::free(text);
}

TEST(CipherKeySettingsFile, ReadsBothPairsAndRejectsBadValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/" + kCipherKeySettingsFile;

    const std::string generated = newCipherKeySettingsText();
    ASSERT_FALSE(generated.empty());
    EXPECT_NE(generated, newCipherKeySettingsText()) << "values are random";
    // The temporary stream is closed at the end of the statement, so the text is on disk before it
    // is loaded.
    std::ofstream(path) << generated;
    CipherKeySettings settings;
    std::string error;
    ASSERT_TRUE(loadCipherKeySettings(path, settings, &error)) << error;
    EXPECT_EQ(settings.defaultPair.key.size(), 16u);
    EXPECT_EQ(settings.defaultPair.iv.size(), 16u);
    EXPECT_EQ(settings.keyFilePair.key.size(), 16u);
    EXPECT_EQ(settings.keyFilePair.iv.size(), 16u);

    // "AAAA..." decodes to zero bytes, which a default value must not hold.
    std::ofstream(path) << "DefaultKey=AAAAAAAAAAAAAAAAAAAAAA==\n"
                           "DefaultIV=MDEyMzQ1Njc4OWFiY2RlZg==\n"
                           "KeyFileKey=short\n";
    EXPECT_FALSE(loadCipherKeySettings(path, settings, &error));
    // The settings still held the generated pairs from the first load; a failed load has to clear
    // them and not leave old keys in use.
    EXPECT_TRUE(settings.defaultPair.key.empty());
    EXPECT_TRUE(settings.keyFilePair.key.empty());
    EXPECT_FALSE(error.empty());

    // The error argument may be left out.
    EXPECT_FALSE(loadCipherKeySettings(path + ".missing", settings));
}

TEST(CipherKeySettingsFile, ProgramFolderPairsFollowTheAppDirOverride)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::ofstream(dir.path().toStdString() + "/" + kCipherKeySettingsFile)
        << "DefaultKey=MDEyMzQ1Njc4OWFiY2RlZg==\nDefaultIV=ZmVkY2JhOTg3NjU0MzIxMA==\n"
           "KeyFileKey=YW5vdGhlciBrZXkgMTZiIQ==\nKeyFileIV=YW5vdGhlciBpdiAxNiBiIQ==\n";
    const char *old = std::getenv("HARBROOK_APP_DIR");
    // Copied before setenv(), which may invalidate the text that getenv() points to. Afterwards
    // the old pointer only tells whether the variable was set at all.
    const std::string saved = old ? old : "";
    setenv("HARBROOK_APP_DIR", dir.path().toUtf8().constData(), 1);
    // Both pairs are read while the override is in force. The checks wait until the environment is
    // restored.
    const CipherKey def = defaultCipherKey();
    const CipherKey file = keyFileCipherKey();
    if (old)
        setenv("HARBROOK_APP_DIR", saved.c_str(), 1);
    else
        unsetenv("HARBROOK_APP_DIR");
    // The Base64 values written to the file decode to the bytes of these two pairs.
    EXPECT_EQ(def.key, testPair().key);
    EXPECT_EQ(def.iv, testPair().iv);
    EXPECT_EQ(file.key, otherPair().key);
    EXPECT_EQ(file.iv, otherPair().iv);
}
