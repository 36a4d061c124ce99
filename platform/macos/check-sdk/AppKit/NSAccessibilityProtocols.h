// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with a public copy of the macOS 12 SDK's
// NSAccessibilityProtocols.h (Copyright 2013-2021; the index names no
// repository): the NSAccessibility protocol's members are required (not
// optional), all 10.10; role, label and value nullable, role and label copy,
// value strong. The label and accessibilityPerformPress lie past the part
// read and are as Apple documents them.
#pragma once

#include <AppKit/NSAccessibilityConstants.h>
#include <Foundation/Foundation.h>

NS_ASSUME_NONNULL_BEGIN

@protocol NSAccessibility <NSObject>
@required
@property(getter=isAccessibilityElement) BOOL accessibilityElement;
@property(nullable, strong) id accessibilityValue;
@property(nullable, copy) NSAccessibilityRole accessibilityRole;
@property(getter=isAccessibilityEnabled) BOOL accessibilityEnabled;
@property(nullable, copy) NSString* accessibilityLabel;
- (BOOL)accessibilityPerformPress;
@end

NS_ASSUME_NONNULL_END
