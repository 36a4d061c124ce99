// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). UCKeyTranslate and its constants compared with a
// public copy of Apple's CarbonCore UnicodeUtilities.h (an older SDK's, with
// EXTERN_API; the index names no repository): the ten parameters and their
// types, kUCKeyAction down 0, up 1, auto-key 2, display 3, the no-dead-keys
// mask 1L << 0. paramErr compared with MacErrors.h's value as a public copy
// of an Apple IOKit header repeats it: -50 in an anonymous enum. On a Mac this
// umbrella reaches them through CoreServices; they are declared here to keep
// to one file.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <HIToolbox/Events.h>
#include <HIToolbox/TextInputSources.h>
#include <MacTypes.h>

extern "C" {

struct UCKeyboardLayout;
typedef struct UCKeyboardLayout UCKeyboardLayout;

enum {
  kUCKeyActionDown = 0,
  kUCKeyActionUp = 1,
  kUCKeyActionAutoKey = 2,
  kUCKeyActionDisplay = 3,
};

enum { kUCKeyTranslateNoDeadKeysBit = 0 };
enum { kUCKeyTranslateNoDeadKeysMask = 1L << kUCKeyTranslateNoDeadKeysBit };

enum { paramErr = -50 };

OSStatus UCKeyTranslate(const UCKeyboardLayout* keyLayoutPtr, UInt16 virtualKeyCode,
                        UInt16 keyAction, UInt32 modifierKeyState, UInt32 keyboardType,
                        OptionBits keyTranslateOptions, UInt32* deadKeyState,
                        UniCharCount maxStringLength, UniCharCount* actualStringLength,
                        UniChar unicodeString[]);

}  // extern "C"
