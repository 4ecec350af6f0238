/*
 * Holds shared helpers for fixed-width text fields, paths, addresses, numbers, formatting and
 * character sets. The functions keep no state between calls except getExeDir, which caches its
 * answer in g_exeDir behind a mutex and a ready flag. Failure mostly comes back as an empty text,
 * false, 0 or -1; checkFormatText throws instead. Conversions between character sets pass through
 * wide text, with codecForPage choosing the codec, and end at the first zero character.
 */
#include "utils/utils.h"

#include "qrm.h"

#include <QTextCodec>
#include <QUuid>

#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <netinet/in.h>
#include <stdexcept>

std::string g_exeDir;

namespace {

QRM_Mutex g_exeDirMutex;
std::atomic<bool> g_exeDirReady{false};

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Gives limit when no zero byte is in range, so a field filled to its last byte is not read past
// its end.
size_t boundedLength(const char *text, size_t limit)
{
    const void *zero = std::memchr(text, 0, limit);
    return zero ? static_cast<size_t>(static_cast<const char *>(zero) - text) : limit;
}

} // namespace

// ---- Fixed-width text fields ----------------------------------------------

size_t utf8SafeCutLength(const char *src, size_t srcLen, size_t maxBytes)
{
    // Text that fits is kept whole. Past this test srcLen is larger than maxBytes, so
    // src[maxBytes] below is inside the text.
    if (!src || srcLen <= maxBytes)
        return src ? srcLen : 0;
    size_t n = maxBytes;
    // src[n] is the first byte left out: while it continues a character that
    // began inside the prefix, drop that character's bytes too (at most the
    // three bytes a UTF-8 character can have before its last one).
    for (int steps = 0; n > 0 && steps < 3; ++steps) {
        // Continuation bytes have the top bits 10. For the bytes 61 C3 A9 and a limit of 2, src[2]
        // is A9, n drops to 1, src[1] is C3 and the loop ends: only 61 is kept.
        if ((static_cast<unsigned char>(src[n]) & 0xC0) != 0x80)
            break;
        --n;
    }
    if (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80)
        return maxBytes; // not UTF-8 (for example Latin-1): a plain byte cut
    return n;
}

// Copies what fits and returns the bytes copied, without the terminator. An embedded zero ends the
// text, a null src gives an all-zero field, and a width of 8 stores at most 7 bytes of text. The
// rest of the field is cleared, so no old bytes stay in it.
size_t copyTextCut(char *dst, size_t width, const char *src, size_t srcLen)
{
    if (!dst || width == 0)
        return 0;
    size_t n = 0;
    if (src) {
        srcLen = boundedLength(src, srcLen);
        n = utf8SafeCutLength(src, srcLen, width - 1);
        std::memmove(dst, src, n);
    }
    std::memset(dst + n, 0, width - n);
    return n;
}

size_t copyTextCut(char *dst, size_t width, const char *src)
{
    return copyTextCut(dst, width, src, src ? std::strlen(src) : 0);
}

size_t copyTextCut(char *dst, size_t width, const QByteArray &src)
{
    return copyTextCut(dst, width, src.constData(), static_cast<size_t>(src.size()));
}

size_t copyTextCut(char *dst, size_t width, const std::string &src)
{
    return copyTextCut(dst, width, src.data(), src.size());
}

std::string fieldText(const char *field, size_t width)
{
    if (!field)
        return std::string();
    return std::string(field, boundedLength(field, width));
}

QString fieldQString(const char *field, size_t width)
{
    if (!field)
        return QString();
    return QString::fromUtf8(field, static_cast<int>(strnlen(field, width)));
}

// ---- Program folder, files and folders -------------------------------------

std::string getExeDir()
{
    // Fast path after the first success: the acquire load pairs with the release store below, so a
    // true flag guarantees that the finished g_exeDir is visible.
    if (g_exeDirReady.load(std::memory_order_acquire))
        return g_exeDir;
    QRM_Guard guard(g_exeDirMutex);
    // Another thread may have filled the cache while this one waited for the mutex.
    if (g_exeDirReady.load(std::memory_order_relaxed))
        return g_exeDir;
    std::vector<char> buf(4096);
    // A non-zero result is taken as a buffer that is too small: the size doubles from 4096, and a
    // failure at 1048576 bytes gives up with an empty text.
    while (QRM_GetCurExePath(buf.data(), static_cast<unsigned int>(buf.size())) != 0) {
        if (buf.size() >= (1u << 20))
            return std::string();
        buf.resize(buf.size() * 2);
    }
    const std::string path(buf.data());
    std::string::size_type cut = std::string::npos;
    for (std::string::size_type i = 0; i < path.size(); ++i) {
        if (isSeparator(path[i]))
            cut = i;
    }
    if (cut == std::string::npos)
        return std::string(); // asked again on the next call
    // The separator stays, so a file name can be appended directly: "/opt/app/tool" gives
    // "/opt/app/". The text must be complete before the flag is set.
    g_exeDir = path.substr(0, cut + 1);
    g_exeDirReady.store(true, std::memory_order_release);
    return g_exeDir;
}

// Works depth first: contents go before the folder that holds them. The first failure ends the
// whole run with false, and what was deleted up to then stays deleted. One directory handle is
// open per nesting level.
bool removeDirRecursive(const char *path)
{
    if (!path || !*path || std::strlen(path) > QRM_MAX_PATH)
        return false;
    QRM_DIR dir = QRM_OpenDir(path);
    if (!dir)
        return QRM_DeleteFile(path) == 0; // a file, a symbolic link, or nothing
    QRM_FIND_DATA entry;
    while (QRM_FindFileInDir(dir, &entry) == 0) {
        // Following these two entries would recurse into the folder itself or climb to its parent.
        if (std::strcmp(entry.name, ".") == 0 || std::strcmp(entry.name, "..") == 0)
            continue;
        const std::string child = std::string(path) + "/" + entry.name;
        if (child.size() > QRM_MAX_PATH || !removeDirRecursive(child.c_str())) {
            QRM_CloseDir(dir);
            return false;
        }
    }
    QRM_CloseDir(dir);
    return QRM_RemoveDir(path) == 0;
}

// Creates the part in front of each separator, so a last component without a trailing separator is
// left out: "/a/b/c" makes "/a" and "/a/b", while "/a/b/c/" makes c too.
void makeDirs(const char *path)
{
    if (!path)
        return;
    const std::string text(path);
    if (text.size() > QRM_MAX_PATH)
        return;
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        if (isSeparator(text[i]) && i > 0)
            QRM_MakeDir(text.substr(0, i).c_str());
    }
}

// ---- Addresses ---------------------------------------------------------------

std::vector<std::string> resolveHost(const std::string &host)
{
    // Results keep the order of the lookup, repeats included; an empty host or a failed lookup
    // gives an empty vector.
    std::vector<std::string> out;
    if (host.empty())
        return out;
    struct addrinfo *list = nullptr;
    if (QRM_GetAddressInfo(host.c_str(), nullptr, nullptr, &list) != 0)
        return out;
    char text[64];
    for (const struct addrinfo *ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addr) {
            const auto *sa = reinterpret_cast<const struct sockaddr_in *>(ai->ai_addr);
            const auto *b = reinterpret_cast<const unsigned char *>(&sa->sin_addr);
            formatText(text, sizeof(text), "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
            out.emplace_back(text);
        } else if (ai->ai_family == AF_INET6 && ai->ai_addr) {
            const auto *sa = reinterpret_cast<const struct sockaddr_in6 *>(ai->ai_addr);
            const auto *b = reinterpret_cast<const unsigned char *>(&sa->sin6_addr);
            // All eight groups are written with leading zeros and no "::", so the loopback address
            // becomes seven groups of 0000 and then 0001. That is 39 characters, within the 64 of
            // text.
            formatText(text, sizeof(text),
                       "%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x",
                       b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11],
                       b[12], b[13], b[14], b[15]);
            out.emplace_back(text);
        }
    }
    QRM_FreeAddressInfo(list);
    return out;
}

bool parseIPv4(const char *text, uint32_t *out)
{
    uint32_t dummy = 0;
    if (!out)
        out = &dummy;
    *out = 0;
    if (!text || !*text)
        return true;
    int dots = 0;
    for (const char *p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '.')
            ++dots;
        else if (!std::isdigit(c) && c != ' ' && c != '\t')
            return false;
    }
    if (dots != 3)
        return false;
    // Read as "%d.%d.%d.%d": a number may follow blanks; the dots must follow
    // the numbers directly; the numbers not read stay 0.
    long parts[4] = {0, 0, 0, 0};
    // "10..0.1" has three dots and gets this far; reading stops at the second dot, and the result
    // is 10.0.0.0.
    const char *p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*p != '.')
                break;
            ++p;
        }
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            break;
        long v = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            // Once the value has passed 255, further digits are skipped, so a long run of digits
            // cannot overflow v and is still refused below.
            if (v <= 255)
                v = v * 10 + (*p - '0');
            ++p;
        }
        parts[i] = v;
    }
    for (long v : parts) {
        if (v > 255)
            return false;
    }
    *out = static_cast<uint32_t>(parts[0]) << 24 | static_cast<uint32_t>(parts[1]) << 16 |
           static_cast<uint32_t>(parts[2]) << 8 | static_cast<uint32_t>(parts[3]);
    return true;
}

// Takes one or two digits per group and no blanks: "7:05:9" passes, "24:00:00" exceeds its limit
// and "12:30" fails for want of a second colon.
bool isTimeText(const char *text)
{
    if (!text || !*text)
        return false;
    const int limits[3] = {23, 59, 59};
    const char *p = text;
    for (int group = 0; group < 3; ++group) {
        int digits = 0;
        int value = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            if (++digits > 2)
                return false;
            value = value * 10 + (*p - '0');
            ++p;
        }
        if (digits == 0 || value > limits[group])
            return false;
        if (group < 2) {
            if (*p != ':')
                return false;
            ++p;
        }
    }
    return *p == '\0';
}

// ---- Numbers, GUIDs and hex --------------------------------------------------

std::string newGuidText()
{
    const QUuid id = QUuid::createUuid();
    char buf[64];
    // The fields make 8 + 4 + 4 + 8 * 2 = 32 digits, exactly the count allowed, without braces or
    // hyphens.
    formatText64(buf, 32, "%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", id.data1,
                 static_cast<unsigned>(id.data2), static_cast<unsigned>(id.data3),
                 static_cast<unsigned>(id.data4[0]), static_cast<unsigned>(id.data4[1]),
                 static_cast<unsigned>(id.data4[2]), static_cast<unsigned>(id.data4[3]),
                 static_cast<unsigned>(id.data4[4]), static_cast<unsigned>(id.data4[5]),
                 static_cast<unsigned>(id.data4[6]), static_cast<unsigned>(id.data4[7]));
    return std::string(buf);
}

std::string toHexUpper(const unsigned char *bytes, size_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    if (!bytes)
        return out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

// Reads two digits per byte and does not fail on a bad one: "1F3" gives 1F 03, "7G" gives 07, and
// "G7" gives 00 because the low digit counts only after a valid high one. Returns the bytes
// written, at most outSize.
size_t hexToBytes(const char *text, unsigned char *out, size_t outSize)
{
    if (!text || !out)
        return 0;
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    size_t written = 0;
    const size_t len = std::strlen(text);
    for (size_t i = 0; i < len && written < outSize; i += 2) {
        int value = 0;
        const int hi = hexValue(text[i]);
        if (hi >= 0) {
            value = hi;
            if (i + 1 < len) {
                const int lo = hexValue(text[i + 1]);
                if (lo >= 0)
                    value = value * 16 + lo;
            }
        }
        out[written++] = static_cast<unsigned char>(value);
    }
    return written;
}

int64_t wholeUnits(int64_t bytes, int64_t unit)
{
    if (bytes <= 0 || unit <= 0)
        return 0;
    // Rounds to the nearest unit, halves up: with a unit of 1024, 1535 gives 1 and 1536 gives 2.
    // Testing the remainder avoids adding half a unit to bytes, which could overflow near the top
    // of the range.
    return bytes / unit + (bytes % unit >= unit - unit / 2 ? 1 : 0);
}

std::string numberText(uint16_t value)
{
    return std::to_string(static_cast<unsigned>(value));
}

std::string numberText(int value)
{
    return std::to_string(value);
}

// ---- Formatting --------------------------------------------------------------

int formatText(char *buf, size_t size, const char *format, ...)
{
    if (!buf || size == 0 || !format)
        return -1;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, size, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, so n >= size means it was cut. A cut text
    // is dropped: with a size of 4, "abc" returns 3, while "abcd" leaves buf empty and returns -1.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        buf[0] = '\0';
        return -1;
    }
    return n;
}

int formatText64(char (&buf)[64], size_t count, const char *format, ...)
{
    if (!format)
        return -1;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof(buf), format, args);
    va_end(args);
    // count is the greatest number of characters without the terminator, capped at 63 to leave
    // room for it.
    const size_t limit = count < sizeof(buf) - 1 ? count : sizeof(buf) - 1;
    if (n < 0 || static_cast<size_t>(n) > limit) {
        buf[0] = '\0';
        return -1;
    }
    return n;
}

// Writes a format that takes no arguments: "50%% done" comes out as "50% done", and a single %
// throws, also at the very end. The text before it has been written by then.
void checkFormatText(std::ostream &out, const char *format)
{
    if (!format)
        return;
    for (const char *p = format; *p; ++p) {
        if (*p == '%') {
            if (p[1] != '%')
                throw std::runtime_error("invalid format string: missing arguments");
            ++p;
        }
        out << *p;
    }
}

// ---- Plain text helpers ------------------------------------------------------

std::string toLowerCopy(const std::string &text)
{
    std::string out(text);
    // The cast matters where char is signed: std::tolower is undefined for negative values other
    // than EOF.
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string toUpperCopy(const std::string &text)
{
    std::string out(text);
    for (char &c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Each character of delimiters separates, and empty pieces are dropped: "a,,b;" split at ",;"
// gives "a" and "b". text must not be an element of out, which is cleared first.
void splitText(std::vector<std::string> &out, const std::string &text, const std::string &delimiters)
{
    out.clear();
    std::string piece;
    for (char c : text) {
        if (delimiters.find(c) != std::string::npos) {
            if (!piece.empty())
                out.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    if (!piece.empty())
        out.push_back(piece);
}

std::string stripFileNameChars(const std::string &text)
{
    static const char forbidden[] = "\\/:*?\"<>|";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // strchr also finds the terminator of forbidden, so a zero byte is tested first and kept.
        if (c == '\0' || !std::strchr(forbidden, c))
            out.push_back(c);
    }
    return out;
}

std::string replaceAll(const std::string &text, const std::string &pattern, const std::string &replacement)
{
    // An empty pattern matches at from without moving it on, so the loop below would not end.
    if (pattern.empty())
        return text;
    std::string out;
    std::string::size_type from = 0;
    for (;;) {
        const std::string::size_type at = text.find(pattern, from);
        if (at == std::string::npos)
            break;
        out.append(text, from, at - from);
        out.append(replacement);
        // The search resumes behind the match in the source, so inserted text is not searched
        // again: replacing "a" by "aa" in "aba" gives "aabaa".
        from = at + pattern.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

std::string replaceAll(const char *text, const char *pattern, const char *replacement)
{
    return replaceAll(std::string(text ? text : ""), std::string(pattern ? pattern : ""),
                      std::string(replacement ? replacement : ""));
}

std::string replaceAll(const char *text, size_t n, const char *pattern, const char *replacement)
{
    return replaceAll(text ? std::string(text, boundedLength(text, n)) : std::string(),
                      std::string(pattern ? pattern : ""), std::string(replacement ? replacement : ""));
}

std::string deviceModelName(int typeCode)
{
    // Type codes 1..91 are the recorder models the device SDK reports.
    if (typeCode < 1 || typeCode > 91)
        return "Unknown";
    char name[32];
    formatText(name, sizeof(name), "QH-R%03d", typeCode);
    return name;
}

// ---- Code pages ----------------------------------------------------------------

namespace {

// Null means an unknown page or a codec this Qt lacks, and the callers turn that into empty text.
// Qt owns the codecs, so they must not be deleted.
QTextCodec *codecForPage(int codePage)
{
    switch (codePage) {
    case CODE_PAGE_LOCAL:
    case CODE_PAGE_UTF8:
        return QTextCodec::codecForName("UTF-8");
    case CODE_PAGE_GBK:
        return QTextCodec::codecForName("GBK");
    case CODE_PAGE_THAI:
        for (const char *name : {"windows-874", "CP874", "TIS-620"}) {
            if (QTextCodec *c = QTextCodec::codecForName(name))
                return c;
        }
        return nullptr;
    default:
        return nullptr;
    }
}

QString wideToQString(const std::wstring &text)
{
    return QString::fromWCharArray(text.c_str(), static_cast<int>(std::wcslen(text.c_str())));
}

} // namespace

QString localTextToQString(const char *text, bool)
{
    if (!text)
        return QString();
    return QString::fromUtf8(text);
}

std::wstring toWideText(const std::string &text, int codePage)
{
    const size_t len = std::strlen(text.c_str());
    QTextCodec *codec = codecForPage(codePage);
    if (len == 0 || !codec)
        return std::wstring();
    return codec->toUnicode(text.c_str(), static_cast<int>(len)).toStdWString();
}

// Characters that the target page lacks are replaced by the codec, so a round trip can lose them.
std::string toNarrowText(const std::wstring &text, int codePage)
{
    QTextCodec *codec = codecForPage(codePage);
    const QString wide = wideToQString(text);
    if (wide.isEmpty() || !codec)
        return std::string();
    return codec->fromUnicode(wide).toStdString();
}

std::wstring localToWide(const std::string &text) { return toWideText(text, CODE_PAGE_LOCAL); }
std::string wideToLocal(const std::wstring &text) { return toNarrowText(text, CODE_PAGE_LOCAL); }
std::wstring utf8ToWide(const std::string &text) { return toWideText(text, CODE_PAGE_UTF8); }
std::string wideToUtf8(const std::wstring &text) { return toNarrowText(text, CODE_PAGE_UTF8); }

// When the GBK codec is not available the result is empty, not the unchanged input.
std::string cp936ToUtf8(const std::string &text)
{
    return toNarrowText(toWideText(text, CODE_PAGE_GBK), CODE_PAGE_UTF8);
}

std::string utf8ToCp936(const std::string &text)
{
    return toNarrowText(toWideText(text, CODE_PAGE_UTF8), CODE_PAGE_GBK);
}

std::string utf8ToCp874(const std::string &text)
{
    return toNarrowText(toWideText(text, CODE_PAGE_UTF8), CODE_PAGE_THAI);
}
