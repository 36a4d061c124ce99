// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64), from Apple's documentation and headers as known;
// not yet compared line by line with that SDK's header text.
// On a Mac this umbrella also brings CoreServices, where UCKeyTranslate lives
// (CarbonCore/UnicodeUtilities.h); it is declared here to keep to one file.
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
