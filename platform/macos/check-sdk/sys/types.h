// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Compared
// with phracker/MacOSX-SDKs MacOSX10.14.sdk/usr/include/sys/types.h: Apple's
// header includes sys/_types.h and then one sys/_types/_*.h per public name
// (off_t, pid_t, uid_t, gid_t, mode_t, dev_t, ino_t, nlink_t, blksize_t,
// blkcnt_t, ssize_t, time_t, clock_t, useconds_t, suseconds_t, pthread_t,
// ...), whose widths were compared in sys/_types.h, where they are gathered
// here. What differs: this header also gives the names our sys/_types.h
// gathers that Apple's sys/types.h does not (sigset_t, socklen_t, wint_t,
// wctype_t, mbstate_t, locale_t), so a missing signal.h or sys/socket.h is not
// seen here; and it lacks what nothing here uses (size_t, the u_* and quad
// types, fd_set, major/minor/makedev, the other pthread types).
#pragma once

#include <sys/_types.h>
