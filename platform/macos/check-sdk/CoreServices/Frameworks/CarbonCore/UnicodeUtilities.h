// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the macOS 14 SDK's
// CoreServices.framework/Frameworks/CarbonCore.framework/Headers/
// UnicodeUtilities.h: UCKeyTranslate's ten parameters and their types
// (extern, 10.0), kUCKeyAction down 0, up 1, auto-key 2, display 3, each in
// an anonymous enum, and the no-dead-keys bit 0 and mask 1L << 0. Apple's
// UCKeyboardLayout is the 'uchr' resource header's struct; nothing here reads
// its fields, so it stays opaque. Path: CarbonCore is CoreServices'
// sub-framework, reached through CoreServices.h (and Carbon.h), as on a Mac.
#pragma once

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

extern OSStatus UCKeyTranslate(const UCKeyboardLayout* keyLayoutPtr, UInt16 virtualKeyCode,
                               UInt16 keyAction, UInt32 modifierKeyState, UInt32 keyboardType,
                               OptionBits keyTranslateOptions, UInt32* deadKeyState,
                               UniCharCount maxStringLength, UniCharCount* actualStringLength,
                               UniChar unicodeString[]);

}  // extern "C"
