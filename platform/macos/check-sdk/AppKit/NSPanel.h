// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX10.15.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/
// Headers/NSPanel.h (Copyright 1994-2019): NSPanel a subclass of NSWindow,
// the header importing NSWindow.h, reached through AppKit.h; no availability
// for macOS. Only the class is used; its properties are not declared.
#pragma once

#include <AppKit/NSWindow.h>

@interface NSPanel : NSWindow
@end
