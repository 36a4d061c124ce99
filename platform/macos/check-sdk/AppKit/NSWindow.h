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

@class NSColor;
@class NSView;

NS_OPTIONS(NSUInteger, NSWindowStyleMask){
    NSWindowStyleMaskBorderless = 0,
    NSWindowStyleMaskTitled = 1 << 0,
    NSWindowStyleMaskNonactivatingPanel = 1 << 7,
};

typedef NSInteger NSWindowLevel;
// A static constant asked of CoreGraphics, not an exported variable.
static const NSWindowLevel NSFloatingWindowLevel = kCGFloatingWindowLevel;
static const NSWindowLevel NSStatusWindowLevel = kCGStatusWindowLevel;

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
@property BOOL ignoresMouseEvents;
@property(getter=isOpaque) BOOL opaque;
@property(null_resettable, copy) NSColor* backgroundColor;
@property BOOL hasShadow;
- (void)setFrameOrigin:(NSPoint)point;
- (void)orderOut:(nullable id)sender;
- (void)center;
- (void)orderFrontRegardless;
- (void)close;
@end
