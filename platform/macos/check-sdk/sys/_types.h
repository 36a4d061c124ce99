// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Darwin's
// base types on arm64, and the opaque pthread types, as libc++ and the checked
// code use them. Compared with the macOS SDK's usr/include as copied in
// ziglang/zig lib/libc/include/any-macos-any: sys/_types.h (a358712a),
// arm/_types.h (52e83549) and _types.h (5d907171), xnu's
// bsd/sys/_pthread/_pthread_types.h as the code index holds it, and a listing
// of sys/_types/_nlink_t.h: every width (off_t int64, mode_t uint16, pid_t
// int32, dev_t int32, ino_t uint64 with 64-bit inodes, nlink_t uint16,
// blksize_t int32, blkcnt_t int64, suseconds_t int32, sigset_t uint32,
// socklen_t uint32, ssize_t and time_t long, clock_t unsigned long, wint_t
// int), mbstate_t's union, locale_t, and the pthread structs' tags and LP64
// sizes. Path: Apple keeps each public name (off_t, pthread_t, ...) in its own
// sys/_types/_*.h that every header using it includes; here they are gathered
// in this one file, so a missing include is not seen by the check.
#pragma once

#include <stddef.h>
#include <stdint.h>

typedef signed char __int8_t;
typedef unsigned char __uint8_t;
typedef short __int16_t;
typedef unsigned short __uint16_t;
typedef int __int32_t;
typedef unsigned int __uint32_t;
typedef long long __int64_t;
typedef unsigned long long __uint64_t;
typedef long __darwin_intptr_t;
typedef unsigned int __darwin_natural_t;
typedef int __darwin_ct_rune_t;
typedef __SIZE_TYPE__ __darwin_size_t;
typedef __WCHAR_TYPE__ __darwin_wchar_t;
typedef __builtin_va_list __darwin_va_list;
typedef unsigned long __darwin_clock_t;
typedef __uint32_t __darwin_socklen_t;
typedef long __darwin_ssize_t;
typedef long __darwin_time_t;
typedef __WINT_TYPE__ __darwin_wint_t;
typedef __uint32_t __darwin_wctype_t;
typedef __int64_t __darwin_blkcnt_t;
typedef __int32_t __darwin_blksize_t;
typedef __int32_t __darwin_dev_t;
typedef __uint32_t __darwin_gid_t;
typedef __uint64_t __darwin_ino64_t;
typedef __darwin_ino64_t __darwin_ino_t;
typedef __uint16_t __darwin_mode_t;
typedef __int64_t __darwin_off_t;
typedef __int32_t __darwin_pid_t;
typedef __uint32_t __darwin_sigset_t;
typedef __int32_t __darwin_suseconds_t;
typedef __uint32_t __darwin_uid_t;
typedef __uint32_t __darwin_useconds_t;

typedef union {
  char __mbstate8[128];
  long long _mbstateL;
} __mbstate_t;
typedef __mbstate_t __darwin_mbstate_t;
typedef __darwin_mbstate_t mbstate_t;

// The pthread objects are opaque: a signature and the bytes libpthread keeps,
// in the LP64 sizes.
struct __darwin_pthread_handler_rec {
  void (*__routine)(void*);
  void* __arg;
  struct __darwin_pthread_handler_rec* __next;
};
struct _opaque_pthread_attr_t {
  long __sig;
  char __opaque[56];
};
struct _opaque_pthread_cond_t {
  long __sig;
  char __opaque[40];
};
struct _opaque_pthread_condattr_t {
  long __sig;
  char __opaque[8];
};
struct _opaque_pthread_mutex_t {
  long __sig;
  char __opaque[56];
};
struct _opaque_pthread_mutexattr_t {
  long __sig;
  char __opaque[8];
};
struct _opaque_pthread_once_t {
  long __sig;
  char __opaque[8];
};
struct _opaque_pthread_rwlock_t {
  long __sig;
  char __opaque[192];
};
struct _opaque_pthread_rwlockattr_t {
  long __sig;
  char __opaque[16];
};
struct _opaque_pthread_t {
  long __sig;
  struct __darwin_pthread_handler_rec* __cleanup_stack;
  char __opaque[8176];
};
typedef struct _opaque_pthread_attr_t __darwin_pthread_attr_t;
typedef struct _opaque_pthread_cond_t __darwin_pthread_cond_t;
typedef struct _opaque_pthread_condattr_t __darwin_pthread_condattr_t;
typedef unsigned long __darwin_pthread_key_t;
typedef struct _opaque_pthread_mutex_t __darwin_pthread_mutex_t;
typedef struct _opaque_pthread_mutexattr_t __darwin_pthread_mutexattr_t;
typedef struct _opaque_pthread_once_t __darwin_pthread_once_t;
typedef struct _opaque_pthread_rwlock_t __darwin_pthread_rwlock_t;
typedef struct _opaque_pthread_rwlockattr_t __darwin_pthread_rwlockattr_t;
typedef struct _opaque_pthread_t* __darwin_pthread_t;

typedef __uint16_t nlink_t;
typedef __darwin_blksize_t blksize_t;
typedef __darwin_blkcnt_t blkcnt_t;
typedef __darwin_ssize_t ssize_t;
typedef __darwin_off_t off_t;
typedef __darwin_pid_t pid_t;
typedef __darwin_uid_t uid_t;
typedef __darwin_gid_t gid_t;
typedef __darwin_mode_t mode_t;
typedef __darwin_dev_t dev_t;
typedef __darwin_ino_t ino_t;
typedef __darwin_time_t time_t;
typedef __darwin_suseconds_t suseconds_t;
typedef __darwin_useconds_t useconds_t;
typedef __darwin_wint_t wint_t;
typedef __darwin_wctype_t wctype_t;
typedef __darwin_sigset_t sigset_t;
typedef __darwin_clock_t clock_t;
typedef __darwin_socklen_t socklen_t;
typedef __darwin_pthread_t pthread_t;

typedef struct _xlocale* locale_t;
