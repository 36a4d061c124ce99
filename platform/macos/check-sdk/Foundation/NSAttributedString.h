// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with NSAttributedString.h of a
// public copy of the macOS 11.0 SDK (phracker/MacOSX-SDKs):
// NSAttributedStringKey an NSString*, the class copyable,
// initWithString:attributes: with a non-null string and nullable attributes;
// under NS_ASSUME_NONNULL. Before this comparison the attributes were not
// nullable.
#pragma once

#include <Foundation/NSDictionary.h>
#include <Foundation/NSObject.h>
#include <Foundation/NSString.h>

typedef NSString* NSAttributedStringKey;

NS_ASSUME_NONNULL_BEGIN

@interface NSAttributedString : NSObject <NSCopying, NSMutableCopying>
- (instancetype)initWithString:(NSString*)str
                    attributes:(nullable NSDictionary<NSAttributedStringKey, id>*)attrs;
@end

NS_ASSUME_NONNULL_END
