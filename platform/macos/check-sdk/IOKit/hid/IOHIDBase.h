// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with a public copy of IOKitUser's
// hid.subproj/IOHIDBase.h text (the nullability-annotated form): the three
// Ref types, the value callback (context and sender nullable). Apple declares
// kIOHIDOptionsTypeNone in IOHIDKeys.h, which IOHIDBase.h includes: compared
// with a public copy of IOHIDFamily's IOHIDKeys.h, 0x00 in an anonymous enum.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOKitLib.h>

extern "C" {
CF_ASSUME_NONNULL_BEGIN

typedef struct __IOHIDValue* IOHIDValueRef;
typedef struct __IOHIDElement* IOHIDElementRef;

enum { kIOHIDOptionsTypeNone = 0x00 };

typedef void (*IOHIDValueCallback)(void* _Nullable context, IOReturn result, void* _Nullable sender,
                                   IOHIDValueRef value);

CF_ASSUME_NONNULL_END
}  // extern "C"
