// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the macOS 14 SDK's Carbon.h: the
// umbrella includes CoreServices.h (where UCKeyTranslate, kUCKeyAction* and
// paramErr are declared, in CarbonCore), ApplicationServices.h and
// HIToolbox.h. HIToolbox is Carbon's sub-framework (Carbon.framework/
// Frameworks/HIToolbox.framework), so its headers are reached from here and
// <HIToolbox/...> from anywhere else is not found, as on a Mac. Of
// ApplicationServices, the backend includes CoreGraphics itself.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/CoreServices.h>
#include <MacTypes.h>

#include "Frameworks/HIToolbox/Events.h"
#include "Frameworks/HIToolbox/TextInputSources.h"
