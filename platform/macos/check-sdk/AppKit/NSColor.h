// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the macOS 11.3 SDK's NSColor.h text
// (a public copy): colorWithSRGBRed:... (10.7) and the semantic colours
// (label colours 10.10, separator and selected content 10.14) are non-null
// and agree. The rest compared with phracker/MacOSX-SDKs
// MacOSX10.15.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/
// Headers/NSColor.h: controlAccentColor a non-null class property (10.14),
// colorWithAlphaComponent: non-null, alphaComponent a readonly CGFloat,
// setFill and setStroke taking nothing and returning void; they agree. The
// availabilities, all before 13.0, are left out.
#pragma once

#include <Foundation/Foundation.h>

NS_ASSUME_NONNULL_BEGIN

@interface NSColor : NSObject
+ (NSColor*)colorWithSRGBRed:(CGFloat)red
                       green:(CGFloat)green
                        blue:(CGFloat)blue
                       alpha:(CGFloat)alpha;
- (NSColor*)colorWithAlphaComponent:(CGFloat)alpha;
@property(readonly) CGFloat alphaComponent;
- (void)setFill;
- (void)setStroke;
@property(class, strong, readonly) NSColor* clearColor;
@property(class, strong, readonly) NSColor* labelColor;
@property(class, strong, readonly) NSColor* secondaryLabelColor;
@property(class, strong, readonly) NSColor* tertiaryLabelColor;
@property(class, strong, readonly) NSColor* quaternaryLabelColor;
@property(class, strong, readonly) NSColor* disabledControlTextColor;
@property(class, strong, readonly) NSColor* controlAccentColor;
@property(class, strong, readonly) NSColor* controlBackgroundColor;
@property(class, strong, readonly) NSColor* windowBackgroundColor;
@property(class, strong, readonly) NSColor* selectedContentBackgroundColor;
@property(class, strong, readonly) NSColor* separatorColor;
@end

NS_ASSUME_NONNULL_END
