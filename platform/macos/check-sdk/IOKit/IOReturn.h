// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with xnu's
// iokit/IOKit/IOReturn.h (apple/darwin-xnu) and a recent xnu's mach/error.h
// (ProjectCalamari/xnu): IOReturn is a kern_return_t; the codes are macros
// over iokit_common_err (system 0x38, subsystem 0): success is KERN_SUCCESS,
// bad argument 0x2c2, not permitted 0x2e2. Before this comparison err_system,
// err_sub and kern_return_t were declared here instead of in the mach headers
// that declare them.
#pragma once

#include <mach/error.h>
#include <stdint.h>

typedef kern_return_t IOReturn;

#define sys_iokit err_system(0x38)
#define sub_iokit_common err_sub(0)
#define iokit_common_err(return ) (sys_iokit | sub_iokit_common | return )

#define kIOReturnSuccess KERN_SUCCESS
#define kIOReturnBadArgument iokit_common_err(0x2c2)
#define kIOReturnNotPermitted iokit_common_err(0x2e2)
