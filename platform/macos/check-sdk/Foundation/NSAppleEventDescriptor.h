// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with NSAppleEventDescriptor.h
// of a public copy of the macOS 11.0 SDK (phracker/MacOSX-SDKs):
// paramDescriptorForKeyword: returns a nullable descriptor (no such
// parameter), enumCodeValue an OSType, the class copyable; under
// NS_ASSUME_NONNULL. Before this comparison the descriptor's result was not
// nullable.
#pragma once

#include <CoreServices/CoreServices.h>
#include <Foundation/NSObject.h>

NS_ASSUME_NONNULL_BEGIN

@interface NSAppleEventDescriptor : NSObject <NSCopying>
- (nullable NSAppleEventDescriptor*)paramDescriptorForKeyword:(AEKeyword)keyword;
@property(readonly) OSType enumCodeValue;
@end

NS_ASSUME_NONNULL_END
