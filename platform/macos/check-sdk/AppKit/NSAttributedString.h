// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX11.0.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/Headers/
// NSAttributedString.h (Copyright 1994-2019): the three attribute keys are
// declared without const.
#pragma once

#include <AppKit/AppKitDefines.h>
#include <Foundation/Foundation.h>

APPKIT_EXTERN NSAttributedStringKey NSFontAttributeName;
APPKIT_EXTERN NSAttributedStringKey NSParagraphStyleAttributeName;
APPKIT_EXTERN NSAttributedStringKey NSForegroundColorAttributeName;
