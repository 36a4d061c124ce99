// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with libdispatch's os/object.h
// (apple/swift-corelibs-libdispatch): with Objective-C (and a 10.8 or later
// target) OS_OBJECT_USE_OBJC is 1 and dispatch and log objects are
// independent Objective-C classes conforming to OS_<name> protocols, retained
// and released by ARC; a +1 result is ns_returns_retained. Without
// Objective-C (plain C++) an object is a pointer to an opaque struct and
// nothing is annotated. Before this comparison the Objective-C form was
// declared for plain C++ too.
#pragma once

#if defined(__OBJC__)
#define OS_OBJECT_HAVE_OBJC_SUPPORT 1
#else
#define OS_OBJECT_HAVE_OBJC_SUPPORT 0
#endif

#ifndef OS_OBJECT_USE_OBJC
#define OS_OBJECT_USE_OBJC OS_OBJECT_HAVE_OBJC_SUPPORT
#endif

#if OS_OBJECT_USE_OBJC
#include <objc/NSObject.h>
#define OS_OBJC_INDEPENDENT_CLASS __attribute__((objc_independent_class))
#define OS_OBJECT_CLASS(name) OS_##name
#define OS_OBJECT_DECL_PROTOCOL(name, ...) \
  @protocol OS_OBJECT_CLASS                \
  (name) __VA_ARGS__ @end
#define OS_OBJECT_DECL_IMPL(name, ...)       \
  OS_OBJECT_DECL_PROTOCOL(name, __VA_ARGS__) \
  typedef NSObject<OS_OBJECT_CLASS(name)>* OS_OBJC_INDEPENDENT_CLASS name##_t
#define OS_OBJECT_DECL(name, ...) OS_OBJECT_DECL_IMPL(name, <NSObject>)
#define OS_OBJECT_DECL_SUBCLASS(name, super) OS_OBJECT_DECL_IMPL(name, <OS_OBJECT_CLASS(super)>)
#define OS_OBJECT_RETURNS_RETAINED __attribute__((__ns_returns_retained__))
#define OS_OBJECT_DECL_CLASS(name) OS_OBJECT_DECL(name)
#else
#define OS_OBJECT_RETURNS_RETAINED
#define OS_OBJECT_DECL_CLASS(name) typedef struct name##_s* name##_t
#endif
