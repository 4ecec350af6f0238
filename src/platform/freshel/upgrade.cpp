/*
 * Finds a newer release of a product in a text manifest at a configured address and downloads its
 * package into a local folder. checkUpdate fetches the manifest into memory, picks the product's
 * entry, compares versions and keeps the validated package in the object. dowmloadPackage then
 * fetches that package to a temporary file, checks its size and SHA-256, and renames it. Both run
 * their transfer through fetch, which hands the body to a sink function. One mutex guards the
 * object's state and is held through whole transfers. A download needs a preceding check that
 * found a newer version.
 */
#include "upgrade.h"

#include <qrm_path.h>

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace upgrade {

namespace {

// Most bytes of manifest that appendText keeps. The error text in checkUpdate spells this limit
// out as 64 KiB, so change both together.
const size_t kManifestLimit = 64 * 1024;
const uint64_t kPackageLimit = uint64_t(4) << 30;  // 4 GiB
const size_t kNameLimit = 128;
// A package has no total time limit; its transfer ends only when hardly any data arrives for this
// long.
const long kStallSeconds = 30;

// libcurl's global set-up must be done before handles are used; call_once also makes concurrent
// first callers wait until it has finished.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    // At least one non-blank exists here, so find_last_not_of cannot return npos.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Splits a dotted version into digit strings without leading zeros, so compareVersions can order
// numbers of any length without overflow. "1.0.07" gives "1", "" and "7": a zero part becomes the
// empty string. An empty text, an empty part ("1..2", "1.") or any non-digit is refused, and parts
// may then hold the pieces read so far.
bool splitVersion(const std::string& text, std::vector<std::string>* parts)
{
    parts->clear();
    if (text.empty())
        return false;
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find('.', start);
        std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const size_t nonZero = part.find_first_not_of('0');
        parts->push_back(nonZero == std::string::npos ? std::string() : part.substr(nonZero));
        if (dot == std::string::npos)
            return true;
        start = dot + 1;
    }
}

// A plain file name: letters, digits, '.', '_', '+', '-'; no leading dot.
bool isSafeFileName(const std::string& name)
{
    // The name is joined to the download folder and resolved against the manifest's URL. Without
    // '/' and ':' it can name neither another folder nor another scheme, and the ban on a leading
    // dot rules out "..".
    if (name.empty() || name.size() > kNameLimit || name[0] == '.')
        return false;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                           || c == '.' || c == '_' || c == '+' || c == '-';
        if (!plain)
            return false;
    }
    return true;
}

// Lowers A-F in place, because hexDigest writes lower case and the two texts are compared as
// strings.
bool isSha256Hex(std::string* text)
{
    if (text->size() != 64)
        return false;
    for (char& c : *text) {
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool parseSize(const std::string& text, uint64_t* size)
{
    // Twelve digits are enough for the 4 GiB limit (4294967296 has ten) and keep stoull far from
    // overflow, so it cannot throw here.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *size = std::stoull(text);
    return *size > 0 && *size <= kPackageLimit;
}

// Raw texts as the manifest gives them. A key missing from the entry leaves its field empty, which
// checkUpdate's validation then refuses.
struct ManifestEntry {
    std::string version;
    std::string package;
    std::string size;
    std::string sha256;
};

// Finds the entry of product in the manifest text. Returns false when the text
// breaks the format; *found tells whether the product has an entry.
bool findEntry(const std::string& text, const std::string& product, ManifestEntry* entry, bool* found)
{
    *found = false;
    if (text.find('\0') != std::string::npos)
        return false;
    std::string section;
    bool inSection = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        // Trimming also drops the '\r' of a CRLF line end.
        const std::string line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Shorter than three characters means "[]" or a lone bracket; a name of blanks only,
            // as in "[ ]", is caught after the trim below.
            if (line.back() != ']' || line.size() < 3)
                return false;
            section = trim(line.substr(1, line.size() - 2));
            if (section.empty())
                return false;
            inSection = true;
            if (section == product) {
                if (*found)
                    return false;  // two entries for one product
                *found = true;
            }
            continue;
        }
        // The format is checked in the sections of other products too: a line without '=' or ahead
        // of the first section spoils the whole manifest. The split is at the first '=', so a
        // value may itself contain one.
        const size_t eq = line.find('=');
        if (!inSection || eq == std::string::npos)
            return false;
        if (section != product)
            continue;
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        if (key == "version")
            entry->version = value;
        else if (key == "package")
            entry->package = value;
        else if (key == "size")
            entry->size = value;
        else if (key == "sha256")
            entry->sha256 = value;
        // Other keys are left for later versions of the format.
    }
    return true;
}

// One part of url, or of relative resolved against url when relative is not
// empty; empty when the URL cannot be parsed.
std::string urlPart(const std::string& url, const std::string& relative, CURLUPart part)
{
    // Setting CURLUPART_URL on a handle that already holds a URL resolves the new text against it.
    // With a base path of /dir/list, the relative name app.bin yields /dir/app.bin.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK
        || (!relative.empty() && curl_url_set(handle.get(), CURLUPART_URL, relative.c_str(), 0) != CURLUE_OK))
        return std::string();
    char* text = nullptr;
    if (curl_url_get(handle.get(), part, &text, 0) != CURLUE_OK)
        return std::string();
    std::string result = text;
    // The text belongs to libcurl's allocator, so it is copied first and then released with
    // curl_free.
    curl_free(text);
    return result;
}

// True when the URL's scheme is one the library speaks ("file" or "https").
bool isSupportedUrl(const std::string& url)
{
    const std::string scheme = urlPart(url, std::string(), CURLUPART_SCHEME);
    return scheme == "file" || scheme == "https";
}

// Settings of one transfer. The manifest check sets a total limit, the package download a stall
// limit instead, since its duration depends on the package's size.
struct Transfer {
    std::string url;
    std::string caFile;
    long connectMs = 5000;
    long totalMs = 0;        // 0: no total limit
    long stallSeconds = 0;   // 0: no stall limit
};

// Receives the body of a transfer: the return value false stops it.
using Sink = bool (*)(void* context, const char* data, size_t size);

struct SinkCall {
    Sink sink;
    void* context;
};

size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* call = static_cast<SinkCall*>(user);
    const size_t bytes = size * count;
    // libcurl aborts the transfer when the returned count differs from the bytes it delivered, so
    // 0 is how a sink stops it.
    return call->sink(call->context, data, bytes) ? bytes : 0;
}

// Runs one transfer; true when the body arrived whole (for HTTPS with status 200).
bool fetch(const Transfer& t, Sink sink, void* context, std::string* error)
{
    initCurlOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        *error = "cannot start a transfer";
        return false;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    SinkCall call{sink, context};
    CURL* c = curl.get();
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "file,https");
    // A redirect may lead only to https, so a server cannot point the transfer at a local file.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // Answers of 400 and above fail the transfer itself, so their error page is not taken for a
    // body.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!t.caFile.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, t.caFile.c_str());
        // With a CA file given, the default certificate directory is switched off, leaving that
        // file to decide which issuers are accepted.
        curl_easy_setopt(c, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, t.connectMs);
    if (t.totalMs > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, t.totalMs);
    if (t.stallSeconds > 0) {
        // Gives up when the speed stays below one byte per second for stallSeconds.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, t.stallSeconds);
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &call);

    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        *error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
        return false;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // A file transfer has no status and reports 0, which passes. For https even a successful code
    // other than 200, such as 204, is refused, because the body would not be the wanted file.
    if (t.url.compare(0, 8, "https://") == 0 || status != 0) {
        if (status != 200) {
            *error = "the server answered with status " + std::to_string(status);
            return false;
        }
    }
    return true;
}

struct TextSink {
    std::string text;
    bool tooBig = false;
};

bool appendText(void* context, const char* data, size_t size)
{
    auto* sink = static_cast<TextSink*>(context);
    // Tested before appending, so the text never passes the limit: with 65000 bytes held, a block
    // of 600 would make 65600 against 65536 and stops the transfer. The flag lets checkUpdate tell
    // this from a network error.
    if (sink->text.size() + size > kManifestLimit) {
        sink->tooBig = true;
        return false;
    }
    sink->text.append(data, size);
    return true;
}

// State of a package being written. The descriptor and digest are borrowed: dowmloadPackage opens
// and releases both. The two flags record why the sink stopped, as fetch reports only a failed
// transfer.
struct FileSink {
    int fd = -1;
    uint64_t expected = 0;
    uint64_t written = 0;
    bool tooBig = false;
    bool writeFailed = false;
    EVP_MD_CTX* digest = nullptr;
};

bool appendFile(void* context, const char* data, size_t size)
{
    auto* sink = static_cast<FileSink*>(context);
    // Stops at the first block that would pass the manifest's size, so a wrong or endless body
    // cannot fill the disk.
    if (sink->written + size > sink->expected) {
        sink->tooBig = true;
        return false;
    }
    size_t done = 0;
    // write may take only part of the block or be interrupted by a signal; the loop goes on from
    // the first byte not yet written.
    while (done < size) {
        const ssize_t n = ::write(sink->fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            sink->writeFailed = true;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Reached only once the whole block is written, so digest and count cover the same bytes.
    EVP_DigestUpdate(sink->digest, data, size);
    sink->written += size;
    return true;
}

// Finalises the digest, so it can be called just once per context. Each byte gives two digits,
// high half first: 0xa7 becomes "a7".
std::string hexDigest(EVP_MD_CTX* digest)
{
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(digest, bytes, &length);
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 0x0f];
    }
    return text;
}

} // namespace

// Returns -1, 0 or 1 as a is older than, equal to or newer than b. An invalid version also gives
// 0, so callers must look at ok before trusting equality.
int compareVersions(const std::string& a, const std::string& b, bool* ok)
{
    std::vector<std::string> left;
    std::vector<std::string> right;
    const bool valid = splitVersion(a, &left) && splitVersion(b, &right);
    if (ok)
        *ok = valid;
    if (!valid)
        return 0;
    const size_t count = std::max(left.size(), right.size());
    // Pads the shorter version with empty strings, the same form splitVersion gives a zero part,
    // so "1.2" equals "1.2.0".
    left.resize(count);
    right.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // Leading zeros are gone: a longer number is the larger one.
        if (left[i].size() != right[i].size())
            return left[i].size() < right[i].size() ? -1 : 1;
        // At equal length, text order is numeric order. "1.10" against "1.9" is already settled
        // above, by two digits against one.
        const int cmp = left[i].compare(right[i]);
        if (cmp != 0)
            return cmp < 0 ? -1 : 1;
    }
    return 0;
}

Upgrade::Upgrade() = default;
Upgrade::~Upgrade() = default;

void Upgrade::setServerAddr(const std::string& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_address = trim(address);
}

void Upgrade::setCaFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_caFile = path;
}

void Upgrade::setCheckTimeouts(long connectMs, long totalMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Zero would not mean "at once": fetch treats a total of 0 as no limit, and libcurl takes a
    // connect timeout of 0 as its default. The connect limit also applies to the package download.
    m_connectMs = connectMs > 0 ? connectMs : 1;
    m_checkMs = totalMs > 0 ? totalMs : 1;
}

std::string Upgrade::downloadFolder()
{
    // The closing '/' is relied on by dowmloadPackage, which appends the file name directly.
    return qrm::programDir() + "Download/";
}

// Sets result and text together, for success too (Ok with an empty text). The callers hold
// m_mutex.
void Upgrade::fail(Result result, const std::string& text)
{
    m_result = result;
    m_errorText = text;
}

bool Upgrade::checkUpdate(std::string& newVersion, const tagAppProperty& app)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared first, so after any failed check dowmloadPackage finds no package instead of one
    // from an earlier check.
    m_havePackage = false;
    if (m_address.empty()) {
        fail(Result::NoServerAddress, "no upgrade server address");
        return false;
    }
    if (!isSupportedUrl(m_address)) {
        fail(Result::UnsupportedAddress, "the upgrade server address is no file:// or https:// URL");
        return false;
    }
    bool versionOk = false;
    // Comparing the version with itself serves only to test that it is well formed.
    compareVersions(app.version, app.version, &versionOk);
    if (!versionOk) {
        fail(Result::BadVersion, "the program's version \"" + app.version + "\" is no dotted version");
        return false;
    }

    Transfer transfer;
    transfer.url = m_address;
    transfer.caFile = m_caFile;
    transfer.connectMs = m_connectMs;
    transfer.totalMs = m_checkMs;
    TextSink manifest;
    std::string error;
    if (!fetch(transfer, appendText, &manifest, &error)) {
        fail(Result::FetchFailed, manifest.tooBig ? "the manifest is larger than 64 KiB"
                                                  : "cannot read the manifest: " + error);
        return false;
    }

    ManifestEntry entry;
    bool found = false;
    if (!findEntry(manifest.text, app.productName, &entry, &found)) {
        fail(Result::BadManifest, "the manifest breaks the format");
        return false;
    }
    if (!found) {
        fail(Result::NoEntry, "the manifest has no entry for " + app.productName);
        return false;
    }
    Package package;
    bool entryOk = false;
    const int order = compareVersions(entry.version, app.version, &entryOk);
    // The entry is validated before the order is used, so a malformed entry is reported as
    // BadManifest even when its version is not newer.
    if (!entryOk || !isSafeFileName(entry.package) || !parseSize(entry.size, &package.size)
        || !isSha256Hex(&entry.sha256)) {
        fail(Result::BadManifest, "the manifest's entry for " + app.productName + " is incomplete or invalid");
        return false;
    }
    // The package lies beside the manifest.
    package.url = urlPart(m_address, entry.package, CURLUPART_URL);
    if (package.url.empty()) {
        fail(Result::BadManifest, "the package's address cannot be formed");
        return false;
    }
    package.fileName = entry.package;
    package.sha256 = entry.sha256;
    if (order <= 0) {
        fail(Result::NotNewer, "no newer version");
        return false;
    }
    // Only a newer, fully validated entry gets here; newVersion is left untouched on every other
    // path.
    m_package = package;
    m_havePackage = true;
    newVersion = entry.version;
    fail(Result::Ok, std::string());
    return true;
}

// Writes to a ".part" file beside the target and renames it only after every check has passed, so
// the final name never shows a partial or unverified package. The outcome is read through
// lastResult, lastErrorText and downloadedPackage.
void Upgrade::dowmloadPackage()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_havePackage) {
        fail(Result::NoPackage, "no package: no newer version was found");
        return;
    }
    const std::string folder = downloadFolder();
    // Creates just the last folder level; one that already exists is fine.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        fail(Result::FileError, "cannot create " + folder + ": " + std::strerror(errno));
        return;
    }
    const std::string target = folder + m_package.fileName;
    const std::string part = target + ".part";
    FileSink sink;
    // Never executable, and a link at the temporary name is not followed.
    sink.fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (sink.fd < 0) {
        fail(Result::FileError, "cannot write " + part + ": " + std::strerror(errno));
        return;
    }
    sink.expected = m_package.size;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    sink.digest = digest.get();
    EVP_DigestInit_ex(sink.digest, EVP_sha256(), nullptr);

    Transfer transfer;
    transfer.url = m_package.url;
    transfer.caFile = m_caFile;
    transfer.connectMs = m_connectMs;
    transfer.stallSeconds = kStallSeconds;
    std::string error;
    const bool fetched = fetch(transfer, appendFile, &sink, &error);
    // Flushed before the rename, so the final name is not given to bytes that have yet to reach
    // the disk. The result counts only if the transfer succeeded.
    const bool synced = ::fsync(sink.fd) == 0;
    ::close(sink.fd);

    Result result = Result::Ok;
    std::string text;
    // The order matters: a sink that stops also makes fetch fail, so its own reasons are tested
    // before the general download error. The digest is finalised only when the size fits, and the
    // rename, being the last condition, runs only when everything before it held.
    if (sink.tooBig) {
        result = Result::SizeMismatch;
        text = "the package is larger than the manifest says";
    } else if (sink.writeFailed || (fetched && !synced)) {
        result = Result::FileError;
        text = "cannot write " + part;
    } else if (!fetched) {
        result = Result::DownloadFailed;
        text = "cannot download the package: " + error;
    } else if (sink.written != m_package.size) {
        result = Result::SizeMismatch;
        text = "the package is smaller than the manifest says";
    } else if (hexDigest(sink.digest) != m_package.sha256) {
        result = Result::HashMismatch;
        text = "the package's SHA-256 does not match the manifest";
    } else if (::rename(part.c_str(), target.c_str()) != 0) {
        result = Result::FileError;
        text = "cannot rename " + part + ": " + std::strerror(errno);
    }
    if (result != Result::Ok) {
        ::unlink(part.c_str());
        fail(result, text);
        return;
    }
    // Set on success only; a failed download leaves the earlier path in place.
    m_downloaded = target;
    fail(Result::Ok, std::string());
}

// Waits while a check or download is running, as both hold the mutex to their end; the same goes
// for the two getters below.
Result Upgrade::lastResult() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_result;
}

std::string Upgrade::lastErrorText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_errorText;
}

std::string Upgrade::downloadedPackage() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_downloaded;
}

} // namespace upgrade
