// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the text of Apple's open-source
// libdispatch (swift-corelibs-libdispatch) source.h, time.h and
// semaphore.h: everything non-null unless marked; the walltime base, the
// source's queue and its handlers nullable; the time constants agree. Those
// copies spell mask, testcancel and the semaphore counts unsigned long and
// long, the macOS 14 SDK uintptr_t and intptr_t: the same types on Darwin
// LP64. queue.h compared with the same project's dispatch/queue.h
// (apple/swift-corelibs-libdispatch 1df729dd): dispatch_async takes a queue
// and a block, both non-null, returns void, from macOS 10.6, as here; that
// copy's inline dispatch_get_main_queue returns a dispatch_queue_t where
// Apple's documentation of the macOS SDK gives dispatch_queue_main_t, a
// subclass of it, kept here. dispatch_resume compared with the same
// project's dispatch/object.h: void, one object, non-null, from macOS 10.6.
// The vnode source type and DISPATCH_VNODE_WRITE 0x2, and the cancel handler
// (nullable, as the event handler), compared with the same source.h.
#pragma once

#include <os/object.h>
#include <stdint.h>
#include <time.h>

extern "C" {
_Pragma("clang assume_nonnull begin")

    typedef void (^dispatch_block_t)(void);

OS_OBJECT_DECL_CLASS(dispatch_object);
OS_OBJECT_DECL_SUBCLASS(dispatch_queue, dispatch_object);
OS_OBJECT_DECL_SUBCLASS(dispatch_queue_serial, dispatch_queue);
OS_OBJECT_DECL_SUBCLASS(dispatch_queue_main, dispatch_queue_serial);
OS_OBJECT_DECL_SUBCLASS(dispatch_source, dispatch_object);
OS_OBJECT_DECL_SUBCLASS(dispatch_semaphore, dispatch_object);

typedef uint64_t dispatch_time_t;
#define DISPATCH_TIME_NOW (0ull)
#define DISPATCH_TIME_FOREVER (~0ull)
#define NSEC_PER_SEC 1000000000ull

dispatch_time_t dispatch_walltime(const struct timespec* _Nullable when, int64_t delta);

dispatch_queue_main_t dispatch_get_main_queue(void);
void dispatch_async(dispatch_queue_t queue, dispatch_block_t block);
void dispatch_resume(dispatch_object_t object);

typedef const struct dispatch_source_type_s* dispatch_source_type_t;
extern const struct dispatch_source_type_s _dispatch_source_type_timer;
extern const struct dispatch_source_type_s _dispatch_source_type_signal;
#define DISPATCH_SOURCE_TYPE_TIMER (&_dispatch_source_type_timer)
#define DISPATCH_SOURCE_TYPE_SIGNAL (&_dispatch_source_type_signal)
extern const struct dispatch_source_type_s _dispatch_source_type_vnode;
#define DISPATCH_SOURCE_TYPE_VNODE (&_dispatch_source_type_vnode)
#define DISPATCH_VNODE_WRITE 0x2

dispatch_source_t dispatch_source_create(dispatch_source_type_t type, uintptr_t handle,
                                         uintptr_t mask, dispatch_queue_t _Nullable queue)
    OS_OBJECT_RETURNS_RETAINED;
void dispatch_source_set_event_handler(dispatch_source_t source,
                                       dispatch_block_t _Nullable handler);
void dispatch_source_set_registration_handler(dispatch_source_t source,
                                              dispatch_block_t _Nullable handler);
void dispatch_source_set_cancel_handler(dispatch_source_t source,
                                        dispatch_block_t _Nullable handler);
void dispatch_source_set_timer(dispatch_source_t source, dispatch_time_t start, uint64_t interval,
                               uint64_t leeway);
void dispatch_source_cancel(dispatch_source_t source);
intptr_t dispatch_source_testcancel(dispatch_source_t source);

dispatch_semaphore_t dispatch_semaphore_create(intptr_t value) OS_OBJECT_RETURNS_RETAINED;
intptr_t dispatch_semaphore_signal(dispatch_semaphore_t dsema);
intptr_t dispatch_semaphore_wait(dispatch_semaphore_t dsema, dispatch_time_t timeout);

_Pragma("clang assume_nonnull end")
}  // extern "C"
