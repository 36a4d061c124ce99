// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with a public copy of Apple's os/log.h
// text (darling's platform-include, the 10.12-era header): the type values
// and width, os_log_create (+1, result to be used, both names non-null),
// os_log_type_enabled. The real os_log_with_type checks its format against
// the arguments (__builtin_os_log_format); the os_log format attribute
// below makes clang do the same here.
#pragma once

#include <os/object.h>
#include <stdint.h>

extern "C" {

OS_OBJECT_DECL_CLASS(os_log);

typedef enum : uint8_t {
  OS_LOG_TYPE_DEFAULT = 0x00,
  OS_LOG_TYPE_INFO = 0x01,
  OS_LOG_TYPE_DEBUG = 0x02,
  OS_LOG_TYPE_ERROR = 0x10,
  OS_LOG_TYPE_FAULT = 0x11,
} os_log_type_t;

os_log_t os_log_create(const char* subsystem, const char* category) OS_OBJECT_RETURNS_RETAINED
    __attribute__((warn_unused_result, nonnull));
bool os_log_type_enabled(os_log_t oslog, os_log_type_t type) __attribute__((warn_unused_result));

// Apple's os_log_with_type is a macro whose format must be a string literal;
// the "" below refuses anything else, as the real macro does.
void tollwick_check_os_log_with_type(os_log_t log, os_log_type_t type, const char* format, ...)
    __attribute__((format(os_log, 3, 4)));
#define os_log_with_type(log, type, format, ...) \
  tollwick_check_os_log_with_type((log), (type), "" format, ##__VA_ARGS__)

}  // extern "C"
