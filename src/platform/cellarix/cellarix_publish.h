#pragma once
// The steps by which the storage library makes a published recording last a
// power loss, and a seam through which tests watch them (or make one fail).
//
// A file closed as complete is published in this order, before the close
// returns:
//   1. its bytes are flushed to the disk (fdatasync of the temporary file);
//   2. it is renamed to its final name;
//   3. its folder is flushed (fsync), so that the new name is on the disk.
// A failure of step 1 or 2 publishes nothing; a failure of step 3 leaves the
// renamed file in place but fails the close, so the caller does not count
// the file as stored.
#include <functional>
#include <string>

namespace cellarix {

enum class PublishStep {
    SyncFile,   // path: the temporary file
    Rename,     // path: the final name
    SyncFolder, // path: the folder of the final name
};

// Called right before each step on the thread of the close. A nonzero result
// is taken as the step's system error instead of doing the step.
using PublishHook = std::function<int(PublishStep step, const std::string &path)>;

// Replaces the hook for every storage object; an empty hook removes it.
void setPublishHook(PublishHook hook);

} // namespace cellarix
