// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX10.15.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/Headers/
// NSStringDrawing.h (Copyright 1994-2019): NSAttributedString's size and
// drawInRect: agree.
#pragma once

#include <Foundation/Foundation.h>

NS_ASSUME_NONNULL_BEGIN

@interface NSAttributedString (NSStringDrawing)
- (NSSize)size;
- (void)drawInRect:(NSRect)rect;
@end

NS_ASSUME_NONNULL_END
