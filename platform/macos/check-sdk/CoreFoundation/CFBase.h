// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with CFBase.h of a public copy
// of the macOS 11.0 SDK (phracker/MacOSX-SDKs): the LP64 widths (CFIndex
// signed long, CFTypeID and CFOptionFlags unsigned long), MacTypes.h for
// Boolean, the ownership macros, the bridged types (each CF type names its
// Objective-C class, so a __bridge cast to another class is refused), the
// polymorphic calls inside CF_IMPLICIT_BRIDGING_ENABLED, kCFNotFound. That
// header carries no nullability markup, so none is declared here.
#pragma once

#include <CoreFoundation/CFAvailability.h>
#include <MacTypes.h>
#include <stdbool.h>
#include <stdint.h>

// Ownership, for the static analyzer and ARC.
#define CF_RETURNS_RETAINED __attribute__((cf_returns_retained))
#define CF_RETURNS_NOT_RETAINED __attribute__((cf_returns_not_retained))
#define CF_RELEASES_ARGUMENT __attribute__((cf_consumed))
#define CF_CONSUMED __attribute__((cf_consumed))
#define CF_IMPLICIT_BRIDGING_ENABLED _Pragma("clang arc_cf_code_audited begin")
#define CF_IMPLICIT_BRIDGING_DISABLED _Pragma("clang arc_cf_code_audited end")
#define CF_ASSUME_NONNULL_BEGIN _Pragma("clang assume_nonnull begin")
#define CF_ASSUME_NONNULL_END _Pragma("clang assume_nonnull end")

#ifdef __OBJC__
@class NSArray;
@class NSData;
@class NSDictionary;
@class NSNull;
@class NSNumber;
@class NSString;
#endif
#define CF_BRIDGED_TYPE(T) __attribute__((objc_bridge(T)))
#define CF_BRIDGED_MUTABLE_TYPE(T) __attribute__((objc_bridge_mutable(T)))

extern "C" {

typedef unsigned long CFTypeID;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFHashCode;
typedef signed long CFIndex;

typedef const CF_BRIDGED_TYPE(id) void* CFTypeRef;
typedef const struct CF_BRIDGED_TYPE(NSString) __CFString* CFStringRef;
typedef CF_BRIDGED_TYPE(id) CFTypeRef CFPropertyListRef;

static const CFIndex kCFNotFound = -1;

typedef const struct CF_BRIDGED_TYPE(NSNull) __CFNull* CFNullRef;
CFTypeID CFNullGetTypeID(void);
extern const CFNullRef kCFNull;

typedef const struct CF_BRIDGED_TYPE(id) __CFAllocator* CFAllocatorRef;
extern const CFAllocatorRef kCFAllocatorDefault;

CF_IMPLICIT_BRIDGING_ENABLED

CFTypeID CFGetTypeID(CFTypeRef cf);
CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);

CF_IMPLICIT_BRIDGING_DISABLED

}  // extern "C"
