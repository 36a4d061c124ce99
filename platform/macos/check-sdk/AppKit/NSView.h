// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64), from Apple's documentation and headers as known;
// not yet compared line by line with that SDK's header text.
#pragma once

#include <AppKit/NSAccessibilityProtocols.h>
#include <AppKit/NSAppearance.h>
#include <AppKit/NSResponder.h>
#include <Foundation/Foundation.h>

@class NSEvent;

NS_OPTIONS(NSUInteger, NSAutoresizingMaskOptions){
    NSViewWidthSizable = 2,
};

@interface NSView : NSResponder <NSAccessibility>
- (instancetype)initWithFrame:(NSRect)frameRect;
@property NSRect frame;
@property(readonly, getter=isFlipped) BOOL flipped;
@property NSAutoresizingMaskOptions autoresizingMask;
@property BOOL translatesAutoresizingMaskIntoConstraints;
@property BOOL needsDisplay;
@property(copy) NSString* toolTip;
@property(readonly, strong) NSAppearance* effectiveAppearance;
@property(readonly, copy) NSArray<NSView*>* subviews;
- (void)addSubview:(NSView*)view;
- (void)removeFromSuperview;
- (void)drawRect:(NSRect)dirtyRect;
- (NSPoint)convertPoint:(NSPoint)point fromView:(NSView*)view;
- (void)mouseUp:(NSEvent*)event;
@end
