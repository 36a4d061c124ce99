// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with NSValue.h of a public
// copy of the macOS 10.14 SDK (phracker/MacOSX-SDKs): NSValue copyable,
// NSNumber an NSValue, numberWithBool: (what @YES and @NO call) returns a
// non-null number; under NS_ASSUME_NONNULL.
#pragma once

#include <Foundation/NSObject.h>

NS_ASSUME_NONNULL_BEGIN

@interface NSValue : NSObject <NSCopying>
@end

@interface NSNumber : NSValue
+ (NSNumber*)numberWithBool:(BOOL)value;
@end

NS_ASSUME_NONNULL_END
