// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Part of the
// C library libc++ needs there: what libc++ imports and the backend calls.
// SDK: macOS 14 (arm64), from Apple's documentation and headers as known;
// not yet compared line by line with that SDK's header text.
#pragma once

#include <pthread.h>
#include <sys/_types.h>

extern "C" {

typedef int sig_atomic_t;
#define SIGHUP 1
#define SIGINT 2
#define SIGQUIT 3
#define SIGABRT 6
#define SIGKILL 9
#define SIGPIPE 13
#define SIGALRM 14
#define SIGTERM 15
#define SIGUSR1 30
#define SIGUSR2 31
#define SIG_DFL ((void (*)(int))0)
#define SIG_IGN ((void (*)(int))1)
#define SIG_ERR ((void (*)(int)) - 1)
#define SIG_BLOCK 1
#define SIG_UNBLOCK 2
#define SIG_SETMASK 3

void (*signal(int, void (*)(int)))(int);
int raise(int);
int kill(pid_t, int);
int sigemptyset(sigset_t*);
int sigfillset(sigset_t*);
int sigaddset(sigset_t*, int);
int sigdelset(sigset_t*, int);
int sigismember(const sigset_t*, int);
int sigpending(sigset_t*);
int sigprocmask(int, const sigset_t*, sigset_t*);
int pthread_sigmask(int, const sigset_t*, sigset_t*);
int pthread_kill(pthread_t, int);

}  // extern "C"
