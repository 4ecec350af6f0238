/*
 * Parses and generates the installation's cipher key settings. A loader reads the name=value lines
 * into a map, decodes the entries it wants from there and wipes the map's values before it
 * returns. The functions without a path argument build the path from the program folder and read
 * the file again on every call, so nothing is cached and an edit to the file shows at the next
 * call. The generators produce text that these loaders accept, and leave the writing of the file
 * to their caller.
 */
#include "CipherKeySettings.h"

#include "qrm_path.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

const char *const kCipherKeySettingsFile = "CipherKeys.ini";

namespace {

// Raw length of a key or an IV. In Base64 that is 24 characters: 16 bytes make six groups of
// three, the last one padded, and each group takes four characters.
constexpr std::size_t kValueBytes = 16;
// Longest sample password (the width of a device record's password, less one).
constexpr std::size_t kMaxSamplePassword = 255;

// Strips the carriage return as well, because the settings file is opened in binary mode and a
// line ending in CR LF still carries its CR here. A text of blanks alone gives an empty string.
std::string trimmed(const std::string &s)
{
    const char *blanks = " \t\r\n";
    const std::string::size_type first = s.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    const std::string::size_type last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

bool decodeOuter(const std::string &text, std::string &value)
{
    // The buffer is four bytes longer than a value, and the count must be exactly 16, so a count
    // of 17 is refused just as 15 is.
    unsigned char buf[kValueBytes + 4] = {};
    const int n = base64DecodeText(text.c_str(), buf, sizeof buf);
    if (n != static_cast<int>(kValueBytes)) {
        OPENSSL_cleanse(buf, sizeof buf);
        return false;
    }
    // The value is kept as a text, so it must hold no zero byte.
    const bool ok = std::memchr(buf, 0, kValueBytes) == nullptr;
    if (ok)
        value.assign(reinterpret_cast<const char *>(buf), kValueBytes);
    OPENSSL_cleanse(buf, sizeof buf);
    return ok;
}

bool decodeInner(const std::string &text, std::string &value)
{
    std::string bytes;
    if (!base64Decode(bytes, text) || bytes.size() != kValueBytes)
        return false;
    // Reached only after the length test, so a refused text leaves the target as it was.
    value.swap(bytes);
    return true;
}

bool randomValue(std::string &text)
{
    unsigned char bytes[kValueBytes];
    // Draws the bytes one at a time so that a zero can be redrawn by itself. decodeOuter refuses a
    // value with a zero byte, so without the redraw some generated files could not be loaded.
    for (std::size_t i = 0; i < kValueBytes; ++i) {
        do {
            if (RAND_bytes(&bytes[i], 1) != 1)
                return false;
        } while (bytes[i] == 0);
    }
    const bool ok = base64EncodeBuffer(text, bytes, kValueBytes);
    OPENSSL_cleanse(bytes, sizeof bytes);
    return ok;
}

} // namespace

std::string cipherKeySettingsPath()
{
    // The name is appended without a separator, so programDir() has to end with one.
    return qrm::programDir() + kCipherKeySettingsFile;
}

namespace {

// The name=value lines of a settings file (later lines win); false when the
// file cannot be opened.
bool readSettingValues(const std::string &path, std::map<std::string, std::string> &values,
                       std::string *error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot open " + path;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        // Section headings are skipped like comments, so an entry counts the same whichever
        // section it stands in.
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[')
            continue;
        // Splits at the first equals sign, which keeps Base64 padding in the value: "K=ab==" gives
        // the name "K" and the value "ab==".
        const std::string::size_type eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        values[trimmed(line.substr(0, eq))] = trimmed(line.substr(eq + 1));
    }
    return true;
}

void wipeValues(std::map<std::string, std::string> &values)
{
    // Overwrites the values in place before the map frees their memory. The names are no secret
    // and stay.
    for (auto &kv : values)
        OPENSSL_cleanse(&kv.second[0], kv.second.size());
}

// A value of the earlier build's entries: length characters of visible ASCII
// (no blank, no control character); minLength 0 means exactly maxLength.
bool decodePlain(const std::string &text, std::string &value, std::size_t minLength,
                 std::size_t maxLength)
{
    // With the limits 0 and 16 low becomes 16, so exactly 16 characters pass; with 1 and 255 any
    // length from 1 to 255 does.
    const std::size_t low = minLength == 0 ? maxLength : minLength;
    if (text.size() < low || text.size() > maxLength)
        return false;
    // A byte of 0x80 or more is refused whether char is signed or not: it is then either negative,
    // and so below 0x21, or above 0x7E.
    for (char c : text)
        if (c < 0x21 || c > 0x7E)
            return false;
    value = text;
    return true;
}

} // namespace

bool loadCipherKeySettings(const std::string &path, CipherKeySettings &out, std::string *error)
{
    // Cleared before the file is opened, so a failed load cannot leave the caller with values from
    // an earlier one.
    out.defaultPair.clear();
    out.keyFilePair.clear();
    std::map<std::string, std::string> values;
    if (!readSettingValues(path, values, error))
        return false;

    struct Entry { const char *name; std::string *target; bool outer; };
    const Entry entries[] = {
        {"DefaultKey", &out.defaultPair.key, true},
        {"DefaultIV", &out.defaultPair.iv, true},
        {"KeyFileKey", &out.keyFilePair.key, false},
        {"KeyFileIV", &out.keyFilePair.iv, false},
    };
    bool ok = true;
    // The loop goes on after a bad entry, so a fault in one pair does not cost the caller the
    // other.
    for (const Entry &e : entries) {
        const auto it = values.find(e.name);
        const bool decoded = it != values.end() &&
                             (e.outer ? decodeOuter(it->second, *e.target)
                                      : decodeInner(it->second, *e.target));
        if (!decoded) {
            // ok is still true only at the first failure, which keeps the first problem in error.
            if (ok && error)
                *error = std::string(e.name) + " is missing or not a 24-character Base64 "
                                               "text of 16 non-zero bytes in " + path;
            ok = false;
        }
    }
    wipeValues(values);
    // A pair that usable() refuses is emptied as a whole, so no leftover half is handed out.
    if (!out.defaultPair.usable())
        out.defaultPair.clear();
    if (!out.keyFilePair.usable())
        out.keyFilePair.clear();
    return ok;
}

EarlierSettingsStatus loadEarlierSettings(const std::string &path, EarlierSettings &out,
                                          std::string *error)
{
    out.clear();
    std::map<std::string, std::string> values;
    if (!readSettingValues(path, values, error))
        return EarlierSettingsStatus::Damaged;

    struct Entry { const char *name; std::string *target; std::size_t minLength; std::size_t maxLength; };
    const Entry entries[] = {
        {"EarlierKey", &out.pair.key, 0, kValueBytes},
        {"EarlierIV", &out.pair.iv, 0, kValueBytes},
        {"EarlierSamplePassword", &out.samplePassword, 1, kMaxSamplePassword},
    };
    // Counts the names found, whether or not their values are valid. Zero means Missing; one or
    // two names, or three with a malformed value, mean Damaged.
    int present = 0;
    bool ok = true;
    for (const Entry &e : entries) {
        const auto it = values.find(e.name);
        if (it != values.end())
            ++present;
        if (it == values.end() || !decodePlain(it->second, *e.target, e.minLength, e.maxLength)) {
            if (ok && error)
                *error = std::string(e.name) + (e.minLength == 0
                             ? " is missing or not 16 visible ASCII characters in "
                             : " is missing or not 1 to 255 visible ASCII characters in ") + path;
            ok = false;
        }
    }
    wipeValues(values);
    if (ok)
        return EarlierSettingsStatus::Complete;
    // All or nothing: one bad entry also discards those that were read well.
    out.clear();
    return present == 0 ? EarlierSettingsStatus::Missing : EarlierSettingsStatus::Damaged;
}

void EarlierSettings::clear()
{
    pair.clear();
    // clear() alone would just reset the length and leave the characters in memory, so they are
    // overwritten first.
    OPENSSL_cleanse(&samplePassword[0], samplePassword.size());
    samplePassword.clear();
}

namespace {

// One pair of the installation's settings file; the other is wiped.
CipherKey loadedPair(CipherKey CipherKeySettings::*which)
{
    CipherKeySettings settings;
    // The result can be ignored, since a pair that could not be read is empty and the callers see
    // that in the returned value.
    loadCipherKeySettings(cipherKeySettingsPath(), settings);
    CipherKey pair = settings.*which;
    settings.defaultPair.clear();
    settings.keyFilePair.clear();
    return pair;
}

} // namespace

CipherKey defaultCipherKey()
{
    return loadedPair(&CipherKeySettings::defaultPair);
}

CipherKey keyFileCipherKey()
{
    return loadedPair(&CipherKeySettings::keyFilePair);
}

CipherKey earlierCipherKey()
{
    EarlierSettings settings;
    loadEarlierSettings(cipherKeySettingsPath(), settings);
    CipherKey pair = settings.pair;
    settings.clear();
    return pair;
}

std::string earlierSampleDevicePassword()
{
    EarlierSettings settings;
    loadEarlierSettings(cipherKeySettingsPath(), settings);
    std::string password = settings.samplePassword;
    settings.clear();
    return password;
}

AddDeviceCredentials loadAddDeviceCredentials(const std::string &path)
{
    AddDeviceCredentials out;
    std::map<std::string, std::string> values;
    if (!readSettingValues(path, values, nullptr))
        return out;
    const auto user = values.find("EarlierAddDeviceUser");
    std::string text;
    // decodePlain fills text before the forbidden characters are looked for, so out.user is set
    // after the last test; a refused name leaves the default "admin" in place.
    if (user != values.end() && decodePlain(user->second, text, 1, 32) &&
        text.find_first_of("\"/*:<>?\\|") == std::string::npos)
        out.user = text;
    const auto password = values.find("EarlierAddDevicePassword");
    // Judged independently of the user name. An empty value fails the minimum length of 1, which
    // leaves the default, also empty.
    if (password != values.end() && decodePlain(password->second, text, 1, 16))
        out.password = text;
    OPENSSL_cleanse(&text[0], text.size());
    wipeValues(values);
    return out;
}

AddDeviceCredentials earlierAddDeviceCredentials()
{
    return loadAddDeviceCredentials(cipherKeySettingsPath());
}

namespace {

// A uniformly drawn index below count (count at most 256).
bool randomIndex(std::size_t count, std::size_t &index)
{
    // The largest multiple of count that fits in 256; bytes from there up are redrawn, as a plain
    // remainder would favour the low indexes. For 52 letters 256 % 52 is 48, so the limit is 208
    // and each index comes from exactly four byte values. count must not be zero.
    const unsigned limit = 256u - 256u % static_cast<unsigned>(count);
    unsigned char byte = 0;
    do {
        if (RAND_bytes(&byte, 1) != 1)
            return false;
    } while (byte >= limit);
    index = byte % count;
    return true;
}

// length characters drawn from alphabet.
bool randomText(std::string &text, const char *alphabet, std::size_t length)
{
    const std::size_t count = std::strlen(alphabet);
    for (std::size_t i = 0; i < length; ++i) {
        std::size_t index = 0;
        if (!randomIndex(count, index))
            return false;
        // Appends to what text already holds, so several calls on one string build a mixed text.
        text.push_back(alphabet[index]);
    }
    return true;
}

const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char kLowerLetters[] = "abcdefghijklmnopqrstuvwxyz";
const char kDigits[] = "0123456789";
// Marks that read plainly in the settings file.
const char kPunctuation[] = "!$%&*+-.:?@_~";

// A key of the earlier build's form: 13 letters, a digit and two punctuation
// marks, in random order.
bool randomEarlierKey(std::string &key)
{
    std::string text;
    if (!randomText(text, kLetters, 13) || !randomText(text, kDigits, 1) ||
        !randomText(text, kPunctuation, 2))
        return false;
    // A Fisher-Yates shuffle from the last character down. j may equal i, which leaves a character
    // where it is; drawing below i instead would rule out some orders.
    for (std::size_t i = text.size() - 1; i > 0; --i) {
        std::size_t j = 0;
        if (!randomIndex(i + 1, j))
            return false;
        std::swap(text[i], text[j]);
    }
    key.swap(text);
    return true;
}

} // namespace

std::string newEarlierSettingsText()
{
    std::string key, iv, password;
    // The password is built by two appending calls, three letters and then five digits. If any
    // draw fails, the result is empty instead of a partial set.
    if (!randomEarlierKey(key) || !randomText(iv, kDigits, kValueBytes) ||
        !randomText(password, kLowerLetters, 3) || !randomText(password, kDigits, 5))
        return std::string();
    std::string text = "# The earlier build's key pair and its sample device's password.\n"
                       "EarlierKey=" + key + "\nEarlierIV=" + iv +
                       "\nEarlierSamplePassword=" + password + "\n";
    OPENSSL_cleanse(&key[0], key.size());
    OPENSSL_cleanse(&iv[0], iv.size());
    OPENSSL_cleanse(&password[0], password.size());
    return text;
}

std::string newCipherKeySettingsText()
{
    std::ostringstream text;
    text << "# Key pairs of this installation's string cipher (standard Base64, 16 bytes each).\n"
            "# Generated once; values enciphered under them can only be read back with them.\n";
    // These names must match the table in loadCipherKeySettings. One generator serves both codecs,
    // as it meets the stricter rule of no zero byte for all four values.
    for (const char *name : {"DefaultKey", "DefaultIV", "KeyFileKey", "KeyFileIV"}) {
        std::string value;
        if (!randomValue(value))
            return std::string();
        text << name << '=' << value << '\n';
    }
    const std::string earlier = newEarlierSettingsText();
    if (earlier.empty())
        return std::string();
    text << earlier;
    return text.str();
}
