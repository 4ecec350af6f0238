#pragma once
// Enciphered text fields.
//
// A secret is kept in the database as three layers, innermost first:
//   1. inner text:  standard Base64 of the plain bytes;
//   2. cipher bytes: the inner text enciphered with the working key pair
//                    (AES-128 in CBC mode with PKCS#7 padding, 16-byte key,
//                    16-byte IV);
//   3. stored text: standard Base64 of the cipher bytes.
//
// The key and IV are fixed per installation, so equal plain texts still give
// equal stored texts; but unlike a stream mode, no keystream is shared: one
// known plain text reveals nothing of the bytes of another.
//
// Bounds: the cipher bytes of one text (whole 16-byte blocks, padding
// included) must fit 1024 bytes, so the inner text is at most 1023 bytes and
// the plain text at most 765; a stored text must decode to at most 2048
// bytes. Texts beyond them fail the call.
//
// A text enciphered with another pair is detected twice: by the padding check
// of the last block, and by the inner layer, whose deciphered bytes must be a
// strict Base64 text (alphabet only, length a multiple of 4, no zero byte).

#include <cstddef>
#include <string>

// A key pair: cipher key and initialisation vector, both 16 bytes in every pair
// the program uses. A pair with a shorter key or IV makes every call fail.
struct CipherKey
{
    std::string key;
    std::string iv;

    // Wipes and empties both values.
    void clear();
    // True when both values are long enough for the cipher.
    bool usable() const;
};

// Holds the process-wide working key pair.
class StringCipher
{
public:
    // The one instance; created on first use with the installation's default
    // pair (read from the key settings file of the program folder).
    static StringCipher *instance();

    // The cipher layers alone (layers 2 and 3): 0 on success, 1 on failure.
    // On failure out is left unchanged.
    int encrypt(const std::string &in, std::string &out) const;
    int decrypt(const std::string &in, std::string &out) const;

    // Installs a copy of key as the working pair and returns the pair it replaced.
    CipherKey swapKey(const CipherKey &key);

    StringCipher(const StringCipher &) = delete;
    StringCipher &operator=(const StringCipher &) = delete;

private:
    StringCipher();
    CipherKey m_key;
};

// Builds the stored text of plain with the working pair. True and out set on
// success; false and out unchanged on failure.
bool encryptString(std::string &out, const std::string &plain);
// The reverse: true and out set to the plain bytes, or false and out unchanged.
bool decryptString(std::string &out, const std::string &stored);

// Installs a copy of key as the working pair; returns a copy of the pair in force before.
CipherKey swapCipherKey(const CipherKey &key);

// Installs a pair for the guard's lifetime and puts the previous pair back when
// the guard ends, on every path.
class ScopedCipherKey
{
public:
    explicit ScopedCipherKey(const CipherKey &key);
    ~ScopedCipherKey();

    ScopedCipherKey(const ScopedCipherKey &) = delete;
    ScopedCipherKey &operator=(const ScopedCipherKey &) = delete;

private:
    CipherKey m_previous;
};

// Inner codec (layer 1 and the key-file pair): standard Base64 with "=" padding.
// Decoding is strict: empty gives zero bytes; otherwise the length must be a
// multiple of 4 (at least 4), one or two trailing "=" are dropped and every
// other character must be in the alphabet.
bool base64Encode(std::string &out, const std::string &in);
bool base64EncodeBuffer(std::string &out, const unsigned char *data, std::size_t length);
bool base64Decode(std::string &out, const std::string &in);

// Outer codec (layer 3).
// Encodes length bytes into a newly allocated zero-terminated text of
// (length * 4) / 3 + 4 bytes; returns the text length, or -1 when no memory could
// be had (or the arguments are invalid). The caller releases the text with free().
int base64EncodeBytes(const unsigned char *data, int length, char **out);
// Decodes a zero-terminated text group by group into out (capacity bytes).
// Decoding stops at the end of the text, at a group whose first character is not
// in the alphabet (a trailing line end, say) and after a padded group. Returns the
// number of bytes written, or -1 for a malformed group or when the bytes would not
// fit the capacity.
int base64DecodeText(const char *text, unsigned char *out, std::size_t capacity);

// Allocation used by base64EncodeBytes; null restores malloc. Lets a test
// simulate an allocation failure.
using CipherAllocator = void *(*)(std::size_t);
void setCipherAllocator(CipherAllocator allocator);
