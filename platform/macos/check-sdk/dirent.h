// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Part of the
// C library: what the shared POSIX file code calls.
// SDK: macOS 14 (arm64), from Apple's documentation and headers as known;
// not yet compared line by line with that SDK's header text.
#pragma once

#include <sys/_types.h>

extern "C" {

#define DT_UNKNOWN 0
#define DT_DIR 4
#define DT_REG 8
#define DT_LNK 10

// The 64-bit inode form, the only one on arm64.
struct dirent {
  __uint64_t d_ino;
  __uint64_t d_seekoff;
  __uint16_t d_reclen;
  __uint16_t d_namlen;
  __uint8_t d_type;
  char d_name[1024];
};
typedef struct __dirdesc DIR;

DIR* fdopendir(int);
struct dirent* readdir(DIR*);
int closedir(DIR*);
int dirfd(DIR*);

}  // extern "C"
