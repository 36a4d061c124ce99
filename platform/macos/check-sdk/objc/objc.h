// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with objc4's runtime/objc.h
// (apple-oss-distributions/objc4): Class, id (an objc_object whose isa is
// non-null), SEL, Protocol, YES/NO as __objc_yes/__objc_no, nil as nullptr
// in C++. BOOL follows the compiler's __OBJC_BOOL_IS_BOOL as there: bool on
// arm64 Macs, signed char on x86_64 ones and, without that macro, on every
// Mac; before this comparison it followed the architecture alone.
#pragma once

#include <stdbool.h>
#include <stdlib.h>

typedef struct objc_class* Class;
struct objc_object {
  Class _Nonnull isa;
};
typedef struct objc_object* id;

#ifdef __OBJC__
@class Protocol;
#else
typedef struct objc_object Protocol;
#endif

typedef struct objc_selector* SEL;

#if defined(__OBJC_BOOL_IS_BOOL)
#if __OBJC_BOOL_IS_BOOL
#define OBJC_BOOL_IS_BOOL 1
#else
#define OBJC_BOOL_IS_BOOL 0
#endif
#else
#define OBJC_BOOL_IS_BOOL 0
#endif

#if OBJC_BOOL_IS_BOOL
typedef bool BOOL;
#else
typedef signed char BOOL;
#endif

#define YES __objc_yes
#define NO __objc_no

#ifndef nil
#define nil nullptr
#endif
