/*
 * Turns a MimeMail and a time into the complete text of one mail. buildMessage writes the headers
 * and then either a single text part or a multipart body, and gets its pieces from the date,
 * header, address and Base64 helpers. Sender and addresses are copied into the headers unchanged,
 * so they must be free of CR and LF beforehand. MimeMail has no Bcc list, so blind recipients have
 * to be handled outside the message text. No state is kept between calls.
 */
#include "korvaux_mime.h"

#include <cctype>
#include <cstdio>
#include <random>

namespace korvaux {

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Bytes of UTF-8 text in one encoded word: 45 bytes give 60 Base64
// characters, 72 with the "=?UTF-8?B?...?=" frame, inside the limit of 75.
const size_t kWordBytes = 45;

// Text holding "=?" does not count as plain, because a mail reader could take it for the start of
// an encoded word. Empty text is plain.
bool isPlainAscii(const std::string &text)
{
    for (unsigned char c : text) {
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return text.find("=?") == std::string::npos;
}

// Length of the UTF-8 sequence that starts with lead (1 for stray bytes).
size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xf0 && lead < 0xf8)
        return 4;
    // Bytes from 0xf8 up also get here and count as 1; continuation bytes (0x80 to 0xbf) fall
    // through to the last return.
    if (lead >= 0xe0)
        return lead < 0xf0 ? 3 : 1;
    if (lead >= 0xc0)
        return 2;
    return 1;
}

// Gives two digits per byte, so 16 bytes make 32 characters.
std::string randomHex(size_t bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::random_device rd;
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        const unsigned v = rd() & 0xffu;
        out.push_back(digits[v >> 4]);
        out.push_back(digits[v & 0xf]);
    }
    return out;
}

// Takes what follows the last '@'. A missing or empty domain, or one with characters other than
// letters, digits, dots and hyphens, gives "localhost", so the Message-ID stays well formed.
std::string messageIdDomain(const std::string &sender)
{
    const std::string::size_type at = sender.rfind('@');
    if (at == std::string::npos || at + 1 >= sender.size())
        return "localhost";
    const std::string domain = sender.substr(at + 1);
    for (unsigned char c : domain) {
        if (!std::isalnum(c) && c != '.' && c != '-')
            return "localhost";
    }
    return domain;
}

std::string formatAddress(const MimeAddress &a)
{
    if (a.name.empty() || a.name == a.address)
        return a.address;
    if (isPlainAscii(a.name)) {
        std::string quoted = "\"";
        for (char c : a.name) {
            // Inside a quoted string these two need a backslash, or the name would end early.
            if (c == '"' || c == '\\')
                quoted.push_back('\\');
            quoted.push_back(c);
        }
        return quoted + "\" <" + a.address + ">";
    }
    return encodeHeaderText(a.name) + " <" + a.address + ">";
}

std::string addressList(const std::vector<MimeAddress> &list)
{
    std::string out;
    for (const MimeAddress &a : list) {
        // The space after CRLF marks a continuation line; without it the next address would be
        // read as a new header.
        if (!out.empty())
            out += ",\r\n ";
        out += formatAddress(a);
    }
    return out;
}

// Content-Disposition / Content-Type parameter for a file name.
std::string fileNameParam(const char *key, const std::string &name)
{
    bool plain = true;
    for (unsigned char c : name) {
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\')
            plain = false;
    }
    if (plain)
        return std::string(key) + "=\"" + name + "\"";
    // Other names are percent-encoded byte by byte: the UTF-8 bytes C3 A9 become %C3%A9.
    static const char digits[] = "0123456789ABCDEF";
    std::string out = std::string(key) + "*=UTF-8''";
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0xf]);
        }
    }
    return out;
}

} // namespace

MailTime currentTime()
{
    MailTime t;
    t.seconds = std::time(nullptr);
    localtime_r(&t.seconds, &t.local);
    t.utcOffsetSec = t.local.tm_gmtoff;
    return t;
}

std::string base64(const std::string &data, size_t lineLength)
{
    std::string out;
    // With 76-character lines, 57 bytes need 78 characters and 82 are reserved.
    out.reserve((data.size() + 2) / 3 * 4 + data.size() / 24 + 4);
    size_t column = 0;
    const auto put = [&](char c) {
        out.push_back(c);
        if (lineLength && ++column == lineLength) {
            out += "\r\n";
            column = 0;
        }
    };
    size_t i = 0;
    const size_t n = data.size();
    // Written as i + 2 < n because n - 2 would wrap around for inputs shorter than two bytes.
    for (; i + 2 < n; i += 3) {
        const unsigned v = (static_cast<unsigned char>(data[i]) << 16)
                           | (static_cast<unsigned char>(data[i + 1]) << 8)
                           | static_cast<unsigned char>(data[i + 2]);
        put(kBase64[(v >> 18) & 63]);
        put(kBase64[(v >> 12) & 63]);
        put(kBase64[(v >> 6) & 63]);
        put(kBase64[v & 63]);
    }
    // One byte left gives two characters and "==", two give three and "=": "M" becomes "TQ==".
    if (i < n) {
        unsigned v = static_cast<unsigned char>(data[i]) << 16;
        if (i + 1 < n)
            v |= static_cast<unsigned char>(data[i + 1]) << 8;
        put(kBase64[(v >> 18) & 63]);
        put(kBase64[(v >> 12) & 63]);
        put(i + 1 < n ? kBase64[(v >> 6) & 63] : '=');
        put('=');
    }
    // A full line already got its CRLF in put, so only a partial last line is ended here.
    if (lineLength && column != 0)
        out += "\r\n";
    return out;
}

std::string encodeHeaderText(const std::string &text)
{
    if (isPlainAscii(text))
        return text;
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size()) {
            const size_t len = sequenceLength(static_cast<unsigned char>(text[end]));
            // A sequence that would cross the limit moves to the next word, so no character is
            // split: after 44 ASCII bytes, a two-byte character starts a new word.
            if (end + len - pos > kWordBytes)
                break;
            end += len;
        }
        // A sequence cut off at the end of the text can push end past it.
        if (end > text.size())
            end = text.size();
        // Readers drop the white space between adjacent encoded words, so the fold adds no space
        // to the text.
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + base64(text.substr(pos, end - pos)) + "?=";
        pos = end;
    }
    return out;
}

std::string formatDate(const MailTime &time)
{
    static const char *days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::tm &t = time.local;
    const long offsetMin = time.utcOffsetSec / 60;
    // The sign is printed separately, since / and % on a negative offset would give negative
    // parts: -12600 seconds is -210 minutes, printed as -0330.
    const long absMin = offsetMin < 0 ? -offsetMin : offsetMin;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  days[(t.tm_wday % 7 + 7) % 7], t.tm_mday, months[(t.tm_mon % 12 + 12) % 12],
                  t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec,
                  offsetMin < 0 ? '-' : '+', absMin / 60, absMin % 60);
    return buf;
}

std::string buildMessage(const MimeMail &mail, const MailTime &time)
{
    std::string m;
    m += "Date: " + formatDate(time) + "\r\n";
    m += "From: " + mail.sender + "\r\n";
    if (!mail.to.empty())
        m += "To: " + addressList(mail.to) + "\r\n";
    if (!mail.cc.empty())
        m += "Cc: " + addressList(mail.cc) + "\r\n";
    m += "Subject: " + encodeHeaderText(mail.subject) + "\r\n";
    m += "Message-ID: <" + randomHex(16) + "@" + messageIdDomain(mail.sender) + ">\r\n";
    m += "MIME-Version: 1.0\r\n";

    const std::string textHeaders = "Content-Type: text/plain; charset=UTF-8\r\n"
                                    "Content-Transfer-Encoding: base64\r\n";
    if (mail.attachments.empty()) {
        m += textHeaders + "\r\n" + base64(mail.body, 76);
        return m;
    }

    // Base64 output has no '_', so this boundary cannot occur inside a part's data.
    const std::string boundary = "=_part_" + randomHex(12);
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    // A boundary must start its own line. It does here because base64 with a line length ends in
    // CRLF, and an empty body leaves the blank line before it.
    m += "--" + boundary + "\r\n" + textHeaders + "\r\n" + base64(mail.body, 76);
    for (const MimeAttachment &a : mail.attachments) {
        m += "--" + boundary + "\r\n";
        m += "Content-Type: application/octet-stream; " + fileNameParam("name", a.name) + "\r\n";
        m += "Content-Disposition: attachment; " + fileNameParam("filename", a.name) + "\r\n";
        m += "Content-Transfer-Encoding: base64\r\n\r\n";
        m += base64(a.data, 76);
    }
    m += "--" + boundary + "--\r\n";
    return m;
}

} // namespace korvaux
