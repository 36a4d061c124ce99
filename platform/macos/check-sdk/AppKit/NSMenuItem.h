// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the macOS 11.3 SDK's NSMenuItem.h
// text (a public copy), and action with the macOS 14 SDK's: the initializer's action, target,
// toolTip, view and submenu nullable, everything else non-null; image is nullable and strong;
// nothing here is newer than 13.0.
#pragma once

#include <AppKit/NSCell.h>
#include <Foundation/Foundation.h>

@class NSImage;
@class NSMenu;
@class NSView;

NS_ASSUME_NONNULL_BEGIN

@interface NSMenuItem : NSObject
+ (NSMenuItem*)separatorItem;
- (instancetype)initWithTitle:(NSString*)string
                       action:(nullable SEL)selector
                keyEquivalent:(NSString*)charCode;
@property(nullable, weak) id target;
@property(nullable) SEL action;
@property(getter=isEnabled) BOOL enabled;
@property(nullable, copy) NSString* toolTip;
@property(nullable, strong) NSView* view;
@property NSControlStateValue state;
@property(nullable, strong) NSMenu* submenu;
@property(nullable, strong) NSImage* image;
@end

NS_ASSUME_NONNULL_END
