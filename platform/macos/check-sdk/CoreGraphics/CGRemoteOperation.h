// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the includes of a public copy of
// Apple's CoreGraphics/CGRemoteOperation.h (an old, 2007 copy): it brings
// CGBase.h, CGGeometry.h, CFDate.h and CFMachPort.h, and CGEventTypes.h reaches
// CFMachPortRef through it. The backend calls nothing declared here.
#pragma once

#include <CoreFoundation/CFDate.h>
#include <CoreFoundation/CFMachPort.h>
#include <CoreGraphics/CGBase.h>
#include <CoreGraphics/CGGeometry.h>
