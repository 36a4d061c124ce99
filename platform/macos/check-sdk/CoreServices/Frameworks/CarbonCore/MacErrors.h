// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the macOS 14 SDK's
// CoreServices.framework/Frameworks/CarbonCore.framework/Headers/MacErrors.h:
// paramErr is -50 in the header's first anonymous enum, in extern "C". Path:
// CarbonCore is CoreServices' sub-framework, reached through CoreServices.h.
#pragma once

extern "C" {

enum {
  paramErr = -50,
};

}  // extern "C"
