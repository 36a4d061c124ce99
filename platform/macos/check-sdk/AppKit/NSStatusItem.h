// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the macOS 11.3 SDK's NSStatusItem.h
// text (a public copy): menu and button nullable, visible 10.12; nothing
// here is newer than 13.0.
#pragma once

#include <AppKit/NSMenu.h>
#include <AppKit/NSStatusBarButton.h>
#include <Foundation/Foundation.h>

NS_ASSUME_NONNULL_BEGIN

@interface NSStatusItem : NSObject
@property(nullable, readonly, strong) NSStatusBarButton* button;
@property(nullable, strong) NSMenu* menu;
@property(assign, getter=isVisible) BOOL visible;
@end

NS_ASSUME_NONNULL_END
