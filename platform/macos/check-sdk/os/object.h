// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// With ARC in Objective-C++ dispatch and log objects are Objective-C objects
// (OS_OBJECT_USE_OBJC), retained and released by the compiler.
#pragma once

#include <objc/NSObject.h>

#define OS_OBJECT_USE_OBJC 1
#define OS_OBJECT_DECL_CLASS(name) \
  @protocol OS_                    \
  ##name<NSObject> @end            \
  typedef NSObject<OS_##name>* name##_t
#define OS_OBJECT_DECL_SUBCLASS(name, super) \
  @protocol OS_                              \
  ##name<OS_##super> @end                    \
  typedef NSObject<OS_##name>* name##_t
