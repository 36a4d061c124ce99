// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX10.11.sdk/System/Library/Frameworks/Carbon.framework/Versions/A/
// Frameworks/HIToolbox.framework/Versions/A/Headers/Events.h (the newest SDK
// copy of it found): LMGetKbdType takes no argument and returns a UInt8,
// extern "C", available since 10.0 and in 64-bit. Apple's header reaches
// MacTypes through ApplicationServices.h; here it includes MacTypes.h alone.
// Path: HIToolbox is Carbon's sub-framework, not a framework of its own:
// only Carbon.h reaches it (through HIToolbox.h on a Mac), and
// <HIToolbox/...> is not found, as on a Mac.
#pragma once

#include <MacTypes.h>

extern "C" UInt8 LMGetKbdType(void);
