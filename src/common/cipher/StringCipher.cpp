/*
 * Builds stored texts from plain ones and reverses the process. encryptString sends the plain
 * bytes through base64Encode, then StringCipher::encrypt, which enciphers the result and hands it
 * to base64EncodeBytes; decryptString goes back through base64DecodeText, the cipher and
 * base64Decode, and any step that refuses its input ends the call. The working pair sits in one
 * process-wide StringCipher and is replaced through swapKey, which ScopedCipherKey uses to install
 * a pair and later restore the old one. No lock guards that pair here, so callers must keep swaps
 * and cipher calls from overlapping across threads.
 */
#include "StringCipher.h"

#include "CipherKeySettings.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::size_t kEncipherBound = 1024;
constexpr std::size_t kDecipherBound = 2048;
constexpr std::size_t kBlockSize = 16;

// Null selects malloc in base64EncodeBytes.
std::atomic<CipherAllocator> g_allocator{nullptr};

// Value of a Base64 character, -1 for any other byte.
int alphabetValue(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// OPENSSL_cleanse is used because a plain overwrite just before clear() could be optimised away.
// It must run first, while size() still covers the secret.
void wipe(std::string &s)
{
    if (!s.empty())
        OPENSSL_cleanse(&s[0], s.size());
    s.clear();
}

struct ContextFree
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using ContextPtr = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

// Context prepared for one direction with the given pair; null on any failure.
ContextPtr prepareContext(const CipherKey &pair, int direction)
{
    // The library is given bare pointers without lengths and reads 16 bytes from each, so shorter
    // values have to be turned away here. Bytes past the sixteenth are ignored.
    if (!pair.usable())
        return nullptr;
    const EVP_CIPHER *cipher = EVP_aes_128_cbc();
    if (!cipher)
        return nullptr;
    ContextPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return nullptr;
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr,
                          reinterpret_cast<const unsigned char *>(pair.key.data()),
                          reinterpret_cast<const unsigned char *>(pair.iv.data()),
                          direction) != 1)
        return nullptr;
    // PKCS#7 padding, checked when deciphering. (The library takes this
    // setting only once the cipher is in place.)
    if (EVP_CIPHER_CTX_set_padding(ctx.get(), 1) != 1)
        return nullptr;
    return ctx;
}

// Length of the cipher bytes of n plain bytes: padded up to the next whole
// block (a full block of padding when n is already a multiple).
std::size_t paddedLength(std::size_t n)
{
    // For example, 15 gives 16, 16 gives 32, and 1023 gives (63 + 1) * 16 = 1024.
    return (n / kBlockSize + 1) * kBlockSize;
}

} // namespace

// ---------------------------------------------------------------------------
// CipherKey

void CipherKey::clear()
{
    wipe(key);
    wipe(iv);
}

bool CipherKey::usable() const
{
    return key.size() >= 16 && iv.size() >= 16;
}

// ---------------------------------------------------------------------------
// StringCipher

StringCipher::StringCipher()
    : m_key(defaultCipherKey())
{
}

StringCipher *StringCipher::instance()
{
    // Created once, thread-safely, and kept until the process ends.
    static StringCipher *const s_instance = new StringCipher;
    return s_instance;
}

// The returned copy holds key material, so the caller has to clear it when done, as
// ScopedCipherKey does.
CipherKey StringCipher::swapKey(const CipherKey &key)
{
    CipherKey previous = m_key;
    m_key = key;
    return previous;
}

int StringCipher::encrypt(const std::string &in, std::string &out) const
{
    ContextPtr ctx = prepareContext(m_key, 1);
    if (!ctx)
        return 1;
    // This must come before the fixed buffer is filled and the size is narrowed to int. Inner
    // texts have lengths in multiples of 4, so the longest accepted is 1020 characters (765 plain
    // bytes); 1024 would pad to 1040 and fail.
    if (paddedLength(in.size()) > kEncipherBound)
        return 1;

    unsigned char buffer[kEncipherBound + EVP_MAX_BLOCK_LENGTH];
    std::memset(buffer, 0, sizeof buffer);
    int written = 0;
    // Only whole blocks come out here; the final call appends the padded last one behind them. An
    // empty input therefore still yields 16 cipher bytes, stored as 24 characters.
    if (EVP_CipherUpdate(ctx.get(), buffer, &written,
                         reinterpret_cast<const unsigned char *>(in.data()),
                         static_cast<int>(in.size())) != 1)
        return 1;
    int tail = 0;
    if (EVP_CipherFinal_ex(ctx.get(), buffer + written, &tail) != 1)
        return 1;
    const int total = written + tail;
    if (total < 0 || static_cast<std::size_t>(total) > kEncipherBound)
        return 1;

    char *text = nullptr;
    const int length = base64EncodeBytes(buffer, total, &text);
    // Runs before the result is checked, so the buffer is wiped whether or not the encoding
    // succeeded.
    OPENSSL_cleanse(buffer, sizeof buffer);
    if (length < 0 || !text)
        return 1;
    out.assign(text, static_cast<std::size_t>(length));
    // An allocator set through setCipherAllocator must therefore return memory that free()
    // accepts.
    std::free(text);
    return 0;
}

int StringCipher::decrypt(const std::string &in, std::string &out) const
{
    ContextPtr ctx = prepareContext(m_key, 0);
    if (!ctx)
        return 1;

    unsigned char decoded[kDecipherBound];
    unsigned char plain[kDecipherBound + EVP_MAX_BLOCK_LENGTH];
    std::memset(decoded, 0, sizeof decoded);
    std::memset(plain, 0, sizeof plain);

    // The text is read as a C string, so it ends at the first zero byte even if the std::string is
    // longer.
    const int count = base64DecodeText(in.c_str(), decoded, sizeof decoded);
    if (count < 0)
        return 1;
    // Whole blocks only; the inner text (at most one block shorter) must be
    // shorter than the 2048-byte output buffer, which a decoded text of at
    // most 2048 bytes always is.
    if (count == 0 || static_cast<std::size_t>(count) % kBlockSize != 0)
        return 1;

    int written = 0;
    // With padding on, the library holds back the last block until the final call: 32 cipher bytes
    // give 16 plain bytes here and at most 15 more below.
    if (EVP_CipherUpdate(ctx.get(), plain, &written, decoded, count) != 1) {
        OPENSSL_cleanse(plain, sizeof plain);
        return 1;
    }
    int tail = 0;
    // The padding check: bytes enciphered under another pair rarely end in
    // valid padding.
    if (EVP_CipherFinal_ex(ctx.get(), plain + written, &tail) != 1) {
        OPENSSL_cleanse(plain, sizeof plain);
        return 1;
    }
    const int total = written + tail;
    if (total < 0 || static_cast<std::size_t>(total) >= kDecipherBound) {
        OPENSSL_cleanse(plain, sizeof plain);
        return 1;
    }
    // The inner layer is Base64 and never holds a zero byte; one inside the
    // deciphered bytes means the pair was wrong.
    const std::size_t length = strnlen(reinterpret_cast<const char *>(plain),
                                       static_cast<std::size_t>(total));
    if (length != static_cast<std::size_t>(total)) {
        OPENSSL_cleanse(plain, sizeof plain);
        return 1;
    }
    // First write to out, after every check has passed, which is what keeps it unchanged on
    // failure.
    out.assign(reinterpret_cast<const char *>(plain), length);
    OPENSSL_cleanse(plain, sizeof plain);
    return 0;
}

// ---------------------------------------------------------------------------
// Free functions

bool encryptString(std::string &out, const std::string &plain)
{
    std::string inner;
    if (!base64Encode(inner, plain))
        return false;
    std::string stored;
    const int rc = StringCipher::instance()->encrypt(inner, stored);
    // The inner text is merely encoded, so it is as secret as the plain text and is wiped before
    // the result is looked at.
    wipe(inner);
    if (rc != 0)
        return false;
    out = stored;
    return true;
}

bool decryptString(std::string &out, const std::string &stored)
{
    std::string inner;
    if (StringCipher::instance()->decrypt(stored, inner) != 0)
        return false;
    std::string plain;
    // Last test for a wrong pair: deciphered bytes that happen to end in valid padding must still
    // be well-formed Base64.
    const bool ok = base64Decode(plain, inner);
    wipe(inner);
    if (!ok)
        return false;
    out = plain;
    // The assignment above copied the bytes, so this local copy needs its own wipe.
    wipe(plain);
    return true;
}

CipherKey swapCipherKey(const CipherKey &key)
{
    return StringCipher::instance()->swapKey(key);
}

ScopedCipherKey::ScopedCipherKey(const CipherKey &key)
    : m_previous(swapCipherKey(key))
{
}

// Guards must end in reverse order of creation, since each puts back the pair it found. Both the
// replaced pair and the saved copy are wiped afterwards.
ScopedCipherKey::~ScopedCipherKey()
{
    CipherKey replaced = swapCipherKey(m_previous);
    replaced.clear();
    m_previous.clear();
}

// ---------------------------------------------------------------------------
// Inner codec

bool base64EncodeBuffer(std::string &out, const unsigned char *data, std::size_t length)
{
    if (!data && length > 0)
        return false;
    // Keeps the growth from 3 bytes to 4 characters within what a string can hold, so the size
    // computed below cannot overflow.
    if (length > (std::string().max_size() / 4) * 3 - 3)
        return false;
    std::string text;
    text.reserve((length + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // Three bytes form one 24-bit number that is cut into four 6-bit indexes. "Man" is
        // 0x4D616E, whose top six bits are 19, giving "T", and the whole group becomes "TWFu".
        const unsigned v = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8) | data[i + 2];
        text.push_back(kAlphabet[(v >> 18) & 0x3F]);
        text.push_back(kAlphabet[(v >> 12) & 0x3F]);
        text.push_back(kAlphabet[(v >> 6) & 0x3F]);
        text.push_back(kAlphabet[v & 0x3F]);
    }
    // One left-over byte fills two characters and two bytes fill three, with zero bits completing
    // the last one; "=" brings the group up to four.
    const std::size_t rest = length - i;
    if (rest == 1) {
        const unsigned v = unsigned(data[i]) << 16;
        text.push_back(kAlphabet[(v >> 18) & 0x3F]);
        text.push_back(kAlphabet[(v >> 12) & 0x3F]);
        text.append("==");
    } else if (rest == 2) {
        const unsigned v = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8);
        text.push_back(kAlphabet[(v >> 18) & 0x3F]);
        text.push_back(kAlphabet[(v >> 12) & 0x3F]);
        text.push_back(kAlphabet[(v >> 6) & 0x3F]);
        text.push_back('=');
    }
    // The text is built apart and swapped in last, so out may be the same string as the input.
    out.swap(text);
    return true;
}

bool base64Encode(std::string &out, const std::string &in)
{
    return base64EncodeBuffer(out, reinterpret_cast<const unsigned char *>(in.data()), in.size());
}

bool base64Decode(std::string &out, const std::string &in)
{
    if (in.empty()) {
        out.clear();
        return true;
    }
    if (in.size() < 4 || in.size() % 4 != 0)
        return false;
    std::size_t length = in.size();
    // At most two "=" are dropped. A third stays in range and fails the alphabet test, so "A==="
    // is refused.
    for (int n = 0; n < 2 && length > 0 && in[length - 1] == '='; ++n)
        --length;

    std::string bytes;
    bytes.reserve(length / 4 * 3 + 2);
    unsigned acc = 0;
    int bits = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const int v = alphabetValue(static_cast<unsigned char>(in[i]));
        if (v < 0)
            return false;
        // Old bits may shift out of the top of acc without harm, because fewer than 8 are still
        // pending after each character. "TWE=" supplies 18 bits: two bytes, "Ma", and 2 bits that
        // are dropped.
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    out.swap(bytes);
    // After the swap this holds the former content of out, so it is the old value that gets wiped.
    wipe(bytes);
    return true;
}

// ---------------------------------------------------------------------------
// Outer codec

void setCipherAllocator(CipherAllocator allocator)
{
    g_allocator.store(allocator);
}

int base64EncodeBytes(const unsigned char *data, int length, char **out)
{
    if (!out || length < 0 || (!data && length > 0) || length > (INT_MAX / 4) * 3 - 12)
        return -1;
    *out = nullptr;
    // Leaves room for the terminating zero: 16 bytes give 64 / 3 + 4 = 25, exactly 24 characters
    // plus the zero.
    const std::size_t size = static_cast<std::size_t>(length) * 4 / 3 + 4;
    const CipherAllocator allocate = g_allocator.load();
    char *text = static_cast<char *>(allocate ? allocate(size) : std::malloc(size));
    if (!text)
        return -1;
    std::string encoded;
    base64EncodeBuffer(encoded, data, static_cast<std::size_t>(length));
    std::memcpy(text, encoded.c_str(), encoded.size() + 1);
    *out = text;
    return static_cast<int>(encoded.size());
}

int base64DecodeText(const char *text, unsigned char *out, std::size_t capacity)
{
    if (!text || (!out && capacity > 0))
        return -1;
    std::size_t written = 0;
    auto put = [&](unsigned value) -> bool {
        if (written >= capacity)
            return false;
        // The mask drops bits already written with the previous byte. In "TWFu" the second value
        // is (22 << 4) | (5 >> 2) = 0x161, stored as 0x61, "a".
        out[written++] = static_cast<unsigned char>(value & 0xFF);
        return true;
    };
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    for (;;) {
        const int a = alphabetValue(p[0]);
        if (p[0] == 0 || a < 0)
            break;
        // The order of these tests keeps reads inside the text. A terminating zero has no alphabet
        // value, so each character is read only once the one before it is known not to be the end.
        const int b = alphabetValue(p[1]);
        if (b < 0)
            return -1;
        if (p[2] == '=') {
            if (p[3] != '=')
                return -1;
            if (!put((unsigned(a) << 2) | (unsigned(b) >> 4)))
                return -1;
            // A padded group ends the decoding, and whatever follows it is not examined.
            break;
        }
        const int c = alphabetValue(p[2]);
        if (c < 0)
            return -1;
        if (p[3] == '=') {
            if (!put((unsigned(a) << 2) | (unsigned(b) >> 4)) ||
                !put((unsigned(b) << 4) | (unsigned(c) >> 2)))
                return -1;
            break;
        }
        const int d = alphabetValue(p[3]);
        if (d < 0)
            return -1;
        if (!put((unsigned(a) << 2) | (unsigned(b) >> 4)) ||
            !put((unsigned(b) << 4) | (unsigned(c) >> 2)) ||
            !put((unsigned(c) << 6) | unsigned(d)))
            return -1;
        p += 4;
    }
    return static_cast<int>(written);
}
