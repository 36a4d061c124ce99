// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX11.0.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/Headers/
// NSAffineTransform.h (Copyright 1997-2019): concat in the NSAppKitAdditions
// category.
#pragma once

#include <Foundation/NSAffineTransform.h>

NS_ASSUME_NONNULL_BEGIN

@interface NSAffineTransform (NSAppKitAdditions)
- (void)concat;
@end

NS_ASSUME_NONNULL_END
