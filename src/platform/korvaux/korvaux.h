#pragma once
// The network utility library and its SMTP mail client.
//
// A mail is built on one client instance: KVMAIL_Create with the parameter
// block, one KVMAIL_AddRecipient per recipient, KVMAIL_SetMailBody, optional
// attachments, then KVMAIL_SendMail and KVMAIL_Destroy.
//
// Connection security (SMTP_CLIENT_PARAM::security): 0 none, 1 STARTTLS
// (the session must be upgraded to TLS before logging in), 2 SSL (TLS from
// the first byte). With 1 and 2 the server's certificate chain and host name
// are verified against the system's CA store, or against the PEM bundle named
// by the environment variable HARBROOK_MAIL_CA_FILE when it is set.
// HARBROOK_MAIL_TIMEOUT (whole seconds) replaces the total time limit of a
// send; the connection time limit is never longer than it.
//
// Results: KVU_GetLastError gives the calling thread's code of its last
// library call, 0 when that call succeeded. Codes:
//   0     success (after KVMAIL_SendMail: the mail was accepted)
//   7     the server could not be reached (refused, unreachable, unknown name)
//   9     the connection broke, or the server's answer could not be read
//   10    the server did not answer in time
//   17    parameter error: bad handle, empty or over-long text, a text that
//         is not terminated inside its field, CR or LF (or any other control
//         character) in an address, name or subject, security not 0..2,
//         port 0, no recipient, an unreadable attachment
//   5002  an attachment exceeds KVMAIL_MAX_ATTACHMENT_BYTES
//   5101  TLS failure: STARTTLS not offered or refused, handshake failed,
//         certificate not trusted or not issued for the server's name
//   other the SMTP reply code by which the server refused a step (450, 501,
//         530, 535, 550, 552, 553, 554, ...)
//
// Every call is thread-safe. Handles are positive, never reused inside one
// process; calls on a destroyed or unknown handle fail with 17.
// The password is never written to any log or trace.
#include <stddef.h>
#include <stdint.h>

#define KVU_ERR_CONNECT 7
#define KVU_ERR_RECEIVE 9
#define KVU_ERR_TIMEOUT 10
#define KVU_ERR_PARAM 17
#define KVU_ERR_ATTACHMENT_SIZE 5002
#define KVU_ERR_TLS 5101

#define KVMAIL_SECURITY_NONE 0
#define KVMAIL_SECURITY_STARTTLS 1
#define KVMAIL_SECURITY_SSL 2

// Recipient kinds.
#define KVMAIL_RCPT_TO 0
#define KVMAIL_RCPT_CC 1
#define KVMAIL_RCPT_BCC 2

#define KVMAIL_MAX_ATTACHMENT_BYTES (20u * 1024u * 1024u)

#pragma pack(push, 1)
// The mail client's parameter block: 1,428 bytes, zeroed before it is filled.
// Texts are NUL-terminated inside their field (UTF-8).
typedef struct SMTP_CLIENT_PARAM {
    uint32_t security;        // 0 none, 1 STARTTLS, 2 SSL
    uint32_t reserved4;       // the program writes 2; not read
    char server[256];         // mail server: host name or numeric address
    uint16_t port;            // mail server port
    char sender[256];         // sender's address
    char subject[256];        // subject
    char userName[256];       // account user name; empty: no log-in
    char password[130];       // account password
    uint32_t reserved1164;    // the program writes 0; not read
    uint32_t reserved1168;    // the program writes 1; not read
    uint8_t reserved1172[128];
    uint32_t reserved1300[3]; // zero
    uint8_t reserved1312[116];
} SMTP_CLIENT_PARAM;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(SMTP_CLIENT_PARAM) == 1428, "SMTP_CLIENT_PARAM size");
static_assert(offsetof(SMTP_CLIENT_PARAM, reserved4) == 4, "offset 4");
static_assert(offsetof(SMTP_CLIENT_PARAM, server) == 8, "server offset");
static_assert(offsetof(SMTP_CLIENT_PARAM, port) == 264, "port offset");
static_assert(offsetof(SMTP_CLIENT_PARAM, sender) == 266, "sender offset");
static_assert(offsetof(SMTP_CLIENT_PARAM, subject) == 522, "subject offset");
static_assert(offsetof(SMTP_CLIENT_PARAM, userName) == 778, "user name offset");
static_assert(offsetof(SMTP_CLIENT_PARAM, password) == 1034, "password offset");
static_assert(offsetof(SMTP_CLIENT_PARAM, reserved1164) == 1164, "offset 1164");
static_assert(offsetof(SMTP_CLIENT_PARAM, reserved1168) == 1168, "offset 1168");
static_assert(offsetof(SMTP_CLIENT_PARAM, reserved1300) == 1300, "offset 1300");
static_assert(offsetof(SMTP_CLIENT_PARAM, reserved1312) == 1312, "offset 1312");
#endif

// The mail body: a text the caller owns (UTF-8). The client copies it in
// KVMAIL_SetMailBody.
typedef struct MAIL_BODY {
    uint32_t type;            // 0: plain text
    const char *text;
    uint32_t length;          // bytes of text
    uint32_t reserved[16];
} MAIL_BODY;

#ifdef __cplusplus
static_assert(offsetof(MAIL_BODY, text) == 8, "MAIL_BODY text offset");
static_assert(offsetof(MAIL_BODY, length) == 16, "MAIL_BODY length offset");

#include <string>

// One recipient as the program keeps it; handed to KVMAIL_AddRecipient.
struct MAIL_RECIPIENT {
    int32_t kind = KVMAIL_RCPT_TO;
    std::string address;
    std::string name;
};

// One attachment as the program would keep it; handed to KVMAIL_AddAttachment.
struct MAIL_ATTACHMENT {
    int32_t kind = 0;
    std::string path;
    std::string name;
    int32_t flags = 0;
};

extern "C" {
#endif

// Library start and end; reference counted. The mail client also works
// without them. KVU_Init returns non-zero when the library is ready. The last
// KVU_Fini ends the sends under way (they fail) and waits up to 3 seconds for
// them to return; when one has not, the library's global clean-up is left to
// the end of the process, so that no send runs on a cleaned-up library.
int KVU_Init(void);
void KVU_Fini(void);

// The calling thread's result code of its last call (see above).
uint32_t KVU_GetLastError(void);

// Creates a client from the parameter block (copied). Returns the handle, or
// -1 (last error 17 for a bad block).
int32_t KVMAIL_Create(const SMTP_CLIENT_PARAM *param);

// Adds a recipient of the given kind (KVMAIL_RCPT_*); name may be empty or
// null. Returns non-zero when added, 0 on failure (17).
int KVMAIL_AddRecipient(int32_t handle, int32_t kind, const char *address, const char *name);

// Attaches the file at path, shown as name (the file's own name when empty);
// kind and flags are reserved (0). The file is read when the mail is sent.
// Returns non-zero when added, 0 on failure (17).
int KVMAIL_AddAttachment(int32_t handle, int32_t kind, const char *path, const char *name, int32_t flags);

// Copies the body. Returns non-zero when set, 0 on failure (17).
int KVMAIL_SetMailBody(int32_t handle, const MAIL_BODY *body);

// Sends the mail; blocks until the server accepted or refused it or a time
// limit ran out. reserved1 and reserved2 are 0. Returns non-zero when the
// mail was accepted; the code is read with KVU_GetLastError.
int KVMAIL_SendMail(int32_t handle, int32_t reserved1, int32_t reserved2);

// Destroys the client; a send under way on another thread still completes.
// Returns non-zero when the handle was known.
int KVMAIL_Destroy(int32_t handle);

#ifdef __cplusplus
}
#endif
