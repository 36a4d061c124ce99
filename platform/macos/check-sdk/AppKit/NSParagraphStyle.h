// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the macOS 11.3 SDK's
// NSParagraphStyle.h text (a public copy): NSLineBreakMode is NSUInteger with
// clipping 2; the mutable style's alignment and line break mode agree.
#pragma once

#include <AppKit/NSText.h>
#include <Foundation/Foundation.h>

typedef NS_ENUM(NSUInteger, NSLineBreakMode) {
  NSLineBreakByClipping = 2,
};

@interface NSParagraphStyle : NSObject
@end

@interface NSMutableParagraphStyle : NSParagraphStyle
@property NSTextAlignment alignment;
@property NSLineBreakMode lineBreakMode;
@end
