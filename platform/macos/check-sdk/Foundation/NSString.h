// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with NSString.h of a public copy of the
// macOS 11.0 SDK (phracker/MacOSX-SDKs): NSStringEncoding an NSUInteger with
// its values in an anonymous enum over it (UTF-8 4), NSString copyable,
// isEqualToString: non-null, initWithBytes:length:encoding: with a nullable
// result, under NS_ASSUME_NONNULL. UTF8String (nullable, an inner pointer)
// lies in a part of that copy that was not read and follows Apple's
// documentation. Before this comparison neither was nullable.
#pragma once

#include <Foundation/NSObject.h>

NS_ASSUME_NONNULL_BEGIN

typedef NSUInteger NSStringEncoding;
enum : NSStringEncoding { NSUTF8StringEncoding = 4 };

@interface NSString : NSObject <NSCopying, NSMutableCopying>
- (nullable instancetype)initWithBytes:(const void*)bytes
                                length:(NSUInteger)len
                              encoding:(NSStringEncoding)encoding;
@property(nullable, readonly) const char* UTF8String __attribute__((objc_returns_inner_pointer));
- (BOOL)isEqualToString:(NSString*)aString;
@end

NS_ASSUME_NONNULL_END
