// Folders and files in the user's home (the measurement files in Downloads).
// Main thread.
#pragma once

#include <memory>

#include "platform/files.h"

namespace tollwick::platform::macos {

// NSFileManager for folders; the files themselves through the system calls,
// so that a link planted at any name the agent writes is never followed.
std::unique_ptr<Files> makeFiles();

}  // namespace tollwick::platform::macos
