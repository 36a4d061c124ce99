// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with roblabla/MacOSX-SDKs
// MacOSX.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/Headers/
// NSScreen.h (Copyright 1994-2021): mainScreen nullable (no screen, no
// window server), localizedName 10.15, maximumFramesPerSecond 12.0 in the
// "Variable Rate Refresh" extension.
#pragma once

#include <Foundation/Foundation.h>
#include <os/availability.h>

NS_ASSUME_NONNULL_BEGIN

@interface NSScreen : NSObject
@property(class, readonly, copy) NSArray<NSScreen*>* screens;
@property(class, readonly, nullable, strong) NSScreen* mainScreen;
@property(readonly) NSRect frame;
@property(readonly) CGFloat backingScaleFactor;
@property(readonly, copy) NSString* localizedName;
@property(readonly) NSInteger maximumFramesPerSecond API_AVAILABLE(macos(12.0));
@end

NS_ASSUME_NONNULL_END
