// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with a public copy of Apple's
// SMAppService.h (the macOS 15 SDK's: SMAppServiceErrorDomain 15.0; the index
// names no repository): SMAppServiceStatus an NSInteger enum 0 to 3 with no
// availability of its own, the class and every member macOS 13,
// mainAppService non-null, the error out-parameters nullable, inside
// NS_ASSUME_NONNULL.
#pragma once

#include <Foundation/Foundation.h>
#include <os/availability.h>

NS_ASSUME_NONNULL_BEGIN

typedef NS_ENUM(NSInteger, SMAppServiceStatus) {
  SMAppServiceStatusNotRegistered,
  SMAppServiceStatusEnabled,
  SMAppServiceStatusRequiresApproval,
  SMAppServiceStatusNotFound,
};

API_AVAILABLE(macos(13.0))
@interface SMAppService : NSObject
@property(class, readonly) SMAppService* mainAppService API_AVAILABLE(macos(13.0));
- (BOOL)registerAndReturnError:(NSError* _Nullable __autoreleasing* _Nullable)error
    API_AVAILABLE(macos(13.0));
- (BOOL)unregisterAndReturnError:(NSError* _Nullable __autoreleasing* _Nullable)error
    API_AVAILABLE(macos(13.0));
@property(readonly) SMAppServiceStatus status API_AVAILABLE(macos(13.0));
+ (void)openSystemSettingsLoginItems API_AVAILABLE(macos(13.0));
@end

NS_ASSUME_NONNULL_END
