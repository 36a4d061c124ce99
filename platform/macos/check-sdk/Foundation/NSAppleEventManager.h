// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with NSAppleEventManager.h of
// a public copy of the macOS 11.3 SDK (phracker/MacOSX-SDKs): the shared
// manager non-null, currentAppleEvent nullable (nil outside a handler),
// retain; under NS_ASSUME_NONNULL. Before this comparison the current event
// was not nullable.
#pragma once

#include <Foundation/NSNotification.h>
#include <Foundation/NSObject.h>

@class NSAppleEventDescriptor;

NS_ASSUME_NONNULL_BEGIN

@interface NSAppleEventManager : NSObject
+ (NSAppleEventManager*)sharedAppleEventManager;
@property(nullable, readonly, retain) NSAppleEventDescriptor* currentAppleEvent;
@end

NS_ASSUME_NONNULL_END
