#pragma once
// Text, path, address and code-page helpers shared by the whole program.
//
// Texts are 8-bit; the local 8-bit code page is UTF-8 on this platform.
// Texts cut to a fixed field width never split a UTF-8 character: use
// copyTextCut for every such copy.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

// The cached program folder: empty until the first getExeDir().
extern std::string g_exeDir;

// ---- Fixed-width text fields ----------------------------------------------

// Length of the longest prefix of src[0..srcLen) that fits into maxBytes
// bytes without ending inside a UTF-8 character.
size_t utf8SafeCutLength(const char *src, size_t srcLen, size_t maxBytes);

// Copies src into the field dst of width bytes: at most width - 1 bytes,
// cut at a UTF-8 character boundary, then zeros up to the end of the field.
// A null src gives an empty field. Returns the number of text bytes copied.
size_t copyTextCut(char *dst, size_t width, const char *src);
size_t copyTextCut(char *dst, size_t width, const char *src, size_t srcLen);
size_t copyTextCut(char *dst, size_t width, const QByteArray &src);
size_t copyTextCut(char *dst, size_t width, const std::string &src);

template <size_t N>
inline size_t copyTextCut(char (&dst)[N], const char *src) { return copyTextCut(dst, N, src); }
template <size_t N>
inline size_t copyTextCut(char (&dst)[N], const QByteArray &src) { return copyTextCut(dst, N, src); }
template <size_t N>
inline size_t copyTextCut(char (&dst)[N], const std::string &src) { return copyTextCut(dst, N, src); }

// Text of a fixed-width field: the bytes up to the first zero, at most width.
std::string fieldText(const char *field, size_t width);
template <size_t N>
inline std::string fieldText(const char (&field)[N]) { return fieldText(field, N); }

// Text of a fixed-width field (names and other stored or device texts) as Qt
// text: decoded as UTF-8 whatever the locale's codec is.
QString fieldQString(const char *field, size_t width);
template <size_t N>
inline QString fieldQString(const char (&field)[N]) { return fieldQString(field, N); }

// ---- Program folder, files and folders -------------------------------------

// The program folder with its trailing separator, computed once (asked of the
// portable runtime's program path) and kept in g_exeDir. Thread-safe.
std::string getExeDir();

// Deletes a file, or a folder with everything in it. A symbolic link is
// deleted itself and never followed. False at the first entry that cannot be
// deleted (what was deleted before stays deleted), for a missing path, and
// for a path (or an entry path built below it) longer than QRM_MAX_PATH,
// which is refused rather than cut.
bool removeDirRecursive(const char *path);

// Creates every folder named by the text before each "/" or "\" of the path
// ("a/b/c.jpg" creates a and a/b). Failures are ignored (an existing folder is
// normal); nothing for a null path or one longer than QRM_MAX_PATH.
void makeDirs(const char *path);

// ---- Addresses ---------------------------------------------------------------

// Every address the host name resolves to, in the resolver's order: IPv4 as
// "%d.%d.%d.%d", IPv6 as eight groups of four lowercase hex digits. Empty for
// an empty name or a failed lookup.
std::vector<std::string> resolveHost(const std::string &host);

// Dotted IPv4 text to a number (first byte highest). An empty text gives 0
// and true; a text with characters other than digits, "." and blanks, without
// exactly three dots, or with a number above 255 gives 0 and false.
bool parseIPv4(const char *text, uint32_t *out);

// True for hours:minutes:seconds with one or two decimal digits per group,
// hours 0..23, minutes and seconds 0..59.
bool isTimeText(const char *text);

// ---- Numbers, GUIDs and hex --------------------------------------------------

// A new random GUID as 32 uppercase hexadecimal digits.
std::string newGuidText();

// Two uppercase hexadecimal digits per byte, no separators.
std::string toHexUpper(const unsigned char *bytes, size_t count);

// Reads text two characters at a time as hexadecimal numbers into one byte
// each (an odd last character alone; a pair that is not hexadecimal gives 0).
// Writes at most outSize bytes; returns the number written.
size_t hexToBytes(const char *text, unsigned char *out, size_t outSize);

// Sizes the program shows: whole units of MB (1,048,576 bytes) or GB
// (1,073,741,824 bytes), rounded to the nearest unit (halves up); nothing or
// less than nothing is 0.
constexpr int64_t kBytesPerMB = 1048576;
constexpr int64_t kBytesPerGB = 1073741824;
int64_t wholeUnits(int64_t bytes, int64_t unit);

std::string numberText(uint16_t value);
std::string numberText(int value);

// ---- Formatting --------------------------------------------------------------

// printf into buf of the given size. Returns the length written, or -1 when
// the arguments are bad or the text does not fit (buf then holds "").
int formatText(char *buf, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// printf of at most count characters into a 64-byte buffer; the length, or -1
// when the text is longer than count (or 63) characters (buf then holds "").
int formatText64(char (&buf)[64], size_t count, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// Writes a format text that takes no arguments: "%%" writes one "%"; any
// other "%" throws std::runtime_error("invalid format string: missing arguments").
void checkFormatText(std::ostream &out, const char *format);

// ---- Plain text helpers ------------------------------------------------------

std::string toLowerCopy(const std::string &text);
std::string toUpperCopy(const std::string &text);

// Clears out, then splits text at each of the delimiter characters; empty
// pieces are dropped.
void splitText(std::vector<std::string> &out, const std::string &text, const std::string &delimiters);

// Copy without \ / : * ? " < > |
std::string stripFileNameChars(const std::string &text);

// Replaces every occurrence of pattern, left to right, going on behind each
// replacement. An empty pattern changes nothing. The third form uses only the
// first n bytes of text.
std::string replaceAll(const char *text, const char *pattern, const char *replacement);
std::string replaceAll(const std::string &text, const std::string &pattern, const std::string &replacement);
std::string replaceAll(const char *text, size_t n, const char *pattern, const char *replacement);

// Name of a recorder model by its device type code; "Unknown" for other codes.
std::string deviceModelName(int typeCode);

// ---- Code pages ----------------------------------------------------------------

// Code pages: 0 the local 8-bit code page (UTF-8), 65001 UTF-8, 936 GBK,
// 874 Thai. Inputs end at their first zero; an empty input, an unknown code
// page or a failed conversion gives an empty output. Characters a code page
// cannot hold become its replacement character.
enum : int { CODE_PAGE_LOCAL = 0, CODE_PAGE_THAI = 874, CODE_PAGE_GBK = 936, CODE_PAGE_UTF8 = 65001 };

// Local 8-bit text to a Qt text; the flag changes nothing.
QString localTextToQString(const char *text, bool flag = false);

std::wstring toWideText(const std::string &text, int codePage);
std::string toNarrowText(const std::wstring &text, int codePage);
std::wstring localToWide(const std::string &text);
std::string wideToLocal(const std::wstring &text);
std::wstring utf8ToWide(const std::string &text);
std::string wideToUtf8(const std::wstring &text);
std::string cp936ToUtf8(const std::string &text);
std::string utf8ToCp936(const std::string &text);
std::string utf8ToCp874(const std::string &text);
