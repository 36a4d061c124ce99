// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. What the
// shared POSIX file code lists folders with. Compared with the macOS SDK's
// dirent.h and sys/dirent.h as copied in ziglang/zig
// lib/libc/include/any-macos-any (3e9e7937, 52e83549): the 64-bit-inode struct
// dirent, the DT_* values, DIR (an untagged struct there and here), the
// signatures and availability (fdopendir 10.10, dirfd 10.8).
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
struct _telldir;
typedef struct {
  int __dd_fd;
  long __dd_loc;
  long __dd_size;
  char* __dd_buf;
  int __dd_len;
  long __dd_seek;
  long __padding;
  int __dd_flags;
  __darwin_pthread_mutex_t __dd_lock;
  struct _telldir* __dd_td;
} DIR;

DIR* fdopendir(int) __attribute__((availability(macos, introduced = 10.10)));
struct dirent* readdir(DIR*);
int closedir(DIR*);
int dirfd(DIR* dirp) __attribute__((availability(macos, introduced = 10.8)));

}  // extern "C"
