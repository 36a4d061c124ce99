// Whole-file writes into folders of this user's: a file is replaced whole or
// not at all, a set of files all or none (a writer killed between two renames
// leaves a record the next write in the folder settles), and a writer killed
// half-way leaves nothing that the next write does not sweep away. Plain POSIX, for the
// session and the native backend alike. Any thread; no state.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace tollwick::platform::posix {

// Every byte through interrupted and short writes; a write that takes nothing
// is a failure (EIO), never a loop; a socket never raises SIGPIPE. False with
// errno set.
bool writeAll(int fd, std::string_view bytes);

struct WholeWrite {
  bool ok = false;
  std::string name;  // not ok: the file name that failed
  std::string why;   // not ok: what is wrong, without the name
};

// Writes every file as one: each folder is opened with openCheckedFolder (its
// folders on the way checked, nothing made), a file already at a name must be
// a regular file of this user's, and each file goes first into a temporary of
// an unpredictable name beside it (mode, synced, held under an flock while it
// lives). Then each is renamed over its name, an old file kept aside by a hard
// link; when a rename fails, the files renamed before it are put back from
// those links (or removed where there was none), so the old set stays byte
// for byte. Every folder is synced after the renames. Temporaries whose
// writer is gone are swept from each folder first. For two files or more, a
// record of the set (".tollwick-<hex>.set", synced into each of its folders,
// locked while the writer lives) names every temporary, kept copy and new
// file before the first rename, so that a writer killed between two renames
// leaves a set the next sweep finishes or undoes. beforeRename runs before
// each rename with the file's index (tests put another process's change, or
// a kill, there).
WholeWrite writeWholeFiles(const std::vector<FileBytes>& files, mode_t mode,
                           const std::function<void(std::size_t)>& beforeRename = {});

// ".tollwick-" + 16 lower-case hex digits + ".tmp" or ".set": the names of the
// writer's own temporaries and set records, which are swept; no file of
// anyone's is written under one.
bool isWriterTemporaryName(std::string_view name);

// Settles each set in the folder whose writer is gone: finished when every
// new file is still there, else undone (every old file back); then removes
// the temporaries and kept-aside links in the folder whose writer is gone
// (nobody holds their flock), never one a set still needs. Returns how many
// temporaries were removed.
int sweepStaleTemporaries(int folder);

}  // namespace tollwick::platform::posix
