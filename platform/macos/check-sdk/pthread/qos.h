// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64), from Apple's documentation and headers as known;
// not yet compared line by line with that SDK's header text.
#pragma once

#include <sys/qos.h>

extern "C" int pthread_set_qos_class_self_np(qos_class_t qos_class, int relative_priority);
extern "C" qos_class_t qos_class_self(void);
