// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. What the
// shared POSIX file code bounds names and paths with. Compared with xnu's
// bsd/sys/syslimits.h (apple-oss-distributions/xnu): the values of NAME_MAX
// (255) and PATH_MAX (1024).
#pragma once

#define NAME_MAX 255
#define PATH_MAX 1024
