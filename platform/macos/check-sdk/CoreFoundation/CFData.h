// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with the text of Apple's
// open-source CoreFoundation CFData.h (swift-corelibs-foundation,
// CoreFoundation/Collections.subproj, 2017): CFDataRef bridged to NSData,
// the four calls' signatures (bytes as const UInt8*, lengths CFIndex), all
// inside CF_IMPLICIT_BRIDGING_ENABLED; no nullability markup there.
#pragma once

#include <CoreFoundation/CFBase.h>

CF_IMPLICIT_BRIDGING_ENABLED
extern "C" {

typedef const struct CF_BRIDGED_TYPE(NSData) __CFData* CFDataRef;

CFTypeID CFDataGetTypeID(void);
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef theData);
const UInt8* CFDataGetBytePtr(CFDataRef theData);

}  // extern "C"
CF_IMPLICIT_BRIDGING_DISABLED
