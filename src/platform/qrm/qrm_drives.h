#pragma once
// Drive letters. The program speaks of backup disks by letter; on Linux a
// letter stands for a folder.
//
// Each mounted real volume (pseudo file systems left out) gets a letter, C
// onward, first come first served, and keeps it: the assignments live in the
// drives file "drives.map" of the program folder (lines "C=/folder") and are
// never reassigned. The volume that holds the user's home folder is reached
// through the home folder, so that a normal user can write to it; every other
// volume through its mount point. A drive is present while its volume is
// mounted; absent drives keep their letters but are not listed.
//
// HARBROOK_DRIVES="D=/path;E=/other" replaces the map entirely (nothing is
// read from /proc or written to the drives file); an entry is present while
// its folder exists.
//
// Labels, totals and free space are not kept here. Thread-safe.
#include <string>
#include <vector>

namespace qrm {

struct Drive {
    char letter;        // 'A'..'Z'
    std::string folder; // absolute, no trailing '/' (except the root folder "/")
};

// File name of the drives file in the program folder.
extern const char *const kDrivesFileName;
// Folder that holds the backups on each drive.
extern const char *const kBackupFolderName;

// True for 'A'..'Z' only.
bool isDriveLetter(char letter);

// The present drives in letter order.
std::vector<Drive> listDrives();

// Folder of a present drive; empty for an invalid letter or a drive that is
// unknown or absent.
std::string driveFolder(char letter);

// "<folder>/QuayholdBackup" of a present drive; empty as for driveFolder.
std::string driveBackupRoot(char letter);

} // namespace qrm
