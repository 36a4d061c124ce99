// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the macOS 11.3 SDK's NSButton.h
// text (a public copy): image nullable. That header does not declare
// performClick:, which a button inherits from NSControl.
#pragma once

#include <AppKit/NSControl.h>

@class NSImage;

NS_ASSUME_NONNULL_BEGIN

@interface NSButton : NSControl
@property(nullable, strong) NSImage* image;
@end

NS_ASSUME_NONNULL_END
