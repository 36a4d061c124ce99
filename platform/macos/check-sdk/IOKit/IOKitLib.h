// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the text of Apple's open-source
// IOKitUser IOKitLib.h (a copy with kIOMainPortDefault, the macOS 12 name):
// the notification port calls, IOObjectRelease, the matching callback,
// IOServiceMatching (returns retained) and IOServiceAddMatchingNotification
// (consumes the dictionary) agree. kIOFirstMatchNotification
// "IOServiceFirstMatch" compared with alexey-lysiuk/macos-sdk
// MacOSX10.15.sdk/System/Library/Frameworks/IOKit.framework/Versions/A/
// Headers/IOKitKeys.h, where Apple defines it: it agrees, and so does
// kIOTerminatedNotification "IOServiceTerminate" beside it. IOIteratorNext
// (io_object_t from io_iterator_t) agrees with that IOKitLib.h; io_object_t a
// mach_port_t with io_iterator_t and io_service_t from it, as a public copy
// of Apple's IOTypes.h has them; io_name_t char[128] (device_types.h);
// mach_port_t an unsigned int (__darwin_natural_t on arm64).
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOReturn.h>
#include <dispatch/dispatch.h>

extern "C" {

typedef unsigned int mach_port_t;
typedef mach_port_t io_object_t;
typedef io_object_t io_iterator_t;
typedef io_object_t io_service_t;
typedef char io_name_t[128];
typedef UInt32 IOOptionBits;

typedef struct IONotificationPort* IONotificationPortRef;
typedef void (*IOServiceMatchingCallback)(void* refcon, io_iterator_t iterator);

// macOS 12 and later; kIOMasterPortDefault before.
extern const mach_port_t kIOMainPortDefault;

// As in Apple's IOKitKeys.h, a macro.
#define kIOFirstMatchNotification "IOServiceFirstMatch"
#define kIOTerminatedNotification "IOServiceTerminate"

IONotificationPortRef IONotificationPortCreate(mach_port_t mainPort);
void IONotificationPortDestroy(IONotificationPortRef notify);
void IONotificationPortSetDispatchQueue(IONotificationPortRef notify, dispatch_queue_t queue);

CFMutableDictionaryRef IOServiceMatching(const char* name) CF_RETURNS_RETAINED;
kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef notifyPort,
                                               const io_name_t notificationType,
                                               CFDictionaryRef matching CF_RELEASES_ARGUMENT,
                                               IOServiceMatchingCallback callback, void* refCon,
                                               io_iterator_t* notification);
io_object_t IOIteratorNext(io_iterator_t iterator);
kern_return_t IOObjectRelease(io_object_t object);

}  // extern "C"
