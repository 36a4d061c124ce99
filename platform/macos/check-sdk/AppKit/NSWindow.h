// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX11.0.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/
// Headers/NSWindow.h (Copyright 1994-2019): NSWindowStyleMask NSUInteger with
// titled 1 << 0 and nonactivating panel 1 << 7, NSWindowCollectionBehavior
// NSUInteger with can-join-all-spaces 1 << 0 and full-screen auxiliary
// 1 << 8, NSWindowLevel an NSInteger whose floating and status levels are
// static constants of CoreGraphics' levels, contentView nullable strong
// __kindof NSView, backgroundColor null_resettable copy, orderOut: a nullable
// sender.
#pragma once

#include <AppKit/AppKitDefines.h>
#include <AppKit/NSGraphics.h>
#include <AppKit/NSResponder.h>
#include <CoreGraphics/CGWindowLevel.h>
#include <Foundation/Foundation.h>

@class NSColor;
@class NSView;

NS_ASSUME_NONNULL_BEGIN

typedef NS_OPTIONS(NSUInteger, NSWindowStyleMask) {
  NSWindowStyleMaskBorderless = 0,
  NSWindowStyleMaskTitled = 1 << 0,
  NSWindowStyleMaskNonactivatingPanel = 1 << 7,
};

typedef NS_OPTIONS(NSUInteger, NSWindowCollectionBehavior) {
  NSWindowCollectionBehaviorDefault = 0,
  NSWindowCollectionBehaviorCanJoinAllSpaces = 1 << 0,
  NSWindowCollectionBehaviorMoveToActiveSpace = 1 << 1,
  NSWindowCollectionBehaviorFullScreenAuxiliary = 1 << 8,
};

typedef NSInteger NSWindowLevel;
static const NSWindowLevel NSFloatingWindowLevel = kCGFloatingWindowLevel;
static const NSWindowLevel NSStatusWindowLevel = kCGStatusWindowLevel;

@interface NSWindow : NSResponder
- (instancetype)initWithContentRect:(NSRect)contentRect
                          styleMask:(NSWindowStyleMask)style
                            backing:(NSBackingStoreType)backingStoreType
                              defer:(BOOL)flag;
@property(copy) NSString* title;
@property(nullable, strong) __kindof NSView* contentView;
- (void)setFrameOrigin:(NSPoint)point;
- (void)close;
@property(getter=isReleasedWhenClosed) BOOL releasedWhenClosed;
@property(null_resettable, copy) NSColor* backgroundColor;
@property BOOL hidesOnDeactivate;
- (void)center;
- (void)orderOut:(nullable id)sender;
- (void)orderFrontRegardless;
@property NSWindowLevel level;
@property BOOL hasShadow;
@property(getter=isOpaque) BOOL opaque;
@property NSWindowCollectionBehavior collectionBehavior;
@property BOOL ignoresMouseEvents;
@end

NS_ASSUME_NONNULL_END
