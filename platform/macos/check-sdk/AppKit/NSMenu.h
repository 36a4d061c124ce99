// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX11.0.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/
// Headers/NSMenu.h (Copyright 1996-2019): initWithTitle: and addItem: take
// non-null arguments, delegate nullable weak, removeAllItems 10.6, the
// delegate's menuNeedsUpdate: optional.
#pragma once

#include <AppKit/NSMenuItem.h>
#include <Foundation/Foundation.h>

NS_ASSUME_NONNULL_BEGIN

@protocol NSMenuDelegate;

@interface NSMenu : NSObject
- (instancetype)initWithTitle:(NSString*)title;
- (void)addItem:(NSMenuItem*)newItem;
- (void)removeAllItems;
@property BOOL autoenablesItems;
@property(nullable, weak) id<NSMenuDelegate> delegate;
@end

@protocol NSMenuDelegate <NSObject>
@optional
- (void)menuNeedsUpdate:(NSMenu*)menu;
@end

NS_ASSUME_NONNULL_END
