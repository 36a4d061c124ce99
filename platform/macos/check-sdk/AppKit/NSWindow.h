// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
#pragma once

#include <AppKit/AppKitDefines.h>
#include <AppKit/NSGraphics.h>
#include <AppKit/NSResponder.h>
#include <Foundation/Foundation.h>

@class NSView;

NS_OPTIONS(NSUInteger, NSWindowStyleMask){
    NSWindowStyleMaskTitled = 1 << 0,
};

typedef NSInteger NSWindowLevel;
// A Mac's SDK defines it through CGWindowLevelForKey: not a constant expression.
APPKIT_EXTERN const NSWindowLevel NSFloatingWindowLevel;

@interface NSWindow : NSResponder
- (instancetype)initWithContentRect:(NSRect)contentRect
                          styleMask:(NSWindowStyleMask)style
                            backing:(NSBackingStoreType)backingStoreType
                              defer:(BOOL)flag;
@property(copy) NSString* title;
@property NSWindowLevel level;
@property(getter=isReleasedWhenClosed) BOOL releasedWhenClosed;
@property(strong) NSView* contentView;
- (void)center;
- (void)orderFrontRegardless;
- (void)close;
@end
