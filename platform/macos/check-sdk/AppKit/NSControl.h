// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX10.15.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/Headers/
// NSControl.h (Copyright 1994-2019): stringValue copy non-null, font nullable
// copy (a text-methods category), performClick: a nullable sender.
#pragma once

#include <AppKit/NSView.h>

@class NSFont;

NS_ASSUME_NONNULL_BEGIN

@interface NSControl : NSView
@property(copy) NSString* stringValue;
- (void)performClick:(nullable id)sender;
@property(nullable, copy) NSFont* font;
@end

NS_ASSUME_NONNULL_END
