// Folders and files in the user's home (the measurement files in Downloads).
// Main thread.
#pragma once

#include <memory>

#include "platform/files.h"

namespace tollwick::platform::macos {

// Folders and files through the system calls, as the session's are
// (platform/posix/), so that nothing others could plant is followed.
std::unique_ptr<Files> makeFiles();

}  // namespace tollwick::platform::macos
