// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. The pthread
// calls libc++ and the native backend make. Compared with the macOS SDK's
// pthread.h (libpthread) as copied in ziglang/zig
// lib/libc/include/any-macos-any/pthread.h (280294f3): the constants, each
// signature, and the nullability: Apple's header assumes non-null, marks the
// nullable pointers, and marks non-null by hand where the assumption does not
// reach (a pointer to a pointer, a function pointer), as here. The opaque
// types' LP64 sizes (in sys/_types.h) with xnu's
// bsd/sys/_pthread/_pthread_types.h; the mutex, cond and once initializers'
// signatures with a macro listing of the SDK in the code index (the rwlock's,
// 0x2DA8B3B4, not found there). Every call declared is older than 13.0.
#pragma once

#include <sched.h>
#include <sys/_types.h>
#include <time.h>

#pragma clang assume_nonnull begin
extern "C" {

typedef __darwin_pthread_attr_t pthread_attr_t;
typedef __darwin_pthread_cond_t pthread_cond_t;
typedef __darwin_pthread_condattr_t pthread_condattr_t;
typedef __darwin_pthread_key_t pthread_key_t;
typedef __darwin_pthread_mutex_t pthread_mutex_t;
typedef __darwin_pthread_mutexattr_t pthread_mutexattr_t;
typedef __darwin_pthread_once_t pthread_once_t;
typedef __darwin_pthread_rwlock_t pthread_rwlock_t;
typedef __darwin_pthread_rwlockattr_t pthread_rwlockattr_t;

#define _PTHREAD_MUTEX_SIG_init 0x32AAABA7
#define _PTHREAD_COND_SIG_init 0x3CB0B1BB
#define _PTHREAD_ONCE_SIG_init 0x30B1BCBA
#define _PTHREAD_RWLOCK_SIG_init 0x2DA8B3B4
#define PTHREAD_MUTEX_INITIALIZER \
  {                               \
    _PTHREAD_MUTEX_SIG_init, {    \
      0                           \
    }                             \
  }
#define PTHREAD_COND_INITIALIZER \
  {                              \
    _PTHREAD_COND_SIG_init, {    \
      0                          \
    }                            \
  }
#define PTHREAD_ONCE_INIT     \
  {                           \
    _PTHREAD_ONCE_SIG_init, { \
      0                       \
    }                         \
  }
#define PTHREAD_RWLOCK_INITIALIZER \
  {                                \
    _PTHREAD_RWLOCK_SIG_init, {    \
      0                            \
    }                              \
  }
#define PTHREAD_CREATE_JOINABLE 1
#define PTHREAD_CREATE_DETACHED 2
#define PTHREAD_MUTEX_NORMAL 0
#define PTHREAD_MUTEX_ERRORCHECK 1
#define PTHREAD_MUTEX_RECURSIVE 2
#define PTHREAD_MUTEX_DEFAULT PTHREAD_MUTEX_NORMAL

int pthread_attr_init(pthread_attr_t*);
int pthread_attr_destroy(pthread_attr_t*);
int pthread_attr_setdetachstate(pthread_attr_t*, int);
int pthread_create(pthread_t _Nullable* _Nonnull __restrict,
                   const pthread_attr_t* _Nullable __restrict,
                   void* _Nullable (*_Nonnull)(void* _Nullable), void* _Nullable __restrict);
int pthread_detach(pthread_t);
int pthread_equal(pthread_t _Nullable, pthread_t _Nullable);
int pthread_join(pthread_t, void* _Nullable* _Nullable);
pthread_t pthread_self(void);
int pthread_once(pthread_once_t*, void (*_Nonnull)(void));
int pthread_key_create(pthread_key_t*, void (*_Nullable)(void*));
int pthread_key_delete(pthread_key_t);
void* _Nullable pthread_getspecific(pthread_key_t);
int pthread_setspecific(pthread_key_t, const void* _Nullable);
int pthread_mutexattr_init(pthread_mutexattr_t*);
int pthread_mutexattr_settype(pthread_mutexattr_t*, int);
int pthread_mutexattr_destroy(pthread_mutexattr_t*);
int pthread_mutex_init(pthread_mutex_t* __restrict,
                       const pthread_mutexattr_t* _Nullable __restrict);
int pthread_mutex_destroy(pthread_mutex_t*);
int pthread_mutex_lock(pthread_mutex_t*);
int pthread_mutex_trylock(pthread_mutex_t*);
int pthread_mutex_unlock(pthread_mutex_t*);
int pthread_cond_init(pthread_cond_t* __restrict, const pthread_condattr_t* _Nullable __restrict);
int pthread_cond_destroy(pthread_cond_t*);
int pthread_cond_signal(pthread_cond_t*);
int pthread_cond_broadcast(pthread_cond_t*);
int pthread_cond_wait(pthread_cond_t* __restrict, pthread_mutex_t* __restrict);
int pthread_cond_timedwait(pthread_cond_t* __restrict, pthread_mutex_t* __restrict,
                           const struct timespec* _Nullable __restrict);
int pthread_kill(pthread_t, int);
int pthread_sigmask(int, const sigset_t* _Nullable, sigset_t* _Nullable);
// Darwin's own: names the calling thread only, and tells the main thread.
int pthread_setname_np(const char*);
int pthread_main_np(void);

}  // extern "C"
#pragma clang assume_nonnull end
