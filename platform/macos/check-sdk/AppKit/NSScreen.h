// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64), from Apple's documentation and headers as known;
// not yet compared line by line with that SDK's header text.
#pragma once

#include <Foundation/Foundation.h>

@interface NSScreen : NSObject
@property(class, readonly, copy) NSArray<NSScreen*>* screens;
@property(class, readonly, strong) NSScreen* mainScreen;
@property(readonly, copy) NSString* localizedName;
@property(readonly) NSRect frame;
@property(readonly) CGFloat backingScaleFactor;
// Checked against Apple's NSScreen.h text (macOS 12 SDK, "Variable Rate Refresh").
@property(readonly) NSInteger maximumFramesPerSecond API_AVAILABLE(macos(12.0));
@end
