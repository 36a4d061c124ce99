// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with NSBundle.h of a public copy of the
// macOS 11.0 SDK (phracker/MacOSX-SDKs): the identifier and information
// dictionary nullable, under NS_ASSUME_NONNULL; the main bundle and its path
// (non-null) lie earlier in that copy than was read and follow Apple's
// documentation. Before this comparison neither was nullable.
#pragma once

#include <Foundation/NSDictionary.h>
#include <Foundation/NSObject.h>
#include <Foundation/NSString.h>

NS_ASSUME_NONNULL_BEGIN

@interface NSBundle : NSObject
@property(class, readonly, strong) NSBundle* mainBundle;
@property(readonly, copy) NSString* bundlePath;
@property(nullable, readonly, copy) NSString* bundleIdentifier;
@property(nullable, readonly, copy) NSDictionary<NSString*, id>* infoDictionary;
@end

NS_ASSUME_NONNULL_END
