// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with a public copy of Apple's
// NSAccessibilityConstants.h (47473 characters; the index names no
// repository): NSAccessibilityRole a typedef of NSString *, the roles
// constants.
#pragma once

#include <AppKit/AppKitDefines.h>
#include <Foundation/Foundation.h>

typedef NSString* NSAccessibilityRole;

APPKIT_EXTERN NSAccessibilityRole const NSAccessibilityButtonRole;
APPKIT_EXTERN NSAccessibilityRole const NSAccessibilityCheckBoxRole;
APPKIT_EXTERN NSAccessibilityRole const NSAccessibilityStaticTextRole;
