// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX11.0.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/Headers/
// AppKitDefines.h (Copyright 1995-2019): APPKIT_EXTERN is extern "C" in C++.
// Only C++ includes these headers here.
#pragma once

#define APPKIT_EXTERN extern "C"
