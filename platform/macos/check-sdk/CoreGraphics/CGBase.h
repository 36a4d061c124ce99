// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with a public copy of Apple's
// CoreGraphics/CGBase.h text (2000-2011 copyright line; it carries the 2020
// OS macros, so an SDK of macOS 11 or later; the copy names no exact
// version): it includes CFBase.h and os/availability.h, not the
// CoreFoundation umbrella; CGFloat is double where __LP64__ (arm64), float
// elsewhere; CG_EXTERN is extern "C" in C++; CG_BOXABLE is objc_boxable.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <float.h>
#include <os/availability.h>
#include <stdbool.h>
#include <stddef.h>

#define CG_EXTERN extern "C" __attribute__((visibility("default")))
#define CG_BOXABLE __attribute__((objc_boxable))

#if defined(__LP64__) && __LP64__
#define CGFLOAT_TYPE double
#define CGFLOAT_IS_DOUBLE 1
#else
#define CGFLOAT_TYPE float
#define CGFLOAT_IS_DOUBLE 0
#endif
typedef CGFLOAT_TYPE CGFloat;
#define CGFLOAT_DEFINED 1
