// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX10.15.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/Headers/
// NSStatusBarButton.h (Copyright 1997-2019): the class 10.10, appearsDisabled
// a plain BOOL.
#pragma once

#include <AppKit/NSButton.h>
#include <os/availability.h>

API_AVAILABLE(macos(10.10))
@interface NSStatusBarButton : NSButton
@property BOOL appearsDisabled;
@end
