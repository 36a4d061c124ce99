// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. What the
// shared POSIX file code checks files with. Compared with the macOS SDK's
// sys/stat.h as copied in ziglang/zig lib/libc/include/any-macos-any
// (6360de35): the 64-bit-inode struct stat (field order, widths and Darwin's
// names: st_atimespec, st_mtimespec, st_ctimespec, st_birthtimespec), the
// st_*time macros, the S_* values, the signatures and availability (fstatat and
// mkdirat 10.10).
#pragma once

#include <sys/_types.h>
#include <time.h>

extern "C" {

struct stat {
  dev_t st_dev;
  mode_t st_mode;
  nlink_t st_nlink;
  ino_t st_ino;
  uid_t st_uid;
  gid_t st_gid;
  dev_t st_rdev;
  struct timespec st_atimespec;
  struct timespec st_mtimespec;
  struct timespec st_ctimespec;
  struct timespec st_birthtimespec;
  off_t st_size;
  blkcnt_t st_blocks;
  blksize_t st_blksize;
  __uint32_t st_flags;
  __uint32_t st_gen;
  __int32_t st_lspare;
  __int64_t st_qspare[2];
};
#define st_atime st_atimespec.tv_sec
#define st_mtime st_mtimespec.tv_sec
#define st_ctime st_ctimespec.tv_sec
#define st_birthtime st_birthtimespec.tv_sec

#define S_IFMT 0170000
#define S_IFIFO 0010000
#define S_IFCHR 0020000
#define S_IFDIR 0040000
#define S_IFREG 0100000
#define S_IFLNK 0120000
#define S_ISDIR(m) (((m)&S_IFMT) == S_IFDIR)
#define S_ISREG(m) (((m)&S_IFMT) == S_IFREG)
#define S_ISLNK(m) (((m)&S_IFMT) == S_IFLNK)
#define S_ISVTX 0001000
#define S_IRWXU 0000700
#define S_IRUSR 0000400
#define S_IWUSR 0000200
#define S_IXUSR 0000100
#define S_IRWXG 0000070
#define S_IRGRP 0000040
#define S_IWGRP 0000020
#define S_IRWXO 0000007
#define S_IROTH 0000004
#define S_IWOTH 0000002

int stat(const char*, struct stat*);
int lstat(const char*, struct stat*);
int fstat(int, struct stat*);
int fstatat(int, const char*, struct stat*, int)
    __attribute__((availability(macos, introduced = 10.10)));
int mkdir(const char*, mode_t);
int mkdirat(int, const char*, mode_t) __attribute__((availability(macos, introduced = 10.10)));
int fchmod(int, mode_t);
mode_t umask(mode_t);

}  // extern "C"
