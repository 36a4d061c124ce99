// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX11.0.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/Headers/
// NSText.h (Copyright 1994-2019): NSTextAlignment is an NSInteger enum; where
// the ABI uses iOS values (arm64) centre is 1 and right 2, on Intel right is
// 1 and centre 2.
#pragma once

#include <Foundation/Foundation.h>

#if defined(__x86_64__)
typedef NS_ENUM(NSInteger, NSTextAlignment) {
  NSTextAlignmentLeft = 0,
  NSTextAlignmentRight = 1,
  NSTextAlignmentCenter = 2,
};
#else
typedef NS_ENUM(NSInteger, NSTextAlignment) {
  NSTextAlignmentLeft = 0,
  NSTextAlignmentCenter = 1,
  NSTextAlignmentRight = 2,
};
#endif
