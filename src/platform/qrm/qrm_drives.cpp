/*
 * Works out which drive letters exist now and which folder each stands for. listDrives() takes the
 * environment's map when it is set; otherwise it reads the mount table, merges the drives file
 * with the letters this process already gave out, assigns free letters to new folders and returns
 * only those whose folder is mounted. The merge and the file write run under g_mapMutex, while the
 * mount scan comes before it. Lookups by letter go through listDrives() each time, so they follow
 * mounts that come and go.
 */
#include "qrm_drives.h"

#include "qrm_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qrm {

const char *const kDrivesFileName = "drives.map";
const char *const kBackupFolderName = "QuayholdBackup";

namespace {

// Guards processMap() and the read, merge and write of the drives file, so two threads cannot give
// one letter to different folders.
std::mutex g_mapMutex;

// File systems that hold no user data: kernel views, memory file systems,
// automount points and read-only package images.
const std::set<std::string> &pseudoFileSystems()
{
    static const std::set<std::string> types = {
        "autofs", "binfmt_misc", "bpf", "cgroup", "cgroup2", "configfs", "debugfs",
        "devpts", "devtmpfs", "efivarfs", "fusectl", "fuse.gvfsd-fuse", "fuse.portal",
        "hugetlbfs", "mqueue", "nsfs", "proc", "pstore", "ramfs", "rpc_pipefs",
        "securityfs", "selinuxfs", "squashfs", "sysfs", "tmpfs", "tracefs",
        "nfsd", "fuse.lxcfs"};
    return types;
}

bool underFolder(const std::string &path, const std::string &folder)
{
    // The '/' after the prefix keeps look-alikes out: "/running" is not under "/run", but "/run/x"
    // is.
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
                              && path[folder.size()] == '/');
}

// Mount points that belong to the system rather than to the user.
bool systemMountPoint(const std::string &dir)
{
    if (underFolder(dir, "/proc") || underFolder(dir, "/sys") || underFolder(dir, "/dev"))
        return true;
    // Folders under /run/media stay eligible, since desktops mount removable disks there.
    if (underFolder(dir, "/run") && !underFolder(dir, "/run/media"))
        return true;
    return false;
}

// /proc/self/mounts writes blanks, tabs, newlines and backslashes as octal escapes.
std::string unescapeMountField(const std::string &in)
{
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 3 < in.size()) {
            const char a = in[i + 1], b = in[i + 2], c = in[i + 3];
            // A first digit of at most 3 keeps the value within one byte. "\040" gives 0 * 64 + 4
            // * 8 + 0 = 32, a blank; anything else is copied as it stands.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(in[i]);
    }
    return out;
}

std::string trimSlashes(std::string folder)
{
    // Stops at one character, so the root folder stays "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

bool isDirectory(const std::string &path, struct stat *st = nullptr)
{
    struct stat s;
    if (::stat(path.c_str(), &s) != 0 || !S_ISDIR(s.st_mode))
        return false;
    if (st)
        *st = s;
    return true;
}

std::string homeFolder()
{
    const char *home = std::getenv("HOME");
    // An unset, relative or missing HOME falls through to the user database.
    if (home && home[0] == '/' && isDirectory(home))
        return trimSlashes(home);
    struct passwd pw;
    struct passwd *found = nullptr;
    char buf[4096];
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] == '/' && isDirectory(found->pw_dir))
        return trimSlashes(found->pw_dir);
    return std::string();
}

// Folders of the mounted real volumes, in mount order, one per volume.
std::vector<std::string> volumeFolders()
{
    std::vector<std::string> folders;
    std::ifstream in("/proc/self/mounts");
    if (!in)
        return folders;

    struct stat homeStat {};
    const std::string home = homeFolder();
    const bool haveHome = !home.empty() && isDirectory(home, &homeStat);

    std::set<dev_t> seen;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string source, dir, type;
        if (!(fields >> source >> dir >> type))
            continue;
        // Unescaping has to follow the split into fields, or a blank in a folder name would cut it
        // in two.
        dir = trimSlashes(unescapeMountField(dir));
        if (dir.empty() || dir[0] != '/' || pseudoFileSystems().count(type) || systemMountPoint(dir))
            continue;
        struct stat st;
        if (!isDirectory(dir, &st))
            continue; // a file bind-mounted over a file, or a vanished mount point
        // The device number identifies the volume, so the first usable mount of a device wins and
        // later bind mounts of it are dropped.
        if (!seen.insert(st.st_dev).second)
            continue; // another view of a volume already listed
        // If home is /home/u on the root volume, that volume is listed as "/home/u" and not as
        // "/".
        if (haveHome && st.st_dev == homeStat.st_dev)
            folders.push_back(home);
        else
            folders.push_back(dir);
    }
    return folders;
}

std::string drivesFilePath()
{
    const std::string dir = programDir();
    return dir.empty() ? std::string() : dir + kDrivesFileName;
}

using LetterMap = std::map<char, std::string>;

LetterMap readDrivesFile(const std::string &path)
{
    LetterMap map;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() < 3 || line[1] != '=' || !isDriveLetter(line[0]) || line[2] != '/')
            continue;
        const std::string folder = trimSlashes(line.substr(2));
        bool taken = false;
        for (const auto &entry : map)
            taken = taken || entry.second == folder;
        // The first line wins for a letter and for a folder alike: of C=/a, D=/a and C=/b only
        // C=/a is kept.
        if (!map.count(line[0]) && !taken)
            map.emplace(line[0], folder);
    }
    return map;
}

bool writeDrivesFile(const std::string &path, const LetterMap &map)
{
    std::string text;
    for (const auto &entry : map) {
        if (entry.second.find('\n') != std::string::npos)
            continue; // such a folder cannot be stored in a line; it is kept in memory only
        text += entry.first;
        text += '=';
        text += entry.second;
        text += '\n';
    }
    // The text goes to a temporary file that is then renamed over the real one, so a reader finds
    // either the old map or the whole new one.
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < text.size()) {
        // write() may take only part of the text, so the loop goes on from what is done.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    const bool ok = done == text.size() && ::close(fd) == 0;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// Letters handed out in this process, so that they stay stable even when the
// drives file cannot be written.
LetterMap &processMap()
{
    // Callers must hold g_mapMutex while they use the returned reference.
    static LetterMap map;
    return map;
}

std::vector<Drive> overrideDrives(const char *mapText)
{
    std::vector<Drive> drives;
    std::set<char> used;
    std::string text(mapText);
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(';', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string entry = text.substr(pos, end - pos);
        // For the last entry end is text.size(), so pos moves one past it and the loop ends.
        pos = end + 1;
        if (entry.size() < 3 || entry[1] != '=' || !isDriveLetter(entry[0]) || entry[2] != '/')
            continue;
        // The letter counts as used before its folder is checked, so a second entry for it is
        // ignored even if the first folder does not exist.
        if (!used.insert(entry[0]).second)
            continue;
        const std::string folder = trimSlashes(entry.substr(2));
        if (isDirectory(folder))
            drives.push_back(Drive{entry[0], folder});
    }
    std::sort(drives.begin(), drives.end(), [](const Drive &a, const Drive &b) { return a.letter < b.letter; });
    return drives;
}

std::vector<Drive> mappedDrives()
{
    const std::vector<std::string> folders = volumeFolders();
    const std::string path = drivesFilePath();

    std::lock_guard<std::mutex> lock(g_mapMutex);
    LetterMap &map = processMap();
    if (!path.empty()) {
        // The file wins where it has a letter; letters handed out earlier in
        // this process fill in what it lacks.
        LetterMap merged = readDrivesFile(path);
        for (const auto &entry : map) {
            bool known = merged.count(entry.first) > 0;
            for (const auto &m : merged)
                known = known || m.second == entry.second;
            // An entry is added only if both its letter and its folder are new to the file. With
            // C=/a in the file and C=/b in memory, /b is dropped here and, if mounted, gets a free
            // letter below.
            if (!known)
                merged.emplace(entry.first, entry.second);
        }
        map = merged;
    }

    bool changed = false;
    for (const std::string &folder : folders) {
        bool known = false;
        for (const auto &entry : map)
            known = known || entry.second == folder;
        if (known)
            continue;
        // Takes the lowest free letter. Absent drives are still in the map, so their letters count
        // as taken; once C to Z are all in use, a new folder gets none and is not listed.
        for (char letter = 'C'; letter <= 'Z'; ++letter) {
            if (!map.count(letter)) {
                map.emplace(letter, folder);
                changed = true;
                break;
            }
        }
    }
    // A failed write does not stop the listing, because the letters are already in the process
    // map.
    if (changed && !path.empty())
        writeDrivesFile(path, map);

    std::vector<Drive> drives;
    for (const auto &entry : map) {
        // The map is ordered by letter, so the result needs no sort.
        if (std::find(folders.begin(), folders.end(), entry.second) != folders.end())
            drives.push_back(Drive{entry.first, entry.second});
    }
    return drives;
}

} // namespace

bool isDriveLetter(char letter)
{
    return letter >= 'A' && letter <= 'Z';
}

std::vector<Drive> listDrives()
{
    const char *mapText = std::getenv("HARBROOK_DRIVES");
    // An empty value counts as unset.
    if (mapText && *mapText)
        return overrideDrives(mapText);
    return mappedDrives();
}

std::string driveFolder(char letter)
{
    if (!isDriveLetter(letter))
        return std::string();
    for (const Drive &drive : listDrives()) {
        if (drive.letter == letter)
            return drive.folder;
    }
    return std::string();
}

std::string driveBackupRoot(char letter)
{
    const std::string folder = driveFolder(letter);
    if (folder.empty())
        return folder;
    // For the root folder the prefix is emptied, which gives "/QuayholdBackup" without a doubled
    // slash.
    return (folder == "/" ? std::string() : folder) + "/" + kBackupFolderName;
}

} // namespace qrm
