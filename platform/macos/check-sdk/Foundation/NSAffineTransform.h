// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with NSAffineTransform.h of a
// public copy of the macOS 10.14 SDK (phracker/MacOSX-SDKs): copyable,
// +transform non-null, translateXBy:yBy: takes CGFloats; under
// NS_ASSUME_NONNULL.
#pragma once

#include <Foundation/NSGeometry.h>
#include <Foundation/NSObject.h>

NS_ASSUME_NONNULL_BEGIN

@interface NSAffineTransform : NSObject <NSCopying>
+ (NSAffineTransform*)transform;
- (void)translateXBy:(CGFloat)deltaX yBy:(CGFloat)deltaY;
@end

NS_ASSUME_NONNULL_END
