#include "CipherKeySettings.h"

#include "qrm_path.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

const char *const kCipherKeySettingsFile = "CipherKeys.ini";

namespace {

constexpr std::size_t kValueBytes = 16;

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
    value.swap(bytes);
    return true;
}

bool randomValue(std::string &text)
{
    unsigned char bytes[kValueBytes];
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
    return qrm::programDir() + kCipherKeySettingsFile;
}

bool loadCipherKeySettings(const std::string &path, CipherKeySettings &out, std::string *error)
{
    out.defaultPair.clear();
    out.keyFilePair.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot open " + path;
        return false;
    }
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[')
            continue;
        const std::string::size_type eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        values[trimmed(line.substr(0, eq))] = trimmed(line.substr(eq + 1));
    }

    struct Entry { const char *name; std::string *target; bool outer; };
    const Entry entries[] = {
        {"DefaultKey", &out.defaultPair.key, true},
        {"DefaultIV", &out.defaultPair.iv, true},
        {"KeyFileKey", &out.keyFilePair.key, false},
        {"KeyFileIV", &out.keyFilePair.iv, false},
    };
    bool ok = true;
    for (const Entry &e : entries) {
        const auto it = values.find(e.name);
        const bool decoded = it != values.end() &&
                             (e.outer ? decodeOuter(it->second, *e.target)
                                      : decodeInner(it->second, *e.target));
        if (!decoded) {
            if (ok && error)
                *error = std::string(e.name) + " is missing or not a 24-character Base64 "
                                               "text of 16 non-zero bytes in " + path;
            ok = false;
        }
    }
    for (auto &kv : values)
        OPENSSL_cleanse(&kv.second[0], kv.second.size());
    if (!out.defaultPair.usable())
        out.defaultPair.clear();
    if (!out.keyFilePair.usable())
        out.keyFilePair.clear();
    return ok;
}

namespace {

// One pair of the installation's settings file; the other is wiped.
CipherKey loadedPair(CipherKey CipherKeySettings::*which)
{
    CipherKeySettings settings;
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

std::string newCipherKeySettingsText()
{
    std::ostringstream text;
    text << "# Key pairs of this installation's string cipher (standard Base64, 16 bytes each).\n"
            "# Generated once; values enciphered under them can only be read back with them.\n";
    for (const char *name : {"DefaultKey", "DefaultIV", "KeyFileKey", "KeyFileIV"}) {
        std::string value;
        if (!randomValue(value))
            return std::string();
        text << name << '=' << value << '\n';
    }
    return text.str();
}
