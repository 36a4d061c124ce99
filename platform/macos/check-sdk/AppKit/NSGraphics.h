// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX11.3.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/
// Headers/NSGraphics.h (Copyright 1994-2019): NSBackingStoreType is an
// NSUInteger enum, buffered 2.
#pragma once

#include <Foundation/Foundation.h>

typedef NS_ENUM(NSUInteger, NSBackingStoreType) {
  NSBackingStoreBuffered = 2,
};
