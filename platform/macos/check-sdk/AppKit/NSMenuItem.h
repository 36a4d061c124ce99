// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64), from Apple's documentation and headers as known;
// not yet compared line by line with that SDK's header text.
#pragma once

#include <AppKit/NSCell.h>
#include <Foundation/Foundation.h>

@class NSMenu;
@class NSView;

@interface NSMenuItem : NSObject
+ (NSMenuItem*)separatorItem;
- (instancetype)initWithTitle:(NSString*)string
                       action:(SEL)selector
                keyEquivalent:(NSString*)charCode;
@property(weak) id target;
@property(getter=isEnabled) BOOL enabled;
@property(copy) NSString* toolTip;
@property(strong) NSView* view;
@property NSControlStateValue state;
@property(strong) NSMenu* submenu;
@end
