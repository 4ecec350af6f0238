#include "cellarix.h"
#include "cellarix_diskspace.h"

#include "qrm_drives.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace cellarix {

namespace {

std::mutex g_probeMutex;
FreeSpaceProbe g_probe;

uint64_t fileSystemFreeSpace(const std::string &folder)
{
    struct statvfs vfs;
    if (::statvfs(folder.c_str(), &vfs) != 0)
        return 0;
    return static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
}

} // namespace

void setFreeSpaceProbe(FreeSpaceProbe probe)
{
    std::lock_guard<std::mutex> lock(g_probeMutex);
    g_probe = std::move(probe);
}

uint64_t freeSpace(const std::string &folder)
{
    FreeSpaceProbe probe;
    {
        std::lock_guard<std::mutex> lock(g_probeMutex);
        probe = g_probe;
    }
    return probe ? probe(folder) : fileSystemFreeSpace(folder);
}

} // namespace cellarix

namespace {

constexpr uint64_t kDefaultReserve = 2ULL * 1024 * 1024 * 1024;
// While overwriting, a disk's free space is measured again after this many
// bytes written to one file.
constexpr uint64_t kRecheckEvery = 64ULL * 1024 * 1024;
constexpr size_t kMaxNameLength = 127;
const char *const kExtension = ".mp4";
const char *const kTempSuffix = ".part";

thread_local int32_t t_lastError = STORAGE_OK;

bool fail(int32_t code)
{
    t_lastError = code;
    return false;
}

// Base names and search keys become a folder name: refuse anything that could
// leave the backup folder or that a file name cannot hold.
bool validBaseName(const char *name)
{
    if (!name)
        return false;
    const size_t length = ::strnlen(name, kMaxNameLength + 1);
    if (length == 0 || length > kMaxNameLength)
        return false;
    if (std::strcmp(name, ".") == 0 || std::strstr(name, "..") != nullptr)
        return false;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;
    }
    return true;
}

bool validTime(const STORAGE_TIME &t)
{
    return t.wYear >= 1 && t.wYear <= 9999 && t.byMonth >= 1 && t.byMonth <= 12 && t.byDay >= 1
        && t.byDay <= 31 && t.byHour <= 23 && t.byMinute <= 59 && t.bySecond <= 59;
}

// yyyyMMddhhmmss as a number, for ordering and overlap tests.
uint64_t timeKey(const STORAGE_TIME &t)
{
    return ((((static_cast<uint64_t>(t.wYear) * 100 + t.byMonth) * 100 + t.byDay) * 100 + t.byHour) * 100
            + t.byMinute) * 100 + t.bySecond;
}

std::string finalName(const STORAGE_FILE_CONTEXT &ctx)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%014" PRIu64 "_%014" PRIu64 "_%" PRIu32 "%s", timeKey(ctx.struStartTime),
                  timeKey(ctx.struStopTime), ctx.dwFileType, kExtension);
    return buf;
}

struct Recording {
    std::string path;
    std::string root; // backup root that holds it
    uint64_t start = 0;
    uint64_t end = 0;
    uint32_t type = 0;
};

bool allDigits(const std::string &s, size_t from, size_t count)
{
    if (from + count > s.size())
        return false;
    for (size_t i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
    }
    return true;
}

// Parses "<14 digits>_<14 digits>_<type>.mp4"; anything else is not a recording.
bool parseRecordingName(const std::string &name, Recording &rec)
{
    const size_t extLength = std::strlen(kExtension);
    if (name.size() < 14 + 1 + 14 + 1 + 1 + extLength || !allDigits(name, 0, 14) || name[14] != '_'
        || !allDigits(name, 15, 14) || name[29] != '_'
        || name.compare(name.size() - extLength, extLength, kExtension) != 0)
        return false;
    const size_t typeLength = name.size() - extLength - 30;
    if (typeLength == 0 || typeLength > 10 || !allDigits(name, 30, typeLength))
        return false;
    const uint64_t type = std::strtoull(name.substr(30, typeLength).c_str(), nullptr, 10);
    if (type > UINT32_MAX)
        return false;
    rec.start = std::strtoull(name.substr(0, 14).c_str(), nullptr, 10);
    rec.end = std::strtoull(name.substr(15, 14).c_str(), nullptr, 10);
    rec.type = static_cast<uint32_t>(type);
    return true;
}

bool isRealDirectory(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string &path, off_t *size = nullptr)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (size)
        *size = st.st_size;
    return true;
}

// Creates dir when missing; true when it is then a directory (not a link).
bool ensureDirectory(const std::string &dir)
{
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
        return false;
    return isRealDirectory(dir);
}

std::vector<std::string> entriesOf(const std::string &dir)
{
    std::vector<std::string> names;
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return names;
    while (struct dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(d);
    return names;
}

// Appends to `found` the recordings of one base name under one backup root
// that `keep` accepts and that are regular files.
template <typename Keep>
void recordingsOf(const std::string &root, const std::string &base, std::vector<Recording> &found, Keep keep)
{
    const std::string dir = root + "/" + base;
    if (!isRealDirectory(dir))
        return;
    for (const std::string &name : entriesOf(dir)) {
        Recording rec;
        if (!parseRecordingName(name, rec))
            continue;
        rec.path = dir + "/" + name;
        rec.root = root;
        if (keep(rec) && isRegularFile(rec.path))
            found.push_back(rec);
    }
}

// The recordings of every base name under the given backup roots.
std::vector<Recording> allRecordings(const std::vector<std::string> &roots)
{
    std::vector<Recording> found;
    for (const std::string &root : roots) {
        for (const std::string &base : entriesOf(root))
            recordingsOf(root, base, found, [](const Recording &) { return true; });
    }
    return found;
}

bool olderFirst(const Recording &a, const Recording &b)
{
    if (a.start != b.start)
        return a.start < b.start;
    if (a.end != b.end)
        return a.end < b.end;
    return a.path < b.path;
}

bool processAlive(long pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

// Temporary files are ".<final name>.<pid>.<n>.part". Those of a process that
// no longer runs are left-overs of an interrupted write.
void removeStaleTempFiles(const std::string &root)
{
    const size_t suffixLength = std::strlen(kTempSuffix);
    for (const std::string &base : entriesOf(root)) {
        const std::string dir = root + "/" + base;
        if (!isRealDirectory(dir))
            continue;
        for (const std::string &name : entriesOf(dir)) {
            if (name.size() <= suffixLength + 1 || name[0] != '.'
                || name.compare(name.size() - suffixLength, suffixLength, kTempSuffix) != 0)
                continue;
            const std::string stem = name.substr(0, name.size() - suffixLength);
            const size_t counterDot = stem.rfind('.');
            const size_t pidDot = counterDot == std::string::npos || counterDot == 0
                ? std::string::npos
                : stem.rfind('.', counterDot - 1);
            if (pidDot == std::string::npos || !allDigits(stem, pidDot + 1, counterDot - pidDot - 1))
                continue;
            const long pid = std::strtol(stem.substr(pidDot + 1, counterDot - pidDot - 1).c_str(), nullptr, 10);
            const std::string path = dir + "/" + name;
            if (pid != static_cast<long>(::getpid()) && !processAlive(pid) && isRegularFile(path))
                ::unlink(path.c_str());
        }
    }
}

bool writeAll(int fd, const void *buffer, size_t length, int *error)
{
    const char *p = static_cast<const char *>(buffer);
    while (length > 0) {
        const ssize_t n = ::write(fd, p, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? errno : ENOSPC;
            return false;
        }
        p += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool sameSpan(const STORAGE_FILE_CONTEXT &a, const STORAGE_FILE_CONTEXT &b)
{
    return timeKey(a.struStartTime) == timeKey(b.struStartTime) && timeKey(a.struStopTime) == timeKey(b.struStopTime)
        && a.dwFileType == b.dwFileType;
}

struct OpenFile {
    std::mutex mutex; // guards the fields below the key
    // Key (fixed while the file is in the open table).
    std::string baseName;
    const STORAGE_FILE_CONTEXT *contextPtr = nullptr;
    STORAGE_FILE_CONTEXT context{};
    // File.
    std::string root; // backup root
    std::string tempPath;
    std::string finalPath;
    std::string fileName;
    int fd = -1;
    bool finished = false;
    uint64_t written = 0;
    uint64_t sinceCheck = 0;
};

struct Settings {
    bool initialised = false;
    std::vector<char> letters;
    bool overwrite = false;
    STORAGE_WRITE_ERROR_CALLBACK callback = nullptr;
};

class Storage final : public CellarixStorage {
public:
    Storage();
    ~Storage() override;

    bool init(const STORAGE_INIT_PARAM *param) override;
    void release() override;
    bool openFile(const char *baseName, int reserved, STORAGE_FILE_CONTEXT *context) override;
    bool closeFile(const char *baseName, STORAGE_FILE_CONTEXT *context) override;
    int write(const char *baseName, int kind, const void *buffer, uint32_t length,
              STORAGE_FILE_CONTEXT *context) override;
    int search(const STORAGE_SEARCH_COND *cond, STORAGE_RESULT_NODE **head) override;
    void setReserve(uint64_t bytes) override { m_reserve = bytes; }
    int32_t lastError() override { return t_lastError; }

private:
    Settings settings();
    std::vector<std::string> presentRoots(const std::vector<char> &letters) const;
    // A backup root with room for a new file, deleting the oldest recordings
    // first when overwrite is on. Empty (and error set) when there is none.
    std::string chooseRoot(const Settings &s);
    // Deletes the oldest recordings of the roots until root has room.
    bool makeRoom(const std::string &root, const std::vector<std::string> &roots);
    std::shared_ptr<OpenFile> takeOpen(const char *baseName, const STORAGE_FILE_CONTEXT *context);
    std::shared_ptr<OpenFile> findOpen(const char *baseName, const STORAGE_FILE_CONTEXT *context);
    // Closes the file and moves it to its final name. False on a file system error.
    bool finish(OpenFile &file, const std::vector<char> &letters, int *error);
    void report(STORAGE_WRITE_ERROR_CALLBACK callback, int kind, const char *baseName,
                const STORAGE_FILE_CONTEXT *context, int systemError);

    std::mutex m_openMutex;  // one open, close or release at a time
    std::mutex m_stateMutex; // m_settings, m_open
    std::mutex m_roomMutex;  // one deletion sweep at a time
    std::mutex m_searchMutex;
    Settings m_settings;
    std::vector<std::shared_ptr<OpenFile>> m_open;
    std::atomic<uint64_t> m_reserve{kDefaultReserve};
    std::atomic<uint64_t> m_tempCounter{0};
    std::unique_ptr<STORAGE_RESULT_NODE[]> m_result;
};

Storage::Storage()
{
    const char *mb = std::getenv("HARBROOK_STORAGE_RESERVE_MB");
    if (mb && *mb) {
        char *end = nullptr;
        errno = 0;
        const unsigned long long value = std::strtoull(mb, &end, 10);
        if (errno == 0 && end && *end == '\0' && mb[0] != '-' && value <= UINT64_MAX / (1024 * 1024))
            m_reserve = value * 1024 * 1024;
    }
}

Storage::~Storage()
{
    release();
}

Settings Storage::settings()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_settings;
}

std::vector<std::string> Storage::presentRoots(const std::vector<char> &letters) const
{
    std::vector<std::string> roots;
    for (char letter : letters) {
        const std::string root = qrm::driveBackupRoot(letter);
        if (!root.empty() && ensureDirectory(root))
            roots.push_back(root);
    }
    return roots;
}

void Storage::report(STORAGE_WRITE_ERROR_CALLBACK callback, int kind, const char *baseName,
                     const STORAGE_FILE_CONTEXT *context, int systemError)
{
    if (callback)
        callback(kind, baseName, context, systemError);
}

bool Storage::init(const STORAGE_INIT_PARAM *param)
{
    if (!param)
        return fail(STORAGE_ERR_INVALID_ARGUMENT);

    std::vector<char> letters;
    for (size_t i = 0; i < sizeof param->szRoot && param->szRoot[i] != '\0'; ++i) {
        char c = param->szRoot[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (qrm::isDriveLetter(c)) {
            if (std::find(letters.begin(), letters.end(), c) == letters.end())
                letters.push_back(c);
        } else if (c != ':' && c != ',' && c != ';' && c != ' ' && c != '\t') {
            return fail(STORAGE_ERR_INVALID_ARGUMENT);
        }
    }
    if (letters.empty())
        return fail(STORAGE_ERR_INVALID_ARGUMENT);

    release();

    const std::vector<std::string> roots = presentRoots(letters);
    if (roots.empty())
        return fail(STORAGE_ERR_NO_DISK);
    for (const std::string &root : roots)
        removeStaleTempFiles(root);

    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_settings.initialised = true;
        m_settings.letters = letters;
        m_settings.overwrite = param->byOverwrite != 0;
        m_settings.callback = param->pfnWriteError;
    }
    t_lastError = STORAGE_OK;
    return true;
}

void Storage::release()
{
    std::lock_guard<std::mutex> openLock(m_openMutex);
    std::vector<std::shared_ptr<OpenFile>> open;
    std::vector<char> letters;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        open.swap(m_open);
        letters = m_settings.letters;
        m_settings = Settings();
    }
    for (const auto &file : open) {
        std::lock_guard<std::mutex> fileLock(file->mutex);
        int error = 0;
        finish(*file, letters, &error);
    }
    std::lock_guard<std::mutex> searchLock(m_searchMutex);
    m_result.reset();
}

bool Storage::makeRoom(const std::string &root, const std::vector<std::string> &roots)
{
    std::lock_guard<std::mutex> lock(m_roomMutex);
    if (cellarix::freeSpace(root) >= m_reserve)
        return true;
    std::vector<Recording> recordings = allRecordings(roots);
    std::sort(recordings.begin(), recordings.end(), olderFirst);
    for (const Recording &rec : recordings) {
        if (rec.root != root)
            continue;
        ::unlink(rec.path.c_str());
        if (cellarix::freeSpace(root) >= m_reserve)
            return true;
    }
    return false;
}

std::string Storage::chooseRoot(const Settings &s)
{
    const std::vector<std::string> roots = presentRoots(s.letters);
    if (roots.empty()) {
        fail(STORAGE_ERR_NO_DISK);
        return std::string();
    }
    for (const std::string &root : roots) {
        if (cellarix::freeSpace(root) >= m_reserve)
            return root;
    }
    if (s.overwrite) {
        // Free the disk whose oldest recording is the oldest of all first.
        std::lock_guard<std::mutex> lock(m_roomMutex);
        std::vector<Recording> recordings = allRecordings(roots);
        std::sort(recordings.begin(), recordings.end(), olderFirst);
        for (const Recording &rec : recordings) {
            ::unlink(rec.path.c_str());
            if (cellarix::freeSpace(rec.root) >= m_reserve)
                return rec.root;
        }
    }
    fail(STORAGE_ERR_DISK_FULL);
    return std::string();
}

std::shared_ptr<OpenFile> Storage::findOpen(const char *baseName, const STORAGE_FILE_CONTEXT *context)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    std::shared_ptr<OpenFile> byContent;
    int contentMatches = 0;
    for (const auto &file : m_open) {
        if (file->baseName != baseName)
            continue;
        if (file->contextPtr == context)
            return file;
        if (sameSpan(file->context, *context)) {
            byContent = file;
            ++contentMatches;
        }
    }
    return contentMatches == 1 ? byContent : nullptr;
}

std::shared_ptr<OpenFile> Storage::takeOpen(const char *baseName, const STORAGE_FILE_CONTEXT *context)
{
    const std::shared_ptr<OpenFile> file = findOpen(baseName, context);
    if (file) {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_open.erase(std::remove(m_open.begin(), m_open.end(), file), m_open.end());
    }
    return file;
}

bool Storage::finish(OpenFile &file, const std::vector<char> &letters, int *error)
{
    if (file.finished)
        return true;
    file.finished = true;
    bool ok = true;
    if (::close(file.fd) != 0) {
        *error = errno;
        ok = false;
    }
    file.fd = -1;
    if (file.written == 0) {
        // Nothing arrived: keep whatever earlier recording of the span exists.
        ::unlink(file.tempPath.c_str());
        return ok;
    }
    if (::rename(file.tempPath.c_str(), file.finalPath.c_str()) != 0) {
        *error = errno;
        ::unlink(file.tempPath.c_str());
        return false;
    }
    // A re-written span replaces its earlier recording on the other disks too.
    const std::string baseDir = "/" + file.baseName + "/" + file.fileName;
    for (const std::string &root : presentRoots(letters)) {
        if (root == file.root)
            continue;
        const std::string other = root + baseDir;
        if (isRegularFile(other))
            ::unlink(other.c_str());
    }
    return ok;
}

bool Storage::openFile(const char *baseName, int /*reserved*/, STORAGE_FILE_CONTEXT *context)
{
    if (!context)
        return fail(STORAGE_ERR_INVALID_ARGUMENT);
    if (!validBaseName(baseName))
        return fail(STORAGE_ERR_INVALID_NAME);
    if (!validTime(context->struStartTime) || !validTime(context->struStopTime)
        || timeKey(context->struStartTime) > timeKey(context->struStopTime))
        return fail(STORAGE_ERR_INVALID_ARGUMENT);

    std::lock_guard<std::mutex> openLock(m_openMutex);
    const Settings s = settings();
    if (!s.initialised)
        return fail(STORAGE_ERR_NOT_INITIALISED);

    // The same context opened again: the earlier file ends here.
    {
        std::shared_ptr<OpenFile> earlier;
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            for (const auto &file : m_open) {
                if (file->baseName == baseName && file->contextPtr == context)
                    earlier = file;
            }
            if (earlier)
                m_open.erase(std::remove(m_open.begin(), m_open.end(), earlier), m_open.end());
        }
        if (earlier) {
            std::lock_guard<std::mutex> fileLock(earlier->mutex);
            int error = 0;
            if (!finish(*earlier, s.letters, &error))
                report(s.callback, STORAGE_WRITE_ERROR_WRITE_FAILED, baseName, context, error);
        }
    }

    const std::string root = chooseRoot(s);
    if (root.empty()) {
        const int32_t code = t_lastError;
        report(s.callback, STORAGE_WRITE_ERROR_DISK_NOT_WRITABLE, baseName, context, 0);
        return fail(code);
    }

    auto file = std::make_shared<OpenFile>();
    file->baseName = baseName;
    file->contextPtr = context;
    file->context = *context;
    file->root = root;
    file->fileName = finalName(*context);
    const std::string dir = root + "/" + file->baseName;
    file->finalPath = dir + "/" + file->fileName;
    file->tempPath = dir + "/." + file->fileName + "." + std::to_string(::getpid()) + "."
        + std::to_string(++m_tempCounter) + kTempSuffix;
    if (!ensureDirectory(dir)) {
        const int error = errno;
        report(s.callback, STORAGE_WRITE_ERROR_DISK_NOT_WRITABLE, baseName, context, error);
        return fail(STORAGE_ERR_IO);
    }
    file->fd = ::open(file->tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (file->fd < 0) {
        const int error = errno;
        report(s.callback, STORAGE_WRITE_ERROR_DISK_NOT_WRITABLE, baseName, context, error);
        return fail(STORAGE_ERR_IO);
    }

    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_open.push_back(file);
    }
    t_lastError = STORAGE_OK;
    return true;
}

bool Storage::closeFile(const char *baseName, STORAGE_FILE_CONTEXT *context)
{
    if (!baseName || !context)
        return fail(STORAGE_ERR_INVALID_ARGUMENT);
    std::lock_guard<std::mutex> openLock(m_openMutex);
    const std::shared_ptr<OpenFile> file = takeOpen(baseName, context);
    if (!file)
        return fail(STORAGE_ERR_NOT_OPEN);
    const Settings s = settings();
    int error = 0;
    bool ok;
    {
        std::lock_guard<std::mutex> fileLock(file->mutex);
        ok = finish(*file, s.letters, &error);
    }
    if (!ok) {
        report(s.callback, STORAGE_WRITE_ERROR_WRITE_FAILED, baseName, context, error);
        return fail(STORAGE_ERR_IO);
    }
    t_lastError = STORAGE_OK;
    return true;
}

int Storage::write(const char *baseName, int kind, const void *buffer, uint32_t length,
                   STORAGE_FILE_CONTEXT *context)
{
    if (!baseName || !context || (kind != 1 && kind != 2) || (!buffer && length > 0))
        return fail(STORAGE_ERR_INVALID_ARGUMENT);
    const std::shared_ptr<OpenFile> file = findOpen(baseName, context);
    if (!file)
        return fail(STORAGE_ERR_NOT_OPEN);

    const Settings s = settings();
    int error = 0;
    bool written = false;
    bool recheck = false;
    {
        std::lock_guard<std::mutex> fileLock(file->mutex);
        if (file->finished)
            return fail(STORAGE_ERR_NOT_OPEN);
        written = writeAll(file->fd, buffer, length, &error);
        if (written) {
            file->written += length;
            file->sinceCheck += length;
            if (s.overwrite && file->sinceCheck >= kRecheckEvery) {
                file->sinceCheck = 0;
                recheck = true;
            }
        }
    }
    if (!written) {
        report(s.callback, STORAGE_WRITE_ERROR_WRITE_FAILED, baseName, context, error);
        return fail(error == ENOSPC ? STORAGE_ERR_DISK_FULL : STORAGE_ERR_IO);
    }
    if (recheck && cellarix::freeSpace(file->root) < m_reserve)
        makeRoom(file->root, presentRoots(s.letters));
    t_lastError = STORAGE_OK;
    return 1;
}

int Storage::search(const STORAGE_SEARCH_COND *cond, STORAGE_RESULT_NODE **head)
{
    if (head)
        *head = nullptr;
    if (!cond || !head)
        return fail(STORAGE_ERR_INVALID_ARGUMENT);
    if (::memchr(cond->szChannelKey, '\0', sizeof cond->szChannelKey) == nullptr)
        return fail(STORAGE_ERR_INVALID_NAME);
    const std::string key = cond->szChannelKey;
    if (!validBaseName(key.c_str()))
        return fail(STORAGE_ERR_INVALID_NAME);
    const Settings s = settings();
    if (!s.initialised)
        return fail(STORAGE_ERR_NOT_INITIALISED);

    const uint64_t from = timeKey(cond->struStartTime);
    const uint64_t to = timeKey(cond->struStopTime);
    std::vector<Recording> matches;
    for (const std::string &root : presentRoots(s.letters)) {
        recordingsOf(root, key, matches, [&](const Recording &rec) {
            return (cond->dwFileType == 0 || rec.type == cond->dwFileType) && rec.start <= to &&
                   rec.end >= from && rec.path.size() < sizeof(STORAGE_RESULT_NODE::szFilePath);
        });
    }
    std::sort(matches.begin(), matches.end(), olderFirst);

    std::lock_guard<std::mutex> lock(m_searchMutex);
    m_result.reset();
    if (matches.empty())
        return fail(STORAGE_ERR_NOT_FOUND);
    m_result.reset(new (std::nothrow) STORAGE_RESULT_NODE[matches.size() + 1]);
    if (!m_result)
        return fail(STORAGE_ERR_IO);
    STORAGE_RESULT_NODE *nodes = m_result.get();
    std::memset(nodes[0].szFilePath, 0, sizeof nodes[0].szFilePath);
    for (size_t i = 0; i < matches.size(); ++i) {
        STORAGE_RESULT_NODE &node = nodes[i + 1];
        std::memset(node.szFilePath, 0, sizeof node.szFilePath);
        std::memcpy(node.szFilePath, matches[i].path.c_str(), matches[i].path.size());
        nodes[i].pNext = &node;
    }
    nodes[matches.size()].pNext = &nodes[0];
    *head = &nodes[0];
    t_lastError = STORAGE_OK;
    return 1;
}

} // namespace

bool NewCellarixClass(CellarixStorage **storage)
{
    if (!storage)
        return false;
    *storage = new (std::nothrow) Storage();
    return *storage != nullptr;
}

void DelCellarixClass(CellarixStorage **storage)
{
    if (!storage)
        return;
    delete *storage;
    *storage = nullptr;
}
