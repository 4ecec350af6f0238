#include "cellarix.h"
#include "cellarix_diskspace.h"
#include "cellarix_publish.h"

#include "qrm_clock.h"
#include "qrm_drives.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

namespace cellarix {

namespace {

std::mutex g_probeMutex;
DiskSpaceProbe g_probe;

DiskSpace fileSystemSpace(const std::string &folder)
{
    DiskSpace space;
    struct statvfs vfs;
    if (::statvfs(folder.c_str(), &vfs) != 0)
        return space;
    space.free = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
    space.total = static_cast<uint64_t>(vfs.f_blocks) * static_cast<uint64_t>(vfs.f_frsize);
    return space;
}

} // namespace

void setDiskSpaceProbe(DiskSpaceProbe probe)
{
    std::lock_guard<std::mutex> lock(g_probeMutex);
    g_probe = std::move(probe);
}

void setFreeSpaceProbe(FreeSpaceProbe probe)
{
    if (!probe) {
        setDiskSpaceProbe(nullptr);
        return;
    }
    setDiskSpaceProbe([probe](const std::string &folder) {
        DiskSpace space;
        space.free = probe(folder);
        return space;
    });
}

DiskSpace diskSpace(const std::string &folder)
{
    DiskSpaceProbe probe;
    {
        std::lock_guard<std::mutex> lock(g_probeMutex);
        probe = g_probe;
    }
    return probe ? probe(folder) : fileSystemSpace(folder);
}

namespace {

std::mutex g_publishHookMutex;
PublishHook g_publishHook;

} // namespace

void setPublishHook(PublishHook hook)
{
    std::lock_guard<std::mutex> lock(g_publishHookMutex);
    g_publishHook = std::move(hook);
}

// Runs one step of a publish (the hook first); false and *error set when it
// failed.
template <typename Step>
bool publishStep(PublishStep step, const std::string &path, int *error, Step doStep)
{
    PublishHook hook;
    {
        std::lock_guard<std::mutex> lock(g_publishHookMutex);
        hook = g_publishHook;
    }
    const int injected = hook ? hook(step, path) : 0;
    if (injected != 0) {
        *error = injected;
        return false;
    }
    if (doStep() != 0) {
        *error = errno;
        return false;
    }
    return true;
}

} // namespace cellarix

namespace {

constexpr uint64_t kDefaultReserve = 2ULL * 1024 * 1024 * 1024;
// The reserve of a disk is at most this part of its size.
constexpr uint64_t kReserveDiskDivisor = 10;
// While overwriting, a disk's free space is measured again after this many
// bytes written to it (by all its files together), and sooner when the bytes
// written since the last measurement could reach its reserve.
constexpr uint64_t kRecheckEvery = 64ULL * 1024 * 1024;
// A write that finds the disk full while overwriting makes room and is tried
// again at most this many times.
constexpr int kFullDiskRetries = 3;
// Room asked for beyond the rest of such a write (file system overhead).
constexpr uint64_t kFullDiskSlack = 64 * 1024;
// A run ends when no file has been open for this long.
constexpr int64_t kRunQuietGapMs = 10LL * 60 * 1000;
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

// A file's identity on its file system.
using FileId = std::pair<dev_t, ino_t>;

// A backup root: "<drive folder>/QuayholdBackup", known by its folder's
// identity, so that two paths of one folder are one root.
struct Root {
    std::string path;
    FileId id{};
    bool operator==(const Root &other) const { return id == other.id; }
};

struct Recording {
    std::string path;
    Root root;
    std::string base;
    uint64_t start = 0;
    uint64_t end = 0;
    uint32_t type = 0;
    FileId id{};
    struct timespec written {}; // last change of its bytes
    uint64_t freed = 0;         // bytes that deleting it gives back at least
    uint64_t bytes = 0;         // its size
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

// The number written by count digits; false when one is not a digit.
bool digitsValue(const char *digits, size_t count, uint64_t &value)
{
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        if (digits[i] < '0' || digits[i] > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(digits[i] - '0');
    }
    return true;
}

// Parses "<14 digits>_<14 digits>_<type>.mp4"; anything else is not a recording.
bool parseRecordingName(const char *name, size_t length, uint64_t &start, uint64_t &end, uint32_t &type)
{
    const size_t extLength = std::strlen(kExtension);
    if (length < 14 + 1 + 14 + 1 + 1 + extLength || name[14] != '_' || name[29] != '_'
        || std::memcmp(name + length - extLength, kExtension, extLength) != 0)
        return false;
    const size_t typeLength = length - extLength - 30;
    uint64_t typeValue = 0;
    if (typeLength > 10 || !digitsValue(name, 14, start) || !digitsValue(name + 15, 14, end)
        || !digitsValue(name + 30, typeLength, typeValue) || typeValue > UINT32_MAX)
        return false;
    type = static_cast<uint32_t>(typeValue);
    return true;
}

bool parseRecordingName(const std::string &name, Recording &rec)
{
    return parseRecordingName(name.data(), name.size(), rec.start, rec.end, rec.type);
}

bool isRealDirectory(const std::string &path, struct stat *out = nullptr)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (out)
        *out = st;
    return true;
}

bool isRegularFile(const std::string &path, struct stat *out = nullptr)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (out)
        *out = st;
    return true;
}

// Creates dir when missing; true when it is then a directory (not a link).
// *made tells whether this call created it.
bool ensureDirectory(const std::string &dir, struct stat *out = nullptr, bool *made = nullptr)
{
    const bool created = ::mkdir(dir.c_str(), 0755) == 0;
    if (!created && errno != EEXIST)
        return false;
    if (made)
        *made = created;
    return isRealDirectory(dir, out);
}

// Flushes a folder's entries to the disk: 0, or -1 with errno set.
int syncFolder(const std::string &dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    const int rc = ::fsync(fd);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return rc;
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

// Hands each entry of the open folder (with "." and "..") to `each`, read
// straight from the folder in large blocks.
template <typename Each>
void forEachEntry(int fd, Each each)
{
    alignas(struct dirent64) char entries[8192];
    for (;;) {
        const ssize_t got = ::getdents64(fd, entries, sizeof entries);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto *e = reinterpret_cast<const struct dirent64 *>(entries + at);
            at += e->d_reclen;
            each(*e);
        }
    }
}

// Appends to `found` the recordings of one base name under one backup root
// that `keep` accepts and that are regular files (links are skipped).
template <typename Keep>
void recordingsOf(const Root &root, const std::string &base, std::vector<Recording> &found, Keep keep)
{
    const std::string dir = root.path + "/" + base;
    // Opened without following a link: a link in its place is not a folder
    // of recordings. Its entries are looked up through the open folder.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    std::vector<std::string> names;
    forEachEntry(fd, [&names](const struct dirent64 &e) {
        if (std::strcmp(e.d_name, ".") != 0 && std::strcmp(e.d_name, "..") != 0)
            names.emplace_back(e.d_name);
    });
    for (const std::string &name : names) {
        Recording rec;
        if (!parseRecordingName(name, rec))
            continue;
        rec.path = dir + "/" + name;
        rec.root = root;
        rec.base = base;
        struct stat st;
        if (!keep(rec) || ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        rec.id = FileId(st.st_dev, st.st_ino);
        rec.written = st.st_mtim;
        // Another link keeps the bytes; otherwise count what is surely
        // allocated to the file.
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        const uint64_t allocated = static_cast<uint64_t>(st.st_blocks) * 512;
        rec.freed = st.st_nlink > 1 ? 0 : std::min(size, allocated);
        rec.bytes = size;
        found.push_back(rec);
    }
    ::close(fd);
}

// The recordings of every base name under one backup root.
std::vector<Recording> recordingsUnder(const Root &root)
{
    std::vector<Recording> found;
    for (const std::string &base : entriesOf(root.path))
        recordingsOf(root, base, found, [](const Recording &) { return true; });
    return found;
}

bool writtenEarlier(const Recording &a, const Recording &b)
{
    if (a.written.tv_sec != b.written.tv_sec)
        return a.written.tv_sec < b.written.tv_sec;
    if (a.written.tv_nsec != b.written.tv_nsec)
        return a.written.tv_nsec < b.written.tv_nsec;
    return a.path < b.path;
}

bool processAlive(long pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

bool endsWith(const std::string &text, const char *end)
{
    const size_t length = std::strlen(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

// The process that wrote a temporary file, from the end of its name
// "<...>.<pid>.<n>.part" (0 when the name does not say).
long tempFileOwner(const std::string &name)
{
    if (!endsWith(name, kTempSuffix))
        return 0;
    const std::string stem = name.substr(0, name.size() - std::strlen(kTempSuffix));
    const size_t counterDot = stem.rfind('.');
    const size_t pidDot =
        counterDot == std::string::npos || counterDot == 0 ? std::string::npos : stem.rfind('.', counterDot - 1);
    if (pidDot == std::string::npos || !allDigits(stem, pidDot + 1, counterDot - pidDot - 1))
        return 0;
    return std::strtol(stem.substr(pidDot + 1, counterDot - pidDot - 1).c_str(), nullptr, 10);
}

const char *const kOpenFolder = "..open-files";
const char *const kSweptMark = "swept";

// Looks through every camera folder of the root for temporary files that
// builds before this one left there (".<final name>.<pid>.<n>.part") by
// processes that no longer run, and removes them. False when stopped before
// the end.
bool removeStaleTempFiles(const Root &root, const std::atomic<bool> &stop)
{
    for (const std::string &base : entriesOf(root.path)) {
        if (stop.load())
            return false;
        const std::string dir = root.path + "/" + base;
        if (base == kOpenFolder || !isRealDirectory(dir))
            continue;
        for (const std::string &name : entriesOf(dir)) {
            const long pid = name[0] == '.' ? tempFileOwner(name) : 0;
            const std::string path = dir + "/" + name;
            if (pid != 0 && pid != static_cast<long>(::getpid()) && !processAlive(pid) && isRegularFile(path))
                ::unlink(path.c_str());
        }
    }
    return true;
}

// ---- Files being written --------------------------------------------------------
//
// A file is written under a temporary name in one folder of its root,
//   <root>/..open-files/<base name>.<final name>.<pid>.<n>.part
// and renamed into its base name's folder when it is published. Its writer
// holds an exclusive lock on it while it writes (the lock ends with the
// writer's process), so a start takes the files of that folder whose lock
// it can get for left-overs of an interrupted write and removes them,
// without looking through the camera folders. No base name can name the
// folder (base names never hold "..").
//
// Builds before this one wrote their temporary files into the camera
// folders. A root whose folder lacks the mark "swept" (an empty folder) may
// hold such left-overs: its folders are looked through once, in the
// background, and the mark is made when that is done.

// Removes the files of the root's open-files folder that no writer holds.
// True when the root has been looked through for older left-overs (its mark
// is there).
bool removeLeftOverFiles(const Root &root)
{
    const std::string folder = root.path + "/" + kOpenFolder;
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return false;
    for (const std::string &name : entriesOf(folder)) {
        if (!endsWith(name, kTempSuffix))
            continue;
        const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Locked: its writer is at work. Unlocked, it may have been published
        // or removed since it was opened here: then it is no longer the file
        // of that name. This process's own files are never left-overs (on a
        // file system that locks per process, its lock does not keep them).
        struct stat held;
        struct stat named;
        if (tempFileOwner(name) != static_cast<long>(::getpid()) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
            && ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino)
            ::unlinkat(folderFd, name.c_str(), 0);
        ::close(fd);
    }
    struct stat mark;
    const bool swept = ::fstatat(folderFd, kSweptMark, &mark, AT_SYMLINK_NOFOLLOW) == 0;
    ::close(folderFd);
    return swept;
}

// The open-files folder of a root, made when missing (its entry then
// flushed to the disk). False with errno set when it cannot be.
bool ensureOpenFolder(const Root &root)
{
    const std::string folder = root.path + "/" + kOpenFolder;
    bool made = false;
    if (!ensureDirectory(folder, nullptr, &made))
        return false;
    return !made || syncFolder(root.path) == 0;
}

// Marks the root as looked through.
void markSwept(const Root &root)
{
    if (!ensureOpenFolder(root))
        return;
    const std::string folder = root.path + "/" + kOpenFolder;
    if (::mkdir((folder + "/" + kSweptMark).c_str(), 0755) == 0)
        syncFolder(folder);
}

// Keeps a disk's free space while its files are written (overwrite on):
// told before bytes go to the disk and after they went, and asked to make
// room when a write found the disk full.
class SpaceKeeper {
public:
    virtual void beforeWrite(uint64_t bytes) = 0;
    virtual void afterWrite(uint64_t bytes) = 0;
    // True when room was made, so that the rest of the write may be tried
    // again.
    virtual bool afterFull(uint64_t remaining) = 0;

protected:
    ~SpaceKeeper() = default;
};

// Writes first and then second (either may be empty) in as few calls as the
// file system allows. With a keeper, a full disk is made room on and the
// rest tried again (a few times) before the write fails.
bool writeAll(int fd, const void *first, size_t firstLength, const void *second = nullptr, size_t secondLength = 0,
              int *error = nullptr, SpaceKeeper *keeper = nullptr)
{
    struct iovec parts[2] = {{const_cast<void *>(first), firstLength}, {const_cast<void *>(second), secondLength}};
    struct iovec *part = parts;
    int count = 2;
    while (count > 0 && part->iov_len == 0) {
        ++part;
        --count;
    }
    const uint64_t total = static_cast<uint64_t>(firstLength) + secondLength;
    if (keeper && total > 0)
        keeper->beforeWrite(total);
    struct Written {
        SpaceKeeper *keeper;
        uint64_t total;
        ~Written()
        {
            if (keeper && total > 0)
                keeper->afterWrite(total);
        }
    } written{keeper, total};
    int fullRetries = 0;
    while (count > 0) {
        const ssize_t n = ::writev(fd, part, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int cause = n < 0 ? errno : ENOSPC;
            if (cause == ENOSPC && keeper && fullRetries < kFullDiskRetries) {
                uint64_t remaining = 0;
                for (int i = 0; i < count; ++i)
                    remaining += part[i].iov_len;
                if (keeper->afterFull(remaining)) {
                    ++fullRetries;
                    continue;
                }
            }
            if (error)
                *error = cause;
            return false;
        }
        size_t done = static_cast<size_t>(n);
        while (count > 0 && done >= part->iov_len) {
            done -= part->iov_len;
            ++part;
            --count;
        }
        if (count > 0) {
            part->iov_base = static_cast<char *>(part->iov_base) + done;
            part->iov_len -= done;
        }
    }
    return true;
}

bool sameSpan(const STORAGE_FILE_CONTEXT &a, const STORAGE_FILE_CONTEXT &b)
{
    return timeKey(a.struStartTime) == timeKey(b.struStartTime) && timeKey(a.struStopTime) == timeKey(b.struStopTime)
        && a.dwFileType == b.dwFileType;
}

// The reserve of a disk: the configured one, but at most a tenth of the disk.
uint64_t reserveOf(const cellarix::DiskSpace &space, uint64_t reserve)
{
    if (space.total == 0)
        return reserve;
    return std::min(reserve, space.total / kReserveDiskDivisor);
}

struct OpenFile {
    std::mutex mutex; // guards the fields below the key
    // Key (fixed while the file is in the open table).
    std::string baseName;
    const STORAGE_FILE_CONTEXT *contextPtr = nullptr;
    STORAGE_FILE_CONTEXT context{};
    // Its close has begun (set once, under the state lock): it stays in the
    // open table, its span busy and its recording kept, until the close has
    // published or discarded it, but no call finds it through its context.
    std::atomic<bool> closing{false};
    // File.
    Root root;
    std::string tempPath;
    std::string finalPath;
    std::string fileName;
    bool newFolder = false; // the open made the base name's folder
    int fd = -1;
    bool finished = false;
    bool failed = false; // a write failed or was short: the file is never published
    uint64_t written = 0; // bytes accepted, gathered ones included
    // The free space of the file's disk, kept while overwriting (else null).
    std::shared_ptr<SpaceKeeper> keeper;
    // Bytes are gathered here and reach the file in whole blocks (the last,
    // shorter part when the file is published). Without a block each write
    // goes to the file at once.
    std::unique_ptr<char[]> block;
    size_t blockSize = 0;
    size_t gathered = 0;

    // Appends bytes to the file through the block.
    bool append(const char *bytes, size_t length, int *error)
    {
        if (!block)
            return writeAll(fd, bytes, length, nullptr, 0, error, keeper.get());
        const size_t total = gathered + length;
        if (total < blockSize) {
            std::memcpy(block.get() + gathered, bytes, length);
            gathered = total;
            return true;
        }
        // The gathered bytes and as much of the new ones as fills whole
        // blocks go out in one call; the rest waits for the next block.
        const size_t now = length - total % blockSize;
        if (!writeAll(fd, block.get(), gathered, bytes, now, error, keeper.get()))
            return false;
        gathered = length - now;
        std::memcpy(block.get(), bytes + now, gathered);
        return true;
    }

    // Writes the bytes still gathered (only when keep).
    bool flush(bool keep, int *error)
    {
        const bool ok = !keep || gathered == 0 || writeAll(fd, block.get(), gathered, nullptr, 0, error, keeper.get());
        gathered = 0;
        return ok;
    }
};

struct Settings {
    bool initialised = false;
    std::vector<char> letters;
    bool overwrite = false;
    STORAGE_WRITE_ERROR_CALLBACK callback = nullptr;
    size_t blockSize = 0;
};

// Largest block a file gathers before it is written.
constexpr uint32_t kMaxBlockSizeKB = 16 * 1024;

// How a file ended.
enum class Ending { Published, Kept, Discarded, Failed, AlreadyEnded };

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
    int searchKeys(const STORAGE_SEARCH_COND *cond, const char *const *keys, size_t keyCount,
                   const uint32_t *types, size_t typeCount, FoundCallback found, void *user) override;
    void setReserve(uint64_t bytes) override { m_reserve = bytes; }
    int32_t lastError() override { return t_lastError; }

private:
    Settings settings();
    // The present roots of the letters, each folder once.
    std::vector<Root> presentRoots(const std::vector<char> &letters) const;
    // Whether the disk has its reserve and `need` bytes more free.
    bool hasRoom(const Root &root, uint64_t need = 0) const;
    // A backup root that can hold the file and has room for it, making room
    // first when overwrite is on. Empty path (and error set) when there is none.
    Root chooseRoot(const Settings &s, const std::string &relativePath);
    // The recordings of root that overwrite may delete, earliest written
    // first: neither those of the current run nor those of a span open for
    // writing. Caller holds m_roomMutex.
    std::vector<Recording> deletable(const Root &root);
    // Deletes recordings of root, earliest written first, until it has room
    // for `need` bytes more; deletes nothing when their bytes could not make
    // enough room. Caller holds m_roomMutex.
    bool makeRoom(const Root &root, uint64_t need = 0);
    class DiskRoom;
    // The keeper of the root's free space for the files written there.
    std::shared_ptr<SpaceKeeper> keeperOf(const Root &root);
    // Removes the file from the open table; notes when the table gets empty.
    void forget(const std::shared_ptr<OpenFile> &file);
    // Whether the recording's span is open for writing (or being opened)
    // under its base name. Caller holds m_stateMutex.
    bool spanOpenLocked(const Recording &rec) const;
    // Deletes the recording unless its span is open for writing; true when
    // it was deleted.
    bool deleteUnlessOpen(const Recording &rec);
    std::shared_ptr<OpenFile> findOpen(const char *baseName, const STORAGE_FILE_CONTEXT *context);
    // The open file a write goes to: the one this thread found for the same
    // base name and context last time while it is still open, otherwise
    // looked up in the open table (and remembered when found by its context).
    // With lookUp the remembered file is passed over.
    std::shared_ptr<OpenFile> writeTarget(const char *baseName, const STORAGE_FILE_CONTEXT *context, bool lookUp,
                                          bool &remembered);
    // Closes the file; publishes it when asked and whole, otherwise removes it.
    Ending finish(OpenFile &file, bool publish, const std::vector<char> &letters, int *error);
    // Stops the look through the roots' folders and waits for it.
    void stopSweep();
    void report(STORAGE_WRITE_ERROR_CALLBACK callback, int kind, const char *baseName,
                const STORAGE_FILE_CONTEXT *context, int systemError);
    // Blocks of ended files are kept for the next ones: the first fill of a
    // fresh block costs a page fault per page.
    std::unique_ptr<char[]> takeBlock(size_t size);
    void giveBlock(std::unique_ptr<char[]> block, size_t size);

    std::mutex m_openMutex;  // one open, release or start of a close at a time
    std::mutex m_stateMutex; // m_settings, m_open, m_runFiles, m_idleSinceMs
    std::mutex m_roomMutex;  // one deletion sweep at a time
    std::mutex m_searchMutex;
    std::mutex m_blockMutex; // m_idleBlocks
    std::vector<std::unique_ptr<char[]>> m_idleBlocks;
    size_t m_idleBlockSize = 0;
    Settings m_settings;
    std::vector<std::shared_ptr<OpenFile>> m_open;
    // The free-space keepers of the roots written while overwriting.
    std::vector<std::shared_ptr<DiskRoom>> m_rooms;
    // The file being opened (one open at a time), before it joins m_open:
    // making room for it never deletes the recording it may replace.
    std::shared_ptr<OpenFile> m_opening;
    // Recordings published in the current run, never deleted to make room.
    std::set<FileId> m_runFiles;
    // When the open table last became empty (clock seam); a run began before.
    int64_t m_idleSinceMs = INT64_MIN / 2;
    std::atomic<uint64_t> m_reserve{kDefaultReserve};
    // Looks through the roots that were never looked through (background).
    std::thread m_sweep;
    std::atomic<bool> m_stopSweep{false};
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

std::vector<Root> Storage::presentRoots(const std::vector<char> &letters) const
{
    std::vector<Root> roots;
    for (char letter : letters) {
        Root root;
        root.path = qrm::driveBackupRoot(letter);
        struct stat st;
        if (root.path.empty() || !ensureDirectory(root.path, &st))
            continue;
        root.id = FileId(st.st_dev, st.st_ino);
        if (std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(root);
    }
    return roots;
}

bool Storage::hasRoom(const Root &root, uint64_t need) const
{
    const cellarix::DiskSpace space = cellarix::diskSpace(root.path);
    return space.free >= reserveOf(space, m_reserve) + need;
}

// The free space of one disk while its files are written with overwrite on.
// Every file written there counts its bytes here before they reach the disk,
// so that the files together never pass the reserve between two
// measurements: when the bytes since the last one could reach the reserve
// (or after kRecheckEvery bytes) the disk is measured again, and when it has
// no room for the next bytes, room is made first. The writers of the disk
// wait meanwhile.
class Storage::DiskRoom final : public SpaceKeeper {
public:
    DiskRoom(Storage *storage, Root root) : m_storage(storage), m_root(std::move(root)) {}
    const Root &root() const { return m_root; }

    void beforeWrite(uint64_t bytes) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_measured || m_spent >= kRecheckEvery || m_spent + bytes + m_reserve > m_free) {
            measure();
            if (m_free < m_reserve + bytes && m_hopelessFor == 0) {
                if (!makeRoom(bytes))
                    m_hopelessFor = kRecheckEvery; // try again after as many bytes more
                measure();
            }
        }
        m_spent += bytes;
        m_inFlight += bytes;
        m_hopelessFor -= std::min(m_hopelessFor, bytes);
    }

    void afterWrite(uint64_t bytes) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inFlight -= std::min(m_inFlight, bytes);
    }

    bool afterFull(uint64_t remaining) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Nothing could be deleted a moment ago: the file fails at once.
        const bool made = m_hopelessFor == 0 && makeRoom(remaining + kFullDiskSlack);
        if (!made)
            m_hopelessFor = kRecheckEvery;
        measure();
        return made;
    }

private:
    bool makeRoom(uint64_t need)
    {
        std::lock_guard<std::mutex> room(m_storage->m_roomMutex);
        return m_storage->makeRoom(m_root, need);
    }

    // The bytes of writes under way may or may not be in the figure yet:
    // they count as not.
    void measure()
    {
        const cellarix::DiskSpace space = cellarix::diskSpace(m_root.path);
        m_free = space.free;
        m_reserve = reserveOf(space, m_storage->m_reserve);
        m_spent = m_inFlight;
        m_measured = true;
    }

    Storage *const m_storage;
    const Root m_root;
    std::mutex m_mutex;
    bool m_measured = false;
    uint64_t m_free = 0;
    uint64_t m_reserve = 0;
    uint64_t m_spent = 0;    // bytes written (or being written) since the measurement
    uint64_t m_inFlight = 0; // bytes of writes under way
    // Bytes still to be written before a failed sweep is tried again.
    uint64_t m_hopelessFor = 0;
};

std::shared_ptr<SpaceKeeper> Storage::keeperOf(const Root &root)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    for (const auto &room : m_rooms) {
        if (room->root() == root)
            return room;
    }
    m_rooms.push_back(std::make_shared<DiskRoom>(this, root));
    return m_rooms.back();
}

void Storage::report(STORAGE_WRITE_ERROR_CALLBACK callback, int kind, const char *baseName,
                     const STORAGE_FILE_CONTEXT *context, int systemError)
{
    if (callback)
        callback(kind, baseName, context, systemError);
}

std::unique_ptr<char[]> Storage::takeBlock(size_t size)
{
    {
        std::lock_guard<std::mutex> lock(m_blockMutex);
        if (size == m_idleBlockSize && !m_idleBlocks.empty()) {
            std::unique_ptr<char[]> block = std::move(m_idleBlocks.back());
            m_idleBlocks.pop_back();
            return block;
        }
    }
    return std::unique_ptr<char[]>(new (std::nothrow) char[size]);
}

void Storage::giveBlock(std::unique_ptr<char[]> block, size_t size)
{
    constexpr size_t kMaxIdleBlocks = 32;
    if (!block)
        return;
    std::lock_guard<std::mutex> lock(m_blockMutex);
    if (size != m_idleBlockSize) {
        m_idleBlocks.clear();
        m_idleBlockSize = size;
    }
    if (m_idleBlocks.size() < kMaxIdleBlocks)
        m_idleBlocks.push_back(std::move(block));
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

    const std::vector<Root> roots = presentRoots(letters);
    if (roots.empty())
        return fail(STORAGE_ERR_NO_DISK);
    // The files of interrupted writes are in each root's open-files folder;
    // only a root that was never looked through has its camera folders
    // looked through, in the background.
    std::vector<Root> unswept;
    for (const Root &root : roots) {
        if (!removeLeftOverFiles(root))
            unswept.push_back(root);
    }
    if (!unswept.empty()) {
        m_stopSweep = false;
        m_sweep = std::thread([this, unswept] {
            for (const Root &root : unswept) {
                if (!removeStaleTempFiles(root, m_stopSweep))
                    return;
                markSwept(root);
            }
        });
    }

    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_settings.initialised = true;
        m_settings.letters = letters;
        m_settings.overwrite = param->byOverwrite != 0;
        m_settings.callback = param->pfnWriteError;
        m_settings.blockSize = static_cast<size_t>(std::min(param->dwBlockSizeKB, kMaxBlockSizeKB)) * 1024;
    }
    t_lastError = STORAGE_OK;
    return true;
}

void Storage::stopSweep()
{
    if (!m_sweep.joinable())
        return;
    m_stopSweep = true;
    m_sweep.join();
    m_stopSweep = false;
}

void Storage::release()
{
    std::lock_guard<std::mutex> openLock(m_openMutex);
    stopSweep();
    std::vector<std::shared_ptr<OpenFile>> open;
    std::vector<char> letters;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        open.swap(m_open);
        letters = m_settings.letters;
        m_settings = Settings();
        m_rooms.clear();
        m_runFiles.clear();
        m_idleSinceMs = INT64_MIN / 2;
    }
    // Files still open are incomplete.
    for (const auto &file : open) {
        std::lock_guard<std::mutex> fileLock(file->mutex);
        int error = 0;
        finish(*file, false, letters, &error);
    }

    std::lock_guard<std::mutex> searchLock(m_searchMutex);
    m_result.reset();
    std::lock_guard<std::mutex> blockLock(m_blockMutex);
    m_idleBlocks.clear();
}

std::vector<Recording> Storage::deletable(const Root &root)
{
    std::vector<Recording> recordings = recordingsUnder(root);
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        recordings.erase(std::remove_if(recordings.begin(), recordings.end(),
                                        [&](const Recording &rec) {
                                            return m_runFiles.count(rec.id) > 0 || spanOpenLocked(rec);
                                        }),
                         recordings.end());
    }
    std::sort(recordings.begin(), recordings.end(), writtenEarlier);
    return recordings;
}

bool Storage::makeRoom(const Root &root, uint64_t need)
{
    if (hasRoom(root, need))
        return true;
    const std::vector<Recording> recordings = deletable(root);
    cellarix::DiskSpace space = cellarix::diskSpace(root.path);
    uint64_t reachable = space.free;
    for (const Recording &rec : recordings)
        reachable += rec.freed;
    if (reachable < reserveOf(space, m_reserve) + need)
        return false; // deleting all of them would not be enough: keep them
    for (const Recording &rec : recordings) {
        // A span may have been opened since the list was made.
        if (deleteUnlessOpen(rec) && hasRoom(root, need))
            return true;
    }
    return hasRoom(root, need);
}

bool Storage::spanOpenLocked(const Recording &rec) const
{
    auto writes = [&](const std::shared_ptr<OpenFile> &file) {
        return file && file->baseName == rec.base && timeKey(file->context.struStartTime) == rec.start
            && timeKey(file->context.struStopTime) == rec.end && file->context.dwFileType == rec.type;
    };
    return writes(m_opening) || std::any_of(m_open.begin(), m_open.end(), writes);
}

bool Storage::deleteUnlessOpen(const Recording &rec)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (spanOpenLocked(rec))
        return false;
    return ::unlink(rec.path.c_str()) == 0;
}

Root Storage::chooseRoot(const Settings &s, const std::string &relativePath)
{
    std::vector<Root> roots = presentRoots(s.letters);
    if (roots.empty()) {
        fail(STORAGE_ERR_NO_DISK);
        return Root();
    }
    // Only where search can return the file.
    roots.erase(std::remove_if(roots.begin(), roots.end(),
                               [&](const Root &root) {
                                   return root.path.size() + 1 + relativePath.size() > STORAGE_MAX_PATH;
                               }),
                roots.end());
    if (roots.empty()) {
        fail(STORAGE_ERR_PATH_TOO_LONG);
        return Root();
    }
    for (const Root &root : roots) {
        if (hasRoom(root))
            return root;
    }
    if (s.overwrite) {
        std::lock_guard<std::mutex> lock(m_roomMutex);
        // Of the disks that can gain room, the one whose earliest written
        // recording is the earliest.
        const Root *best = nullptr;
        Recording bestFirst;
        for (const Root &root : roots) {
            if (hasRoom(root))
                return root; // another sweep made room meanwhile
            const std::vector<Recording> recordings = deletable(root);
            const cellarix::DiskSpace space = cellarix::diskSpace(root.path);
            uint64_t reachable = space.free;
            for (const Recording &rec : recordings)
                reachable += rec.freed;
            if (recordings.empty() || reachable < reserveOf(space, m_reserve))
                continue;
            if (!best || writtenEarlier(recordings.front(), bestFirst)) {
                best = &root;
                bestFirst = recordings.front();
            }
        }
        if (best && makeRoom(*best))
            return *best;
    }
    fail(STORAGE_ERR_DISK_FULL);
    return Root();
}

std::shared_ptr<OpenFile> Storage::findOpen(const char *baseName, const STORAGE_FILE_CONTEXT *context)
{
    // A context is its own key: a record whose open was refused (or a copy
    // of one that is open) holds no file, whatever span it names.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    for (const auto &file : m_open) {
        if (file->contextPtr == context && file->baseName == baseName && !file->closing)
            return file;
    }
    return nullptr;
}

void Storage::forget(const std::shared_ptr<OpenFile> &file)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_open.erase(std::remove(m_open.begin(), m_open.end(), file), m_open.end());
    if (m_open.empty())
        m_idleSinceMs = qrm::nowMs();
}

Ending Storage::finish(OpenFile &file, bool publish, const std::vector<char> &letters, int *error)
{
    if (file.finished)
        return Ending::AlreadyEnded;
    file.finished = true;
    // Only a file that is to be published needs its last gathered bytes,
    // and its bytes reach the disk before it gets its name: after a power
    // loss a recording under its final name is whole.
    const bool flushed = file.flush(publish && !file.failed, error);
    giveBlock(std::move(file.block), file.blockSize);
    const bool synced = !publish || file.failed || !flushed || file.written == 0
        || publishStep(cellarix::PublishStep::SyncFile, file.tempPath, error,
                       [&] { return ::fdatasync(file.fd); });
    // The file stays locked until it has its final name or is gone, so that
    // no start takes it for a left-over meanwhile.
    struct LockHolder {
        int fd;
        ~LockHolder()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } holder{::fcntl(file.fd, F_DUPFD_CLOEXEC, 0)};
    const bool closed = ::close(file.fd) == 0;
    if (!closed && flushed && synced)
        *error = errno;
    file.fd = -1;
    if (!publish || file.failed || !flushed || !synced || !closed) {
        ::unlink(file.tempPath.c_str());
        return publish ? Ending::Failed : Ending::Discarded;
    }
    if (file.written == 0) {
        // Nothing arrived: keep whatever earlier recording of the span exists.
        ::unlink(file.tempPath.c_str());
        return Ending::Kept;
    }
    if (!publishStep(cellarix::PublishStep::Rename, file.finalPath, error,
                     [&] { return ::rename(file.tempPath.c_str(), file.finalPath.c_str()); })) {
        ::unlink(file.tempPath.c_str());
        return Ending::Failed;
    }
    struct stat published {};
    const bool known = isRegularFile(file.finalPath, &published);
    if (known) {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_runFiles.insert(FileId(published.st_dev, published.st_ino));
    }
    // The new name is on the disk (and the folder's own entry, when this
    // file made the folder) before the file counts as stored. Should that
    // fail, the file keeps its name but the close fails, and the copies on
    // other disks stay.
    const std::string folder = file.root.path + "/" + file.baseName;
    if (!publishStep(cellarix::PublishStep::SyncFolder, folder, error, [&] {
            return syncFolder(folder) != 0 || (file.newFolder && syncFolder(file.root.path) != 0) ? -1 : 0;
        }))
        return Ending::Failed;
    // The new recording replaces its span's copies on the other disks.
    const std::string relative = "/" + file.baseName + "/" + file.fileName;
    for (const Root &root : presentRoots(letters)) {
        if (root == file.root)
            continue;
        const std::string other = root.path + relative;
        struct stat st;
        if (known && isRegularFile(other, &st) && !(st.st_dev == published.st_dev && st.st_ino == published.st_ino))
            ::unlink(other.c_str());
    }
    return Ending::Published;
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

    // The same context opened again: the earlier file is given up. Another
    // context writing the same span keeps it to itself.
    std::shared_ptr<OpenFile> earlier;
    bool busy = false;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        for (const auto &file : m_open) {
            if (file->baseName != baseName)
                continue;
            if (file->contextPtr == context && !file->closing)
                earlier = file;
            else if (sameSpan(file->context, *context))
                busy = true; // another writer, or a close still publishing it
        }
    }
    if (earlier) {
        forget(earlier);
        std::lock_guard<std::mutex> fileLock(earlier->mutex);
        int error = 0;
        finish(*earlier, false, s.letters, &error);
    }
    if (busy)
        return fail(STORAGE_ERR_BUSY);

    // A file opened after a quiet spell begins a new run.
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (m_open.empty() && qrm::nowMs() - m_idleSinceMs >= kRunQuietGapMs)
            m_runFiles.clear();
    }

    auto file = std::make_shared<OpenFile>();
    file->baseName = baseName;
    file->contextPtr = context;
    file->context = *context;
    file->fileName = finalName(*context);
    // Making room for the file never deletes the recording it may replace.
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_opening = file;
    }
    struct OpeningEnds {
        Storage *storage;
        ~OpeningEnds()
        {
            std::lock_guard<std::mutex> lock(storage->m_stateMutex);
            storage->m_opening.reset();
        }
    } openingEnds{this};
    const Root root = chooseRoot(s, file->baseName + "/" + file->fileName);
    if (root.path.empty()) {
        const int32_t code = t_lastError;
        report(s.callback, STORAGE_WRITE_ERROR_DISK_NOT_WRITABLE, baseName, context, 0);
        return fail(code);
    }
    file->root = root;
    if (s.overwrite)
        file->keeper = keeperOf(root);
    const std::string dir = root.path + "/" + file->baseName;
    file->finalPath = dir + "/" + file->fileName;
    if (!ensureDirectory(dir, nullptr, &file->newFolder) || !ensureOpenFolder(root)) {
        const int error = errno;
        report(s.callback, STORAGE_WRITE_ERROR_DISK_NOT_WRITABLE, baseName, context, error);
        return fail(STORAGE_ERR_IO);
    }
    // The temporary file, locked while it is written, so that no start takes
    // it for a left-over. A start that took it first (between its making and
    // its lock) removes it: then another name is taken.
    static std::atomic<uint64_t> s_tempCounter{0}; // unique in the process
    int error = 0;
    for (int attempt = 0; attempt < 8 && file->fd < 0; ++attempt) {
        file->tempPath = root.path + "/" + kOpenFolder + "/" + file->baseName + "." + file->fileName + "."
            + std::to_string(::getpid()) + "." + std::to_string(++s_tempCounter) + kTempSuffix;
        file->fd = ::open(file->tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (file->fd < 0) {
            error = errno;
            if (error != EEXIST)
                break;
        } else if (::flock(file->fd, LOCK_EX | LOCK_NB) != 0) {
            error = errno;
            ::close(file->fd);
            file->fd = -1;
        }
    }
    if (file->fd < 0) {
        report(s.callback, STORAGE_WRITE_ERROR_DISK_NOT_WRITABLE, baseName, context, error);
        return fail(STORAGE_ERR_IO);
    }

    // Without memory for a block the file is written without gathering.
    if (s.blockSize > 0) {
        file->block = takeBlock(s.blockSize);
        file->blockSize = file->block ? s.blockSize : 0;
    }

    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_open.push_back(file);
        m_opening.reset();
    }
    t_lastError = STORAGE_OK;
    return true;
}

bool Storage::closeFile(const char *baseName, STORAGE_FILE_CONTEXT *context)
{
    if (!baseName || !context)
        return fail(STORAGE_ERR_INVALID_ARGUMENT);
    const bool publish = context->byFlag == STORAGE_FILE_COMPLETE;
    std::shared_ptr<OpenFile> file;
    {
        std::lock_guard<std::mutex> openLock(m_openMutex);
        file = findOpen(baseName, context);
        if (!file)
            return fail(STORAGE_ERR_NOT_OPEN);
        std::lock_guard<std::mutex> lock(m_stateMutex);
        file->closing = true;
    }
    // The file is flushed and published without holding up the other
    // files' opens and closes: their flushes reach the disk side by side.
    const Settings s = settings();
    int error = 0;
    Ending ending;
    bool hadFailedWrite;
    {
        std::lock_guard<std::mutex> fileLock(file->mutex);
        hadFailedWrite = file->failed;
        ending = finish(*file, publish, s.letters, &error);
    }
    forget(file);
    if (ending == Ending::AlreadyEnded)
        return fail(STORAGE_ERR_NOT_OPEN); // a release discarded it meanwhile
    if (ending != Ending::Failed) {
        t_lastError = STORAGE_OK;
        return true;
    }
    if (hadFailedWrite)
        return fail(STORAGE_ERR_INCOMPLETE); // reported when the write failed
    report(s.callback, STORAGE_WRITE_ERROR_WRITE_FAILED, baseName, context, error);
    return fail(error == ENOSPC ? STORAGE_ERR_DISK_FULL : STORAGE_ERR_IO);
}

std::shared_ptr<OpenFile> Storage::writeTarget(const char *baseName, const STORAGE_FILE_CONTEXT *context,
                                              bool lookUp, bool &remembered)
{
    // One entry per thread: a playback's data arrives on its own thread, so
    // each download finds its file once and then goes straight to it.
    struct Last {
        const Storage *storage = nullptr;
        const STORAGE_FILE_CONTEXT *context = nullptr;
        std::shared_ptr<OpenFile> file;
    };
    static thread_local Last t_last;
    if (!lookUp && t_last.storage == this && t_last.context == context && t_last.file
        && t_last.file->baseName == baseName) {
        remembered = true;
        return t_last.file;
    }
    remembered = false;
    std::shared_ptr<OpenFile> file = findOpen(baseName, context);
    t_last = file ? Last{this, context, file} : Last();
    return file;
}

int Storage::write(const char *baseName, int kind, const void *buffer, uint32_t length,
                   STORAGE_FILE_CONTEXT *context)
{
    if (!baseName || !context || (kind != 1 && kind != 2) || (!buffer && length > 0))
        return fail(STORAGE_ERR_INVALID_ARGUMENT);

    bool remembered = false;
    std::shared_ptr<OpenFile> file = writeTarget(baseName, context, false, remembered);
    std::unique_lock<std::mutex> fileLock;
    for (;;) {
        if (!file)
            return fail(STORAGE_ERR_NOT_OPEN);
        fileLock = std::unique_lock<std::mutex>(file->mutex);
        if (!file->finished && !file->closing)
            break;
        fileLock.unlock();
        if (!remembered)
            return fail(STORAGE_ERR_NOT_OPEN);
        // The remembered file has ended since: the context may name a new one.
        file = writeTarget(baseName, context, true, remembered);
    }

    // A gap in the stream cannot be mended: nothing more goes in.
    if (file->failed)
        return fail(STORAGE_ERR_INCOMPLETE);
    int error = 0;
    // While overwriting, the bytes that reach the disk make room for
    // themselves first (the file's keeper).
    const bool written = file->append(static_cast<const char *>(buffer), length, &error);
    if (written)
        file->written += length;
    else
        file->failed = true;
    fileLock.unlock();

    if (!written) {
        report(settings().callback, STORAGE_WRITE_ERROR_WRITE_FAILED, baseName, context, error);
        return fail(error == ENOSPC ? STORAGE_ERR_DISK_FULL : STORAGE_ERR_IO);
    }
    t_lastError = STORAGE_OK;
    return 1;
}

// A recording a search lists.
struct Match {
    std::string path;
    uint64_t start = 0;
    uint64_t end = 0;
    uint64_t bytes = 0;
};

bool matchOrder(const Match &a, const Match &b)
{
    if (a.start != b.start)
        return a.start < b.start;
    if (a.end != b.end)
        return a.end < b.end;
    return a.path < b.path;
}

// The backup roots of a search, each open once for the whole search.
struct SearchRoots {
    explicit SearchRoots(const std::vector<Root> &roots) : roots(roots)
    {
        for (const Root &root : roots)
            fds.push_back(::open(root.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    ~SearchRoots()
    {
        for (int fd : fds) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    SearchRoots(const SearchRoots &) = delete;
    SearchRoots &operator=(const SearchRoots &) = delete;

    const std::vector<Root> &roots;
    std::vector<int> fds;
};

// The recordings of the base name under the roots whose span overlaps
// [from, to], for each of the types (0: every type), each list in start
// order. Each folder is read once, whatever the number of types.
void matchesOf(const SearchRoots &roots, const char *key, uint64_t from, uint64_t to, const uint32_t *types,
               size_t typeCount, std::vector<std::vector<Match>> &lists)
{
    lists.assign(typeCount, std::vector<Match>());
    for (size_t r = 0; r < roots.roots.size(); ++r) {
        if (roots.fds[r] < 0)
            continue;
        const std::string dir = roots.roots[r].path + "/" + key;
        // Opened without following a link: a link in its place is not a
        // folder of recordings.
        const int fd = ::openat(roots.fds[r], key, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        forEachEntry(fd, [&](const struct dirent64 &e) {
            // Recordings are regular files; a file system that does not
            // say (DT_UNKNOWN) is asked below.
            if (e.d_type != DT_REG && e.d_type != DT_UNKNOWN)
                return;
            const size_t length = std::strlen(e.d_name);
            uint64_t start = 0;
            uint64_t end = 0;
            uint32_t type = 0;
            if (!parseRecordingName(e.d_name, length, start, end, type) || start > to || end < from
                || dir.size() + 1 + length > STORAGE_MAX_PATH)
                return;
            bool wanted = false;
            for (size_t t = 0; t < typeCount && !wanted; ++t)
                wanted = types[t] == 0 || types[t] == type;
            struct stat st;
            if (!wanted || ::fstatat(fd, e.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
                return;
            Match match;
            match.path.reserve(dir.size() + 1 + length);
            match.path.append(dir).append(1, '/').append(e.d_name, length);
            match.start = start;
            match.end = end;
            match.bytes = static_cast<uint64_t>(st.st_size);
            for (size_t t = 0; t < typeCount; ++t) {
                if (types[t] == 0 || types[t] == type)
                    lists[t].push_back(match);
            }
        });
        ::close(fd);
    }
    for (std::vector<Match> &list : lists)
        std::sort(list.begin(), list.end(), matchOrder);
}

bool validKey(const char *key)
{
    return key && ::memchr(key, '\0', sizeof(STORAGE_SEARCH_COND::szChannelKey)) != nullptr && validBaseName(key);
}

int Storage::searchKeys(const STORAGE_SEARCH_COND *cond, const char *const *keys, size_t keyCount,
                        const uint32_t *types, size_t typeCount, FoundCallback found, void *user)
{
    if (!cond || !found || (!keys && keyCount) || (!types && typeCount))
        return fail(STORAGE_ERR_INVALID_ARGUMENT);
    const Settings s = settings();
    if (!s.initialised)
        return fail(STORAGE_ERR_NOT_INITIALISED);
    const std::vector<Root> present = presentRoots(s.letters);
    const SearchRoots roots(present);
    const uint64_t from = timeKey(cond->struStartTime);
    const uint64_t to = timeKey(cond->struStopTime);

    // The folders of many keys are read side by side: on a disk whose
    // folders are not cached, each one costs a read or two of its own, and
    // the disk answers many at once about as fast as one. The keys go in
    // chunks, taken in order by the reading threads (so the reads stay near
    // each other) and handed to found in order on this thread. A few
    // threads read at first; while this thread waits for the disk, more
    // join, up to kReaders (with the folders cached, a few are as fast, and
    // leave the processor to the rest of the program).
    constexpr size_t kChunkKeys = 16;
    constexpr size_t kFirstReaders = 4;
    constexpr size_t kReaders = 16;
    constexpr auto kReaderWait = std::chrono::milliseconds(5);
    struct Chunk {
        std::vector<std::vector<std::vector<Match>>> keys; // per key, per type
        bool ready = false;
    };
    const size_t chunkCount = (keyCount + kChunkKeys - 1) / kChunkKeys;
    std::vector<Chunk> chunks(chunkCount);
    std::mutex mutex;
    std::condition_variable readyChanged;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    const auto read = [&](size_t c) {
        Chunk &chunk = chunks[c];
        const size_t first = c * kChunkKeys;
        const size_t count = std::min(kChunkKeys, keyCount - first);
        chunk.keys.resize(count);
        for (size_t k = 0; k < count && !stop.load(); ++k) {
            if (validKey(keys[first + k]))
                matchesOf(roots, keys[first + k], from, to, types, typeCount, chunk.keys[k]);
        }
        std::lock_guard<std::mutex> lock(mutex);
        chunk.ready = true;
        readyChanged.notify_all();
    };
    // Reads the next chunk nobody has taken; false when none is left.
    const auto readNext = [&] {
        if (stop.load())
            return false;
        const size_t c = next.fetch_add(1);
        if (c >= chunkCount)
            return false;
        read(c);
        return true;
    };
    std::vector<std::thread> readers;
    const size_t mostReaders = std::min(kReaders, chunkCount > 1 ? chunkCount : 0);
    const auto addReader = [&] {
        if (readers.size() >= mostReaders || next.load() >= chunkCount)
            return;
        try {
            readers.emplace_back([&] {
                while (readNext()) {
                }
            });
        } catch (const std::system_error &) {
            // No more threads: those there are read on.
        }
    };
    for (size_t i = 0; i < kFirstReaders; ++i)
        addReader();

    bool any = false;
    bool ended = false;
    for (size_t c = 0; c < chunkCount && !ended; ++c) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            while (!chunks[c].ready) {
                if (readers.empty()) {
                    // One chunk, or no thread could be made: read here.
                    lock.unlock();
                    readNext();
                    lock.lock();
                } else if (!readyChanged.wait_for(lock, kReaderWait, [&] { return chunks[c].ready; })) {
                    lock.unlock();
                    addReader();
                    lock.lock();
                }
            }
        }
        Chunk &chunk = chunks[c];
        for (size_t k = 0; k < chunk.keys.size() && !ended; ++k) {
            for (size_t t = 0; t < chunk.keys[k].size() && !ended; ++t) {
                for (const Match &match : chunk.keys[k][t]) {
                    any = true;
                    if (found(c * kChunkKeys + k, t, match.path.c_str(), match.bytes, user) == 0) {
                        ended = true;
                        break;
                    }
                }
            }
        }
        chunk.keys.clear();
        chunk.keys.shrink_to_fit();
    }
    stop = true;
    for (std::thread &reader : readers)
        reader.join();
    if (!any)
        return fail(STORAGE_ERR_NOT_FOUND);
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

    std::vector<std::vector<Match>> lists;
    const std::vector<Root> present = presentRoots(s.letters);
    matchesOf(SearchRoots(present), key.c_str(), timeKey(cond->struStartTime), timeKey(cond->struStopTime),
              &cond->dwFileType, 1, lists);
    const std::vector<Match> &matches = lists.front();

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

int CellarixStorage::searchKeys(const STORAGE_SEARCH_COND *cond, const char *const *keys, size_t keyCount,
                                const uint32_t *types, size_t typeCount, FoundCallback found, void *user)
{
    if (!cond || !found || (!keys && keyCount) || (!types && typeCount))
        return 0;
    bool any = false;
    STORAGE_SEARCH_COND one = *cond;
    for (size_t k = 0; k < keyCount; ++k) {
        if (!keys[k])
            continue;
        std::memset(one.szChannelKey, 0, sizeof one.szChannelKey);
        std::strncpy(one.szChannelKey, keys[k], sizeof one.szChannelKey - 1);
        for (size_t t = 0; t < typeCount; ++t) {
            one.dwFileType = types[t];
            STORAGE_RESULT_NODE *head = nullptr;
            if (search(&one, &head) == 0 || !head)
                continue;
            for (const STORAGE_RESULT_NODE *node = head->pNext; node && node != head; node = node->pNext) {
                const size_t length = strnlen(node->szFilePath, sizeof node->szFilePath);
                if (length == sizeof node->szFilePath)
                    continue;
                struct stat st;
                if (::stat(node->szFilePath, &st) != 0 || !S_ISREG(st.st_mode))
                    continue;
                any = true;
                if (found(k, t, node->szFilePath, static_cast<uint64_t>(st.st_size), user) == 0)
                    return 1;
            }
        }
    }
    return any ? 1 : 0;
}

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
