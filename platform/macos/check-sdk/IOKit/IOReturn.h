// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64), from Apple's documentation and headers as known;
// not yet compared line by line with that SDK's header text.
#pragma once

typedef int kern_return_t;
typedef kern_return_t IOReturn;

// As in Apple's header these are macros, not constants.
#define err_system(x) ((signed)((((unsigned)(x)) & 0x3f) << 26))
#define err_sub(x) (((x)&0xfff) << 14)
#define sys_iokit err_system(0x38)
#define sub_iokit_common err_sub(0)
#define iokit_common_err(code) (sys_iokit | sub_iokit_common | (code))
#define kIOReturnSuccess 0
#define kIOReturnBadArgument iokit_common_err(0x2c2)
#define kIOReturnNotPermitted iokit_common_err(0x2e2)
