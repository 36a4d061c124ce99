// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with NSURL.h of a public copy of the
// macOS 11.3 SDK (phracker/MacOSX-SDKs): path is nullable, under
// NS_ASSUME_NONNULL; URLWithString: (a nullable URL for a malformed string)
// lies in a part of that copy that was not read and follows Apple's
// documentation. Before this comparison neither was nullable.
#pragma once

#include <Foundation/NSObject.h>

@class NSString;

NS_ASSUME_NONNULL_BEGIN

@interface NSURL : NSObject <NSCopying>
+ (nullable instancetype)URLWithString:(NSString*)URLString;
@property(nullable, readonly, copy) NSString* path;
@end

NS_ASSUME_NONNULL_END
