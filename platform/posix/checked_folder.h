// Opening a folder of this user's so that nothing another user could change
// decides where the files in it land: every folder on the way is checked, not
// only the last. Plain POSIX, for the session and the native backend alike.
// Any thread; no state.
#pragma once

#include <string>

#include "platform/posix/unique_fd.h"

namespace tollwick::platform::posix {

enum class MakeMissing { no, yes };

// Opens the folder at path (relative to the working folder when not absolute),
// walking from "/" one name at a time without following a link at any name:
// - each folder on the way belongs to this user or to root, and others cannot
//   write it, unless it is sticky and the next name in it is this user's;
// - a link on the way is followed only when it is this user's or root's and
//   sits in such a folder (at most 32 links);
// - the folder itself passes ownFolderProblem.
// With MakeMissing::yes, missing folders are made with mode 0700 whatever the
// umask; a folder that exists keeps its mode. Invalid, with why naming the
// folder and what is wrong ("/a/b can be written by others"), on a problem.
UniqueFd openCheckedFolder(const std::string& path, MakeMissing make, std::string& why);

}  // namespace tollwick::platform::posix
