// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with a public copy of the macOS 12 SDK's
// NSView.h (Copyright 1994-2021; the index names no repository): subviews is
// read-write copy of __kindof NSView, convertPoint:fromView: takes a nullable
// view (nil: the window), toolTip nullable, NSViewWidthSizable 2 of an
// NSUInteger option set; the view adopts NSAppearanceCustomization (whose
// effectiveAppearance it had declared itself) and NSAccessibility. mouseUp:
// comes from NSResponder.h, translatesAutoresizingMaskIntoConstraints from
// NSLayoutConstraint.h.
#pragma once

#include <AppKit/NSAccessibilityProtocols.h>
#include <AppKit/NSAppearance.h>
#include <AppKit/NSResponder.h>
#include <Foundation/Foundation.h>

NS_ASSUME_NONNULL_BEGIN

typedef NS_OPTIONS(NSUInteger, NSAutoresizingMaskOptions) {
  NSViewWidthSizable = 2,
};

@interface NSView : NSResponder <NSAppearanceCustomization, NSAccessibility>
- (instancetype)initWithFrame:(NSRect)frameRect;
@property(copy) NSArray<__kindof NSView*>* subviews;
- (void)addSubview:(NSView*)view;
- (void)removeFromSuperview;
@property NSAutoresizingMaskOptions autoresizingMask;
@property NSRect frame;
@property(getter=isFlipped, readonly) BOOL flipped;
- (NSPoint)convertPoint:(NSPoint)point fromView:(nullable NSView*)view;
@property BOOL needsDisplay;
- (void)drawRect:(NSRect)dirtyRect;
@property(nullable, copy) NSString* toolTip;
@end

NS_ASSUME_NONNULL_END
