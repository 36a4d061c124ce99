// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64), from Apple's documentation and headers as known;
// not yet compared line by line with that SDK's header text.
#pragma once

#include <AppKit/AppKitDefines.h>
#include <AppKit/NSGraphics.h>
#include <AppKit/NSResponder.h>
#include <CoreGraphics/CGWindowLevel.h>
#include <Foundation/Foundation.h>

@class NSView;

NS_OPTIONS(NSUInteger, NSWindowStyleMask){
    NSWindowStyleMaskTitled = 1 << 0,
};

typedef NSInteger NSWindowLevel;
// A static constant asked of CoreGraphics, not an exported variable.
static const NSWindowLevel NSFloatingWindowLevel = kCGFloatingWindowLevel;

NS_OPTIONS(NSUInteger, NSWindowCollectionBehavior){
    NSWindowCollectionBehaviorDefault = 0,
    NSWindowCollectionBehaviorCanJoinAllSpaces = 1 << 0,
    NSWindowCollectionBehaviorMoveToActiveSpace = 1 << 1,
    NSWindowCollectionBehaviorFullScreenAuxiliary = 1 << 8,
};

@interface NSWindow : NSResponder
- (instancetype)initWithContentRect:(NSRect)contentRect
                          styleMask:(NSWindowStyleMask)style
                            backing:(NSBackingStoreType)backingStoreType
                              defer:(BOOL)flag;
@property(copy) NSString* title;
@property NSWindowLevel level;
@property BOOL hidesOnDeactivate;
@property NSWindowCollectionBehavior collectionBehavior;
@property(getter=isReleasedWhenClosed) BOOL releasedWhenClosed;
@property(strong) NSView* contentView;
- (void)center;
- (void)orderFrontRegardless;
- (void)close;
@end
