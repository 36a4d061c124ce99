// Whether a session folder is safe to use: another user who could write into
// it could plant a socket, a symbolic link into the user's own files, or
// settings. Any thread.
#pragma once

#include <optional>
#include <string>

#include "sim/files/session_folder.h"

namespace tollwick::sim {

// What is wrong with the folder, or none when it and its inner folders belong
// to this user, are not writable by others, and hold no symbolic link or file
// of another user where the session keeps its own files.
std::optional<std::string> sessionFolderProblem(const SessionFolder& paths);

// Checks the session folder and every folder on the way to it (none that
// others can write, unless sticky with this user's next; see
// platform/posix/checked_folder.h) before anything is made or changed in it;
// a missing one is made with its missing parents, each 0700. Then
// makes its missing inner folders (mode 0700; a folder that exists keeps the
// mode the user gave it). A session folder reached through a symbolic link is
// taken only when the link is this user's in a folder others cannot change,
// and home becomes the folder's real path, so that a link changed later
// changes nothing. The problem, or none.
std::optional<std::string> prepareSessionFolder(std::string& home);

}  // namespace tollwick::sim
