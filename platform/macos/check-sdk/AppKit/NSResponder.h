// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX11.0.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/Headers/
// NSResponder.h (Copyright 1994-2019): mouseUp: is NSResponder's (not
// NSView's), its event non-null.
#pragma once

#include <Foundation/Foundation.h>

@class NSEvent;

NS_ASSUME_NONNULL_BEGIN

@interface NSResponder : NSObject
- (void)mouseUp:(NSEvent*)event;
@end

NS_ASSUME_NONNULL_END
