// Whether a session folder is safe to use: another user who could write into
// it could plant a socket, a symlink into the user's own files, or settings.
// Any thread.
#pragma once

#include <optional>
#include <string>

#include "sim/session.h"

namespace tollwick::sim {

// What is wrong with the folder, or none when it and its inner folders belong
// to this user, are not writable by others, and hold no symbolic link or file
// of another user where the session keeps its own files.
std::optional<std::string> sessionFolderProblem(const SessionPaths& paths);

}  // namespace tollwick::sim
