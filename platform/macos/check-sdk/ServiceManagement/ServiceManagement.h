// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). The umbrella; it reaches SMAppService.h (see there
// for what was compared).
#pragma once

#include <ServiceManagement/SMAppService.h>
