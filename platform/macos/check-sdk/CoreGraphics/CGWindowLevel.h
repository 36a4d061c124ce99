// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with a public copy of Apple's
// CoreGraphics/CGWindowLevel.h text (2000-2008 copyright line, CF_ENUM form;
// the copy names no exact version): CGWindowLevelKey is a CF_ENUM over
// int32_t (normal 4, floating 5, status 9), CGWindowLevel an int32_t, and
// the named levels are constant macros (floating 3, status 25), not calls to
// CGWindowLevelForKey as declared before this comparison.
#pragma once

#include <CoreFoundation/CFAvailability.h>
#include <CoreGraphics/CGBase.h>
#include <stdint.h>

typedef CF_ENUM(int32_t, CGWindowLevelKey) {
  kCGNormalWindowLevelKey = 4,
  kCGFloatingWindowLevelKey = 5,
  kCGStatusWindowLevelKey = 9,
};

typedef int32_t CGWindowLevel;

CG_EXTERN CGWindowLevel CGWindowLevelForKey(CGWindowLevelKey key);

#define kCGNormalWindowLevel ((CGWindowLevel)0)
#define kCGFloatingWindowLevel ((CGWindowLevel)3)
#define kCGStatusWindowLevel ((CGWindowLevel)25)
