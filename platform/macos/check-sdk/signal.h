// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. The signals
// the agent and the native backend handle, and the calls they make. Compared
// with the macOS SDK's signal.h, sys/signal.h and arm/signal.h as copied in
// ziglang/zig lib/libc/include/any-macos-any (5d907171, f126d476, e844484f):
// every signal number and SIG_* value, sig_atomic_t, the signatures, and
// Apple's sigaddset, sigdelset, sigismember, sigemptyset and sigfillset, which
// are macros there (so ::sigaddset does not compile on a Mac, nor here).
// Apple's signal.h includes only the pthread types, not pthread.h, as here.
#pragma once

#include <sys/_types.h>

extern "C" {

typedef int sig_atomic_t;
#define __DARWIN_NSIG 32
#define NSIG __DARWIN_NSIG
#define SIGHUP 1
#define SIGINT 2
#define SIGQUIT 3
#define SIGILL 4
#define SIGTRAP 5
#define SIGABRT 6
#define SIGFPE 8
#define SIGKILL 9
#define SIGBUS 10
#define SIGSEGV 11
#define SIGPIPE 13
#define SIGALRM 14
#define SIGTERM 15
#define SIGCHLD 20
#define SIGUSR1 30
#define SIGUSR2 31
#define SIG_DFL (void (*)(int))0
#define SIG_IGN (void (*)(int))1
#define SIG_ERR ((void (*)(int)) - 1)
#define SIG_BLOCK 1
#define SIG_UNBLOCK 2
#define SIG_SETMASK 3

void (*signal(int, void (*)(int)))(int);
int raise(int);
int kill(pid_t, int);
int pthread_kill(pthread_t, int);
int pthread_sigmask(int, const sigset_t*, sigset_t*);
int sigaddset(sigset_t*, int);
int sigdelset(sigset_t*, int);
int sigemptyset(sigset_t*);
int sigfillset(sigset_t*);
int sigismember(const sigset_t*, int);
int sigpending(sigset_t*);
int sigprocmask(int, const sigset_t* __restrict, sigset_t* __restrict);

}  // extern "C"

// Declared after the functions, as Apple does: the calls below are macros.
static inline __attribute__((__always_inline__)) int __sigbits(int __signo) {
  return __signo > __DARWIN_NSIG ? 0 : (1 << (__signo - 1));
}
#define sigaddset(set, signo) (*(set) |= __sigbits(signo), 0)
#define sigdelset(set, signo) (*(set) &= ~__sigbits(signo), 0)
#define sigismember(set, signo) ((*(set)&__sigbits(signo)) != 0)
#define sigemptyset(set) (*(set) = 0, 0)
#define sigfillset(set) (*(set) = ~(sigset_t)0, 0)
