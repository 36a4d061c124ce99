// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the text of Apple's open-source
// CoreFoundation CFPreferences.h (swift-corelibs-foundation, 2019): the copy
// returns a nullable +1 value, every argument non-null.
#pragma once

#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFString.h>

extern "C" {
CF_ASSUME_NONNULL_BEGIN

extern const CFStringRef kCFPreferencesAnyApplication;

CFPropertyListRef _Nullable CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);
Boolean CFPreferencesAppSynchronize(CFStringRef applicationID);

CF_ASSUME_NONNULL_END
}  // extern "C"
