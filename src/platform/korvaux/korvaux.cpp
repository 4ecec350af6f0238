/*
 * Sends mail over SMTP with libcurl behind a C interface that works on integer handles. KVU_Init
 * comes first; KVMAIL_Create then checks and copies the server settings into a Client kept in a
 * shared table, and further calls add recipients, attachments and a body to it. KVMAIL_SendMail
 * builds the MIME message from that client and runs one blocking transfer, whose outcome becomes
 * the calling thread's result code. Each client has its own mutex, so sends on different clients
 * can run side by side. The sends also register themselves and their sockets in a second shared
 * record, through which the last KVU_Fini can interrupt them.
 */
#include "korvaux.h"

#include "korvaux_mime.h"

#include <curl/curl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// Kept per thread, so a failure in one thread cannot overwrite the code another is about to read
// with KVU_GetLastError. Successful calls reset it to 0.
thread_local uint32_t t_lastError = 0;

// Sets the calling thread's result code; returns it for chaining.
uint32_t setError(uint32_t code)
{
    t_lastError = code;
    return code;
}

const long kConnectTimeoutSec = 20;
const long kTotalTimeoutSec = 120;

struct Recipient
{
    int32_t kind;
    std::string address;
    std::string name;
};

struct Attachment
{
    // Only the path is stored; the file is opened at send time, so it must still exist then and is
    // sent with the content it has at that moment.
    std::string path;
    std::string name;
};

struct Client
{
    std::mutex mutex;   // held for every call on the client, sends included
    uint32_t security = 0;
    std::string server;
    uint16_t port = 0;
    std::string sender;
    std::string subject;
    std::string userName;
    std::string password;
    std::vector<Recipient> recipients;
    std::vector<Attachment> attachments;
    std::string body;

    ~Client()
    {
        // Do not leave the password in freed memory.
        std::fill(password.begin(), password.end(), '\0');
    }
};

// Maps handles to clients. The mutex covers only the map and the counter: no function here holds
// it while waiting for a client's mutex, so a long send does not block work on other handles.
struct ClientTable
{
    std::mutex mutex;
    std::map<int32_t, std::shared_ptr<Client>> clients;
    // Handles count up from 1 and are not given out again after KVMAIL_Destroy, so a stale handle
    // finds nothing instead of somebody else's client.
    int32_t next = 1;
};

// Never destroyed, so that sends still running at exit stay valid.
ClientTable &table()
{
    static ClientTable *t = new ClientTable;
    return *t;
}

// Returns a shared owner, not a bare pointer: the client stays alive for the caller even if
// another thread destroys the handle right after the table is unlocked. Null for an unknown
// handle.
std::shared_ptr<Client> findClient(int32_t handle)
{
    if (handle <= 0)
        return nullptr;
    ClientTable &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto it = t.clients.find(handle);
    return it == t.clients.end() ? nullptr : it->second;
}

// Reads a NUL-terminated text out of a fixed field. False when the field
// holds no terminator.
bool fieldText(const char *field, size_t size, std::string &out)
{
    const void *end = std::memchr(field, '\0', size);
    if (!end)
        return false;
    out.assign(field, static_cast<const char *>(end));
    return true;
}

bool hasControl(const std::string &text)
{
    // Read as unsigned char so that UTF-8 bytes from 0x80 up do not turn negative and count as
    // controls. CR and LF do count, so a text that passes cannot start a new line in a header or
    // command.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f)
            return true;
    }
    return false;
}

// A mailbox as it goes into the SMTP envelope and the headers: no controls,
// blanks or characters that would end the <...> of a command or split a list.
bool validAddress(const std::string &address)
{
    if (address.empty() || address.size() > 255 || hasControl(address))
        return false;
    return address.find_first_of(" <>,") == std::string::npos;
}

// A host name, a numeric IPv4 address or an IPv6 address (bare or in []).
bool validHost(const std::string &host, std::string &urlHost)
{
    if (host.empty())
        return false;
    std::string bare = host;
    // Brackets are taken off only around a non-empty content; "[]" keeps them and is then refused
    // by the character check below.
    if (bare.front() == '[' && bare.back() == ']' && bare.size() > 2)
        bare = bare.substr(1, bare.size() - 2);
    bool colon = false;
    for (unsigned char c : bare) {
        if (c == ':')
            colon = true;
        else if (!std::isalnum(c) && c != '.' && c != '-' && c != '_')
            return false;
    }
    // A URL needs brackets around an IPv6 address to tell its colons from the one before the port.
    // Both "::1" and "[::1]" come out as "[::1]", while "mail.example.org" stays as it is.
    urlHost = colon ? "[" + bare + "]" : bare;
    return true;
}

// Turns a transfer's outcome into one result code. Connection, time-out and TLS failures keep
// their own codes whatever the server answered last. For other failures a server reply of 400 to
// 599 is passed through, so a refused recipient can show up as 550; a last reply of 250 on a
// broken transfer gives KVU_ERR_RECEIVE.
uint32_t mapCurlResult(CURLcode rc, long smtpCode)
{
    switch (rc) {
    case CURLE_OK:
        return 0;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return KVU_ERR_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return KVU_ERR_TIMEOUT;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return KVU_ERR_TLS;
    case CURLE_LOGIN_DENIED:
        // A refused login without a usable server code is still reported as 535, the SMTP reply
        // for failed authentication.
        return smtpCode >= 400 ? static_cast<uint32_t>(smtpCode) : 535u;
    default:
        break;
    }
    if (smtpCode >= 400 && smtpCode <= 599)
        return static_cast<uint32_t>(smtpCode);
    return KVU_ERR_RECEIVE;
}

// The environment may replace the default, in whole seconds from 1 to 3600. "90" gives 90; "90s",
// "0" and "3601" are ignored and give 120.
long totalTimeoutSec()
{
    const char *over = std::getenv("HARBROOK_MAIL_TIMEOUT");
    if (over && *over) {
        char *end = nullptr;
        const long v = std::strtol(over, &end, 10);
        if (end && *end == '\0' && v > 0 && v <= 3600)
            return v;
    }
    return kTotalTimeoutSec;
}

struct Upload
{
    const std::string *data;
    size_t offset;
};

// libcurl calls this repeatedly for the next piece of the message. With 10000 bytes and room for
// 4096 it hands out 4096, 4096 and 1808; a further call returns 0, which means end of data.
size_t readMessage(char *buffer, size_t size, size_t count, void *user)
{
    Upload *up = static_cast<Upload *>(user);
    const size_t room = size * count;
    const size_t left = up->data->size() - up->offset;
    const size_t n = std::min(room, left);
    std::memcpy(buffer, up->data->data() + up->offset, n);
    up->offset += n;
    return n;
}

size_t discardOutput(char *, size_t size, size_t count, void *)
{
    // Claims the whole block as handled, because libcurl aborts a transfer when fewer bytes are
    // reported. Without this callback the server's output would go to stdout.
    return size * count;
}

bool readFile(const std::string &path, std::string &out, uint32_t &error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = KVU_ERR_PARAM;
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        error = KVU_ERR_PARAM;
        return false;
    }
    // Checked before the buffer is sized, so an oversized file costs no memory. A file of exactly
    // the limit is accepted.
    if (static_cast<uint64_t>(size) > KVMAIL_MAX_ATTACHMENT_BYTES) {
        error = KVU_ERR_ATTACHMENT_SIZE;
        return false;
    }
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<size_t>(size));
    // An empty file skips the read and yields empty data, which counts as success.
    if (size > 0 && !in.read(&out[0], size)) {
        error = KVU_ERR_PARAM;
        return false;
    }
    return true;
}

// The sends under way and their sockets, so that the library's end can cut
// them short (a send may last up to its total time-out): KVU_Fini shuts the
// sockets down, waits a bounded time for the sends to return, and cleans the
// library up only when none is left; otherwise the clean-up is left to the
// end of the process. Never destroyed: sends may outlive static destruction.
struct Sends
{
    // Guards every field below. It may be taken while a client's mutex or g_initMutex is held, so
    // code holding it must not go on to take either of those.
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    bool ending = false;            // KVU_Fini is cutting sends short
    std::set<curl_socket_t> sockets;
};

Sends &sends()
{
    static Sends *s = new Sends;
    return *s;
}

// How long KVU_Fini waits for the sends it cut short.
const int kFiniWaitMs = 3000;

// Counts one send for as long as the object lives, so early returns and exceptions lower the count
// too. The last one out wakes endSends.
class SendInProgress
{
public:
    SendInProgress()
    {
        std::lock_guard<std::mutex> lock(sends().mutex);
        ++sends().running;
    }
    ~SendInProgress()
    {
        std::lock_guard<std::mutex> lock(sends().mutex);
        if (--sends().running == 0)
            sends().idle.notify_all();
    }
    SendInProgress(const SendInProgress &) = delete;
    SendInProgress &operator=(const SendInProgress &) = delete;
};

curl_socket_t openSendSocket(void *, curlsocktype, struct curl_sockaddr *address)
{
    Sends &s = sends();
    // The test, the opening and the insertion happen under one lock. A socket is therefore either
    // in the set before endSends walks it, or refused because ending is already set; none slips in
    // between.
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.ending)
        return CURL_SOCKET_BAD;
    const curl_socket_t fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd != CURL_SOCKET_BAD)
        s.sockets.insert(fd);
    return fd;
}

int closeSendSocket(void *, curl_socket_t fd)
{
    // Forgotten before it is closed, so that KVU_Fini never meets a number
    // that is reused meanwhile.
    {
        Sends &s = sends();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.sockets.erase(fd);
    }
    return ::close(fd);
}

// Cuts the sends under way short and waits (bounded) for them to return;
// true when none is left.
bool endSends()
{
    Sends &s = sends();
    std::unique_lock<std::mutex> lock(s.mutex);
    s.ending = true;
    // Shut down but not closed: this wakes a transfer blocked on the socket, while the descriptor
    // stays with libcurl, which closes it through closeSendSocket.
    for (const curl_socket_t fd : s.sockets)
        ::shutdown(fd, SHUT_RDWR);
    // The wait releases the mutex, which closeSendSocket and the SendInProgress destructor need in
    // order to finish. With no send running it returns at once.
    const bool idle = s.idle.wait_for(lock, std::chrono::milliseconds(kFiniWaitMs), [&s] { return s.running == 0; });
    // Cleared even after a time-out, since otherwise openSendSocket would refuse every connection
    // after a later KVU_Init.
    s.ending = false;
    return idle;
}

// Sends the client's mail. The caller holds the client's mutex.
uint32_t sendMail(Client &c)
{
    // True for a recipient of any of the three kinds, so a mail with only Bcc recipients is sent.
    bool hasTo = false;
    for (const Recipient &r : c.recipients)
        hasTo = hasTo || r.kind == KVMAIL_RCPT_TO || r.kind == KVMAIL_RCPT_CC || r.kind == KVMAIL_RCPT_BCC;
    if (!hasTo)
        return KVU_ERR_PARAM;

    korvaux::MimeMail mail;
    mail.sender = c.sender;
    mail.subject = c.subject;
    mail.body = c.body;
    // Bcc recipients are left out of what buildMessage receives, so they cannot appear in the
    // headers; they are added to the envelope list further down.
    for (const Recipient &r : c.recipients) {
        if (r.kind == KVMAIL_RCPT_TO)
            mail.to.push_back({r.address, r.name});
        else if (r.kind == KVMAIL_RCPT_CC)
            mail.cc.push_back({r.address, r.name});
    }
    for (const Attachment &a : c.attachments) {
        korvaux::MimeAttachment part;
        part.name = a.name;
        uint32_t error = 0;
        // The first unreadable or oversized attachment ends the send before any connection is
        // made, so no mail goes out with a part missing.
        if (!readFile(a.path, part.data, error))
            return error;
        mail.attachments.push_back(std::move(part));
    }
    const std::string message = korvaux::buildMessage(mail, korvaux::currentTime());

    std::string urlHost;
    validHost(c.server, urlHost);
    const std::string url = std::string(c.security == KVMAIL_SECURITY_SSL ? "smtps://" : "smtp://")
                            + urlHost + ":" + std::to_string(c.port);

    // Declared before the curl handle is made and destroyed after it is cleaned up, so KVU_Fini
    // cannot count this send as finished while the handle still exists.
    const SendInProgress inProgress;
    CURL *curl = curl_easy_init();
    if (!curl)
        return KVU_ERR_RECEIVE;
    curl_slist *rcpts = nullptr;
    for (const Recipient &r : c.recipients) {
        // On failure curl_slist_append leaves the existing list with the caller, hence the
        // separate variable: assigning straight to rcpts would lose the entries to be freed.
        curl_slist *next = curl_slist_append(rcpts, ("<" + r.address + ">").c_str());
        if (!next) {
            curl_slist_free_all(rcpts);
            curl_easy_cleanup(curl);
            return KVU_ERR_RECEIVE;
        }
        rcpts = next;
    }

    Upload upload{&message, 0};
    const long total = totalTimeoutSec();
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    // Keeps libcurl from using signals for its time-outs, which would be unsafe in a process with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + c.sender + ">").c_str());
    // libcurl copies the URL and sender strings, so temporaries do for those, but it only borrows
    // this list, the upload state and the error buffer. These must stay valid until the transfer
    // is over.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpts);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardOutput);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, openSendSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, closeSendSocket);
    // The connect limit never exceeds the total: a total of 5 seconds gives 5, the default of 120
    // gives 20.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(kConnectTimeoutSec, total));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, total);
    if (!c.userName.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, c.userName.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, c.password.c_str());
    }
    if (c.security != KVMAIL_SECURITY_NONE) {
        // Demands the upgrade to TLS: if the server does not offer it the transfer fails instead
        // of going on in clear text. With SSL the smtps scheme encrypts from the first byte, so
        // the option is not needed.
        if (c.security == KVMAIL_SECURITY_STARTTLS)
            curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // Sets the lowest accepted version; newer TLS versions can still be negotiated.
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        const char *caFile = std::getenv("HARBROOK_MAIL_CA_FILE");
        if (caFile && *caFile) {
            curl_easy_setopt(curl, CURLOPT_CAINFO, caFile);
            // Switches off the default certificate directory, so that the given file replaces the
            // system's CAs instead of adding to them.
            curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<const char *>(nullptr));
        }
    }

    const CURLcode rc = curl_easy_perform(curl);
    long smtpCode = 0;
    // Must be read before the handle is cleaned up. It stays 0 when the server never replied.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &smtpCode);
    curl_slist_free_all(rcpts);
    curl_easy_cleanup(curl);
    return mapCurlResult(rc, smtpCode);
}

std::mutex g_initMutex;
// Successful KVU_Init calls not yet matched by a KVU_Fini. A surplus KVU_Fini finds 0 and leaves
// libcurl alone.
int g_initCount = 0;

} // namespace

extern "C" int KVU_Init(void)
{
    std::lock_guard<std::mutex> lock(g_initMutex);
    // libcurl counts its global initialisations itself, so each success here needs its own
    // curl_global_cleanup, which KVU_Fini supplies.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        setError(KVU_ERR_PARAM);
        return 0;
    }
    ++g_initCount;
    setError(0);
    return 1;
}

extern "C" void KVU_Fini(void)
{
    // Held during the wait for running sends as well, so a KVU_Init from another thread waits
    // until the ending is over.
    std::lock_guard<std::mutex> lock(g_initMutex);
    if (g_initCount > 0) {
        --g_initCount;
        // The global clean-up must not run under a send: the last end first
        // ends the sends under way. One that does not return in time keeps
        // the library as it is until the process ends.
        if (g_initCount > 0 || endSends())
            curl_global_cleanup();
    }
    setError(0);
}

extern "C" uint32_t KVU_GetLastError(void)
{
    return t_lastError;
}

extern "C" int32_t KVMAIL_Create(const SMTP_CLIENT_PARAM *param)
{
    if (!param) {
        setError(KVU_ERR_PARAM);
        return -1;
    }
    std::shared_ptr<Client> c;
    try {
        c = std::make_shared<Client>();
    } catch (...) {
        setError(KVU_ERR_PARAM);
        return -1;
    }
    std::string host;
    // Copies the fields while checking them and stops at the first bad one. Nothing is in the
    // table yet, so a refusal leaves no handle behind, and the new client needs no lock. The host
    // result is dropped here; only the check matters.
    const bool ok = param->security <= KVMAIL_SECURITY_SSL
                    && param->port != 0
                    && fieldText(param->server, sizeof param->server, c->server)
                    && validHost(c->server, host)
                    && fieldText(param->sender, sizeof param->sender, c->sender)
                    && validAddress(c->sender)
                    && fieldText(param->subject, sizeof param->subject, c->subject)
                    && !hasControl(c->subject)
                    && fieldText(param->userName, sizeof param->userName, c->userName)
                    && !hasControl(c->userName)
                    && fieldText(param->password, sizeof param->password, c->password);
    if (!ok) {
        setError(KVU_ERR_PARAM);
        return -1;
    }
    c->security = param->security;
    c->port = param->port;

    ClientTable &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.next <= 0) {
        setError(KVU_ERR_PARAM);
        return -1;
    }
    const int32_t handle = t.next++;
    t.clients.emplace(handle, std::move(c));
    setError(0);
    return handle;
}

extern "C" int KVMAIL_AddRecipient(int32_t handle, int32_t kind, const char *address, const char *name)
{
    const std::shared_ptr<Client> c = findClient(handle);
    if (!c || !address || kind < KVMAIL_RCPT_TO || kind > KVMAIL_RCPT_BCC) {
        setError(KVU_ERR_PARAM);
        return 0;
    }
    // Copies the caller's strings, and a null name becomes an empty one. The copy is checked
    // before the client is locked, so a refused recipient leaves the list untouched.
    Recipient r{kind, address, name ? name : ""};
    if (!validAddress(r.address) || r.name.size() > 255 || hasControl(r.name)) {
        setError(KVU_ERR_PARAM);
        return 0;
    }
    std::lock_guard<std::mutex> lock(c->mutex);
    c->recipients.push_back(std::move(r));
    setError(0);
    return 1;
}

extern "C" int KVMAIL_AddAttachment(int32_t handle, int32_t /*kind*/, const char *path, const char *name,
                                    int32_t /*flags*/)
{
    const std::shared_ptr<Client> c = findClient(handle);
    if (!c || !path || !*path) {
        setError(KVU_ERR_PARAM);
        return 0;
    }
    Attachment a{path, name ? name : ""};
    if (a.name.empty()) {
        // Without a given name the last part of the path is used: "/srv/out/report.pdf" becomes
        // "report.pdf". A path ending in "/" leaves an empty name and is refused below.
        const std::string::size_type cut = a.path.find_last_of('/');
        a.name = cut == std::string::npos ? a.path : a.path.substr(cut + 1);
    }
    if (a.name.empty() || a.name.size() > 255 || hasControl(a.name)) {
        setError(KVU_ERR_PARAM);
        return 0;
    }
    std::lock_guard<std::mutex> lock(c->mutex);
    c->attachments.push_back(std::move(a));
    setError(0);
    return 1;
}

extern "C" int KVMAIL_SetMailBody(int32_t handle, const MAIL_BODY *body)
{
    const std::shared_ptr<Client> c = findClient(handle);
    if (!c || !body || (!body->text && body->length != 0)) {
        setError(KVU_ERR_PARAM);
        return 0;
    }
    std::lock_guard<std::mutex> lock(c->mutex);
    // Replaces any earlier body. The length decides how much is copied, so the text needs no
    // terminator; a null text, allowed only with length 0, empties the body.
    if (body->text)
        c->body.assign(body->text, body->length);
    else
        c->body.clear();
    setError(0);
    return 1;
}

extern "C" int KVMAIL_SendMail(int32_t handle, int32_t /*reserved1*/, int32_t /*reserved2*/)
{
    const std::shared_ptr<Client> c = findClient(handle);
    if (!c) {
        setError(KVU_ERR_PARAM);
        return 0;
    }
    uint32_t code;
    try {
        // Held for the whole transfer: other calls that change or send this client wait until it
        // ends. The client keeps its recipients, attachments and body, so a second call sends the
        // same mail again.
        std::lock_guard<std::mutex> lock(c->mutex);
        code = sendMail(*c);
    } catch (...) {
        code = KVU_ERR_PARAM;
    }
    setError(code);
    return code == 0 ? 1 : 0;
}

extern "C" int KVMAIL_Destroy(int32_t handle)
{
    // Declared outside the locked block, so the table is already unlocked when this reference is
    // dropped. A send still running holds its own reference and finishes normally; the client is
    // freed with the last one. A second destroy of the same handle returns 0.
    std::shared_ptr<Client> c;
    {
        ClientTable &t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        const auto it = handle > 0 ? t.clients.find(handle) : t.clients.end();
        if (it != t.clients.end()) {
            c = std::move(it->second);
            t.clients.erase(it);
        }
    }
    setError(c ? 0 : KVU_ERR_PARAM);
    return c ? 1 : 0;
}
