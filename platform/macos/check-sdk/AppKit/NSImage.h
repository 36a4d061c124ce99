// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64), from Apple's documentation and headers as known;
// not yet compared line by line with that SDK's header text.
#pragma once

#include <Foundation/Foundation.h>

@interface NSImage : NSObject
+ (instancetype)imageWithSystemSymbolName:(NSString*)name
                 accessibilityDescription:(NSString*)description;
// The property "template" (a keyword in Objective-C++), by its accessors.
- (BOOL)isTemplate;
- (void)setTemplate:(BOOL)isTemplate;
@end
