#pragma once
// Files and folders of the portable runtime. Paths are 8-bit (UTF-8) texts.
// Every call returns 0 for success and -1 for failure; the reason is left in
// errno. Thread-safe.
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// The longest path text (in bytes, without the terminator) the folder walk of
// the program accepts; longer paths are refused, never cut.
#define QRM_MAX_PATH 259

// Mode of QRM_AccessFile.
#define QRM_ACCESS_EXISTS 0
#define QRM_ACCESS_WRITE 2
#define QRM_ACCESS_READ 4

// Folder handle of QRM_OpenDir.
typedef struct QRM_DIR_S *QRM_DIR;

// One entry returned by QRM_FindFileInDir.
typedef struct {
    char name[256];     // the entry's name (no folder part)
    int isDir;          // 1 for a real folder (not a link to one)
    int isLink;         // 1 for a symbolic link
} QRM_FIND_DATA;

// Opens a folder for listing. A symbolic link is not followed: opening one
// fails (ENOTDIR/ELOOP) just like opening a plain file. NULL on failure.
QRM_DIR QRM_OpenDir(const char *path);

// Returns the next entry ("." and ".." included). 0 when an entry was
// returned, -1 at the end of the folder or on a failure.
int QRM_FindFileInDir(QRM_DIR dir, QRM_FIND_DATA *entry);

// Closes a folder handle; 0, or -1 for NULL.
int QRM_CloseDir(QRM_DIR dir);

// Deletes a file or a symbolic link (never what a link points to).
int QRM_DeleteFile(const char *path);

// Removes an empty folder.
int QRM_RemoveDir(const char *path);

// Creates one folder (mode 0755 before the umask); an existing one is a
// failure (EEXIST).
int QRM_MakeDir(const char *path);

// 0 when the path exists (QRM_ACCESS_EXISTS) or allows the given access.
int QRM_AccessFile(const char *path, int mode);

#ifdef __cplusplus
}
#endif
