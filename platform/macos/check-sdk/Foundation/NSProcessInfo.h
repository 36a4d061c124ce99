// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with NSProcessInfo.h of a
// public copy of the macOS 11.1 SDK (phracker/MacOSX-SDKs): the process
// information and the system version string non-null; under
// NS_ASSUME_NONNULL. processName was declared read-only here (Apple's is
// read-write) and is unused: gone.
#pragma once

#include <Foundation/NSObject.h>
#include <Foundation/NSString.h>

NS_ASSUME_NONNULL_BEGIN

@interface NSProcessInfo : NSObject
@property(class, readonly, strong) NSProcessInfo* processInfo;
@property(readonly, copy) NSString* operatingSystemVersionString;
@end

NS_ASSUME_NONNULL_END
