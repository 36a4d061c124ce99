// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX10.15.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/Headers/
// NSRunningApplication.h (Copyright 1994-2019): NSApplicationActivationPolicy
// is declared here, an NSInteger enum regular 0, accessory 1, prohibited 2;
// the class 10.6; localizedName and bundleIdentifier nullable readonly copy.
#pragma once

#include <Foundation/Foundation.h>
#include <os/availability.h>

NS_ASSUME_NONNULL_BEGIN

typedef NS_ENUM(NSInteger, NSApplicationActivationPolicy) {
  NSApplicationActivationPolicyRegular,
  NSApplicationActivationPolicyAccessory,
  NSApplicationActivationPolicyProhibited,
};

API_AVAILABLE(macos(10.6))
@interface NSRunningApplication : NSObject
@property(nullable, readonly, copy) NSString* localizedName;
@property(nullable, readonly, copy) NSString* bundleIdentifier;
@end

NS_ASSUME_NONNULL_END
