// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). The four functions compared with the text of
// Apple's open-source CoreFoundation CFString.h (swift-corelibs-foundation):
// signatures and widths agree; that text carries no nullability. The
// encoding type and the UTF-8 value compared with phracker/MacOSX-SDKs
// MacOSX10.15.sdk/System/Library/Frameworks/CoreFoundation.framework/
// Versions/A/Headers/CFString.h: CFStringEncoding a UInt32, and
// kCFStringEncodingUTF8 0x08000100 an enumerator of
// CF_ENUM(CFStringEncoding, CFStringBuiltInEncodings) (a plain anonymous enum
// here before this comparison).
#pragma once

#include <CoreFoundation/CFBase.h>

extern "C" {

typedef UInt32 CFStringEncoding;
typedef CF_ENUM(CFStringEncoding, CFStringBuiltInEncodings) {
  kCFStringEncodingUTF8 = 0x08000100,
};

CFTypeID CFStringGetTypeID(void);
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFIndex CFStringGetLength(CFStringRef theString);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);

}  // extern "C"
