// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. What the
// shared POSIX file code opens, locks and flags files with. Compared with xnu's
// bsd/sys/fcntl.h (apple-oss-distributions/xnu, 1031c584), which the SDK's
// fcntl.h includes: every O_*, F_*, FD_*, AT_* and LOCK_* value (Darwin's:
// O_NONBLOCK 0x4, O_NOFOLLOW 0x100, O_DIRECTORY 0x100000, O_CLOEXEC 0x1000000,
// AT_FDCWD -2, O_EVTONLY 0x8000, "descriptor requested for event
// notifications only"), the signatures and availability (openat 10.10). flock is
// declared here, as Apple's sys/fcntl.h does.
#pragma once

#include <sys/_types.h>

extern "C" {

#define O_RDONLY 0x0000
#define O_WRONLY 0x0001
#define O_RDWR 0x0002
#define O_ACCMODE 0x0003
#define O_NONBLOCK 0x00000004
#define O_APPEND 0x00000008
#define O_NOFOLLOW 0x00000100
#define O_CREAT 0x00000200
#define O_TRUNC 0x00000400
#define O_EXCL 0x00000800
#define O_EVTONLY 0x00008000
#define O_NOCTTY 0x00020000
#define O_DIRECTORY 0x00100000
#define O_CLOEXEC 0x01000000
#define F_GETFD 1
#define F_SETFD 2
#define F_GETFL 3
#define F_SETFL 4
#define F_FULLFSYNC 51
#define FD_CLOEXEC 1
#define AT_FDCWD -2
#define AT_SYMLINK_NOFOLLOW 0x0020
#define AT_REMOVEDIR 0x0080
#define LOCK_SH 0x01
#define LOCK_EX 0x02
#define LOCK_NB 0x04
#define LOCK_UN 0x08

int open(const char*, int, ...);
int openat(int, const char*, int, ...) __attribute__((availability(macos, introduced = 10.10)));
int fcntl(int, int, ...);
int flock(int, int);

}  // extern "C"
