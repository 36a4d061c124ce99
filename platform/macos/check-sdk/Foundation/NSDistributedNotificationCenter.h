// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with
// NSDistributedNotificationCenter.h of a public copy of the macOS 11.0 SDK
// (phracker/MacOSX-SDKs): NSNotificationSuspensionBehavior an NSUInteger enum
// (deliver immediately 4), the default centre non-null, the registration
// with a nullable name and a nullable NSString object; under
// NS_ASSUME_NONNULL.
#pragma once

#include <Foundation/NSNotification.h>

@class NSString;

NS_ASSUME_NONNULL_BEGIN

typedef NS_ENUM(NSUInteger, NSNotificationSuspensionBehavior) {
  NSNotificationSuspensionBehaviorDeliverImmediately = 4,
};

@interface NSDistributedNotificationCenter : NSNotificationCenter
+ (NSDistributedNotificationCenter*)defaultCenter;
- (void)addObserver:(id)observer
              selector:(SEL)selector
                  name:(nullable NSNotificationName)name
                object:(nullable NSString*)object
    suspensionBehavior:(NSNotificationSuspensionBehavior)suspensionBehavior;
@end

NS_ASSUME_NONNULL_END
