/*
 * Wraps POSIX file and folder calls in a C interface that rejects null or empty arguments with
 * EINVAL before the system is asked. A listing runs from QRM_OpenDir through repeated
 * QRM_FindFileInDir calls to QRM_CloseDir, which frees both the stream and the heap handle; the
 * other calls take a path and keep no state.
 */
#include "qrm_fs.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct QRM_DIR_S {
    DIR *dir;
};

extern "C" {

QRM_DIR QRM_OpenDir(const char *path)
{
    if (!path || !*path) {
        errno = EINVAL;
        return nullptr;
    }
    // Opened by descriptor because opendir() would follow a link.
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    DIR *d = ::fdopendir(fd);
    if (!d) {
        // close() may change errno, so the reason of the failure is kept across it.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return nullptr;
    }
    return new QRM_DIR_S{d};
}

int QRM_FindFileInDir(QRM_DIR dir, QRM_FIND_DATA *entry)
{
    if (!dir || !entry) {
        errno = EINVAL;
        return -1;
    }
    // readdir() leaves errno alone at the end of the folder, so after -1 a zero errno means the
    // end and any other value a failure.
    errno = 0;
    struct dirent *e = ::readdir(dir->dir);
    if (!e)
        return -1;
    std::memset(entry, 0, sizeof(*entry));
    std::memcpy(entry->name, e->d_name, ::strnlen(e->d_name, sizeof(entry->name) - 1));
    unsigned char type = e->d_type;
    // Some file systems do not report a type, so the entry itself is examined, without following
    // links.
    if (type == DT_UNKNOWN) {
        struct stat st;
        if (::fstatat(::dirfd(dir->dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
    entry->isDir = type == DT_DIR ? 1 : 0;
    entry->isLink = type == DT_LNK ? 1 : 0;
    return 0;
}

int QRM_CloseDir(QRM_DIR dir)
{
    if (!dir) {
        errno = EINVAL;
        return -1;
    }
    ::closedir(dir->dir);
    delete dir;
    return 0;
}

int QRM_DeleteFile(const char *path)
{
    if (!path || !*path) {
        errno = EINVAL;
        return -1;
    }
    return ::unlink(path) == 0 ? 0 : -1;
}

int QRM_RemoveDir(const char *path)
{
    if (!path || !*path) {
        errno = EINVAL;
        return -1;
    }
    return ::rmdir(path) == 0 ? 0 : -1;
}

int QRM_MakeDir(const char *path)
{
    if (!path || !*path) {
        errno = EINVAL;
        return -1;
    }
    return ::mkdir(path, 0755) == 0 ? 0 : -1;
}

int QRM_AccessFile(const char *path, int mode)
{
    if (!path || !*path) {
        errno = EINVAL;
        return -1;
    }
    int how = F_OK;
    if (mode & QRM_ACCESS_WRITE)
        how |= W_OK;
    if (mode & QRM_ACCESS_READ)
        how |= R_OK;
    return ::access(path, how) == 0 ? 0 : -1;
}

} // extern "C"
