// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with NSObject.h of a public copy of the
// macOS 10.14 SDK (phracker/MacOSX-SDKs): it brings the root class from
// objc/NSObject.h, Foundation's runtime macros and NSZone.h, and declares the
// copying protocols (copyWithZone: takes a nullable zone). Before this
// comparison a category here declared isKindOfClass:, respondsToSelector:
// and +class, which objc/NSObject.h declares.
#pragma once

#include <Foundation/NSObjCRuntime.h>
#include <Foundation/NSZone.h>
#include <objc/NSObject.h>

NS_ASSUME_NONNULL_BEGIN

@protocol NSCopying
- (id)copyWithZone:(nullable NSZone*)zone;
@end

@protocol NSMutableCopying
- (id)mutableCopyWithZone:(nullable NSZone*)zone;
@end

NS_ASSUME_NONNULL_END
