// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX10.13.sdk/System/Library/Frameworks/Carbon.framework/Versions/A/
// Frameworks/HIToolbox.framework/Versions/A/Headers/TextInputSources.h (the
// only SDK copy of it found): TISInputSourceRef a pointer to the opaque
// struct __TISInputSource; kTISPropertyUnicodeKeyLayoutData an extern const
// CFStringRef whose value is a CFDataRef (uchr data) or NULL; the two Copy
// functions take no argument and return a TISInputSourceRef the caller
// releases (the Create rule, by their names; Apple's header marks no
// nullability and no CF_RETURNS_RETAINED); TISGetInputSourceProperty returns
// void* under the Get rule; all in extern "C", available since 10.5. Apple's
// header includes CoreServices.h, as this one now does (it included
// CoreFoundation.h alone before this comparison). Unlike Apple's, the Copy
// functions here say CF_RETURNS_RETAINED: the analyzer takes only CF's own
// type names for CF objects, so without it a leaked source goes unseen.
#pragma once

#include <CoreServices/CoreServices.h>

extern "C" {

typedef struct __TISInputSource* TISInputSourceRef;

extern const CFStringRef kTISPropertyUnicodeKeyLayoutData;

TISInputSourceRef TISCopyCurrentKeyboardLayoutInputSource(void) CF_RETURNS_RETAINED;
TISInputSourceRef TISCopyCurrentASCIICapableKeyboardLayoutInputSource(void) CF_RETURNS_RETAINED;
// Get rule: the source owns the result.
void* TISGetInputSourceProperty(TISInputSourceRef inputSource, CFStringRef propertyKey);

}  // extern "C"
