// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with the text of Apple's
// open-source CoreFoundation CFNumber.h (swift-corelibs-foundation,
// CoreFoundation/NumberDate.subproj, 2018): CFBooleanRef and CFNumberRef
// both bridged to NSNumber, CFNumberType a CF_ENUM over CFIndex (SInt64 4,
// Double 13), the calls' signatures, all inside
// CF_IMPLICIT_BRIDGING_ENABLED; no nullability markup there.
#pragma once

#include <CoreFoundation/CFBase.h>

CF_IMPLICIT_BRIDGING_ENABLED
extern "C" {

typedef const struct CF_BRIDGED_TYPE(NSNumber) __CFBoolean* CFBooleanRef;

extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;

CFTypeID CFBooleanGetTypeID(void);
Boolean CFBooleanGetValue(CFBooleanRef boolean);

typedef CF_ENUM(CFIndex, CFNumberType) {
  kCFNumberSInt64Type = 4,
  kCFNumberDoubleType = 13,
};

typedef const struct CF_BRIDGED_TYPE(NSNumber) __CFNumber* CFNumberRef;

CFTypeID CFNumberGetTypeID(void);
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType, const void* valuePtr);
Boolean CFNumberIsFloatType(CFNumberRef number);
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);

}  // extern "C"
CF_IMPLICIT_BRIDGING_DISABLED
