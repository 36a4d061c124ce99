// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX10.14.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/Headers/
// NSShadow.h (Copyright 2002-2017; no later copy is stored): shadowColor
// nullable copy, offset and blur radius plain values, set.
#pragma once

#include <Foundation/Foundation.h>

@class NSColor;

NS_ASSUME_NONNULL_BEGIN

@interface NSShadow : NSObject
@property NSSize shadowOffset;
@property CGFloat shadowBlurRadius;
@property(nullable, copy) NSColor* shadowColor;
- (void)set;
@end

NS_ASSUME_NONNULL_END
