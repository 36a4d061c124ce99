// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
#pragma once

#include <AppKit/NSText.h>
#include <Foundation/Foundation.h>

NS_ENUM(NSInteger, NSLineBreakMode){
    NSLineBreakByClipping = 2,
};

@interface NSParagraphStyle : NSObject
@end

@interface NSMutableParagraphStyle : NSParagraphStyle
@property NSTextAlignment alignment;
@property NSLineBreakMode lineBreakMode;
@end
