// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64), from Apple's documentation and headers as known;
// not yet compared line by line with that SDK's header text.
// Window levels are asked of CoreGraphics
// by key, so AppKit's named levels are not constant expressions.
#pragma once

#include <stdint.h>

extern "C" {

typedef int32_t CGWindowLevel;
typedef int32_t CGWindowLevelKey;
enum : CGWindowLevelKey {
  kCGNormalWindowLevelKey = 4,
  kCGFloatingWindowLevelKey = 5,
  kCGStatusWindowLevelKey = 9,
};
CGWindowLevel CGWindowLevelForKey(CGWindowLevelKey key);
#define kCGFloatingWindowLevel CGWindowLevelForKey(kCGFloatingWindowLevelKey)
#define kCGStatusWindowLevel CGWindowLevelForKey(kCGStatusWindowLevelKey)

}  // extern "C"
