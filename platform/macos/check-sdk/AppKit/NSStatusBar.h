// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX10.15.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/Headers/
// NSStatusBar.h (Copyright 1997-2019): NSSquareStatusItemLength is a static
// CGFloat -2.0; statusItemWithLength: returns and removeStatusItem: takes a
// non-null item.
#pragma once

#include <AppKit/NSStatusItem.h>
#include <Foundation/Foundation.h>

NS_ASSUME_NONNULL_BEGIN

static const CGFloat NSSquareStatusItemLength = -2.0;

@interface NSStatusBar : NSObject
@property(class, readonly, strong) NSStatusBar* systemStatusBar;
- (NSStatusItem*)statusItemWithLength:(CGFloat)length;
- (void)removeStatusItem:(NSStatusItem*)item;
@end

NS_ASSUME_NONNULL_END
