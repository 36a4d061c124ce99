// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
#pragma once

extern "C" {

typedef double CFTimeInterval;

}  // extern "C"
