#pragma once
// MIME message building for the mail client (internal to the library).
#include <ctime>
#include <string>
#include <vector>

namespace korvaux {

struct MimeAddress
{
    std::string address;
    std::string name;   // display name, UTF-8; empty or equal to the address: none
};

struct MimeAttachment
{
    std::string name;   // file name shown to the reader, UTF-8
    std::string data;
};

struct MimeMail
{
    std::string sender;
    std::vector<MimeAddress> to;
    std::vector<MimeAddress> cc;
    std::string subject;   // UTF-8
    std::string body;      // UTF-8 text
    std::vector<MimeAttachment> attachments;
};

struct MailTime
{
    std::time_t seconds;
    long utcOffsetSec;   // local time's offset east of UTC
    struct std::tm local;
};

MailTime currentTime();

// Standard Base64; lineLength > 0 breaks the output into CRLF-ended lines.
std::string base64(const std::string &data, size_t lineLength = 0);

// A header value for free text: unchanged when it is plain printable ASCII,
// otherwise RFC 2047 "B" encoded words of UTF-8, folded between words.
std::string encodeHeaderText(const std::string &text);

// "Day, DD Mon YYYY HH:MM:SS +hhmm", independent of the locale.
std::string formatDate(const MailTime &time);

// The whole message with CRLF line ends: headers (Date, From, To, Cc,
// Subject, Message-ID, MIME-Version), a base64 UTF-8 text part, and the
// attachments as base64 parts of a multipart/mixed message when there are any.
std::string buildMessage(const MimeMail &mail, const MailTime &time);

} // namespace korvaux
