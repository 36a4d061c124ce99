// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX11.1.sdk/System/Library/Frameworks/Foundation.framework/Versions/C/
// Headers/NSFileManager.h (Copyright 1994-2019), under NS_ASSUME_NONNULL:
// defaultManager a class property, readonly strong, non-null;
// homeDirectoryForCurrentUser readonly copy, non-null, declared in the
// NSUserInformation category and available from macOS 10.12 (before this
// comparison: in the class itself, without availability). Apple's header
// imports NSObject.h and NSURL.h among others.
#pragma once

#include <Foundation/NSObject.h>
#include <Foundation/NSURL.h>
#include <os/availability.h>

NS_ASSUME_NONNULL_BEGIN

@interface NSFileManager : NSObject
@property(class, readonly, strong) NSFileManager* defaultManager;
@end

@interface NSFileManager (NSUserInformation)
@property(readonly, copy) NSURL* homeDirectoryForCurrentUser API_AVAILABLE(macos(10.12));
@end

NS_ASSUME_NONNULL_END
