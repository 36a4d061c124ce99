// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with MacTypes.h of a public
// copy of the macOS 10.14 SDK (phracker/MacOSX-SDKs): with __LP64__ UInt32 is
// an unsigned int and SInt32 an int, UInt64 and SInt64 long longs, Boolean
// an unsigned char, OSStatus an SInt32, OptionBits a UInt32, FourCharCode a
// UInt32 and OSType a FourCharCode, noErr 0 in an anonymous enum; in C++ the
// declarations are extern "C". UniChar (UInt16) and UniCharCount (unsigned
// long) lie further in that copy than was read and agree with the
// fallback declarations in the macOS 11.0 SDK's CFBase.h. FourCharCode and
// OSType were missing here before this comparison (CoreServices.h declares
// them again, the same types).
#pragma once

#include <stdbool.h>
#include <sys/types.h>

extern "C" {

typedef unsigned char UInt8;
typedef signed char SInt8;
typedef unsigned short UInt16;
typedef signed short SInt16;
typedef unsigned int UInt32;
typedef signed int SInt32;
typedef signed long long SInt64;
typedef unsigned long long UInt64;
typedef SInt32 OSStatus;
typedef UInt32 OptionBits;
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;
typedef unsigned char Boolean;
typedef UInt16 UniChar;
typedef unsigned long UniCharCount;

enum { noErr = 0 };

}  // extern "C"
