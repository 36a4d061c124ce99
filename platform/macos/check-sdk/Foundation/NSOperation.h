// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with NSOperation.h of a
// public copy of the macOS 11.0 SDK (phracker/MacOSX-SDKs): the main queue
// (10.6) is a non-null, strong class property (the current queue, unused, is
// the nullable one); under NS_ASSUME_NONNULL.
#pragma once

#include <Foundation/NSObject.h>

NS_ASSUME_NONNULL_BEGIN

@interface NSOperationQueue : NSObject
@property(class, readonly, strong) NSOperationQueue* mainQueue;
@end

NS_ASSUME_NONNULL_END
