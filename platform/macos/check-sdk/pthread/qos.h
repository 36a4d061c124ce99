// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the macOS SDK's pthread/qos.h as
// copied in ziglang/zig lib/libc/include/any-macos-any (1410730b; libpthread's
// own public copies hold only a link): pthread_set_qos_class_self_np takes a
// qos_class_t and an int relative priority and returns an int (zero or an
// errno value), inside __BEGIN_DECLS (extern "C") under assume_nonnull,
// available from macOS 10.10 (declared without availability before this
// comparison); the header includes sys/qos.h. qos_class_self is sys/qos.h's.
#pragma once

#include <os/availability.h>
#include <sys/qos.h>

extern "C" int pthread_set_qos_class_self_np(qos_class_t qos_class, int relative_priority)
    API_AVAILABLE(macos(10.10));
