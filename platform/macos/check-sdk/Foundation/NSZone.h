// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with alexey-lysiuk/macos-sdk
// MacOSX10.15.sdk/System/Library/Frameworks/Foundation.framework/Versions/C/
// Headers/NSZone.h (Copyright 1994-2018): NSZone is the opaque struct _NSZone,
// typedef'd before NS_ASSUME_NONNULL matters (a bare type); Foundation.h and
// NSObject.h reach it, as here. Apple's header imports NSObjCRuntime.h,
// CFBase.h and stddef.h for its zone functions, none of which is used here.
#pragma once

typedef struct _NSZone NSZone;
