// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX10.15.sdk/.../CoreServices.framework/Versions/A/Frameworks/
// AE.framework/Versions/A/Headers/AEDataModel.h and AppleEvents.h, and
// MacOSX10.14.sdk/.../AE.framework/Versions/A/Headers/AERegistry.h:
// AEKeyword is a FourCharCode (AEDataModel.h); keyAEPropData 'prdt' and
// keyAELaunchedAsLogInItem 'lgit' are both AERegistry.h's, each in an
// anonymous CF_ENUM(AEKeyword), so their underlying type is AEKeyword (before
// this comparison: a plain enum, and DescType, unused, declared too). On a Mac
// CoreServices.h reaches them through AE.h and brings CoreFoundation.h; they
// are declared here to keep to one file.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <MacTypes.h>

// CarbonCore, CoreServices' sub-framework: what Tollwick calls of it.
#include "Frameworks/CarbonCore/MacErrors.h"
#include "Frameworks/CarbonCore/UnicodeUtilities.h"

typedef FourCharCode AEKeyword;

// CF_ENUM(AEKeyword) without a name, as C++ sees it.
enum : AEKeyword {
  keyAEPropData = 'prdt',
};
enum : AEKeyword {
  keyAELaunchedAsLogInItem = 'lgit',
};
