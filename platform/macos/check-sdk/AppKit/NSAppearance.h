// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX10.15.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/Headers/
// NSAppearance.h (Copyright 2011-2019): bestMatchFromAppearancesWithNames:
// returns a nullable name (10.14), the names are constants (aqua 10.9, dark
// aqua 10.14), effectiveAppearance belongs to the NSAppearanceCustomization
// protocol (readonly strong, 10.9), which NSView adopts.
#pragma once

#include <AppKit/AppKitDefines.h>
#include <Foundation/Foundation.h>
#include <os/availability.h>

NS_ASSUME_NONNULL_BEGIN

typedef NSString* NSAppearanceName;

API_AVAILABLE(macos(10.9))
@interface NSAppearance : NSObject
- (nullable NSAppearanceName)bestMatchFromAppearancesWithNames:
    (NSArray<NSAppearanceName>*)appearances;
@end

APPKIT_EXTERN NSAppearanceName const NSAppearanceNameAqua;
APPKIT_EXTERN NSAppearanceName const NSAppearanceNameDarkAqua;

@protocol NSAppearanceCustomization <NSObject>
@property(readonly, strong) NSAppearance* effectiveAppearance;
@end

NS_ASSUME_NONNULL_END
