// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Part of the
// C library libc++ needs there: what libc++ imports and the backend calls.
// SDK: macOS 14 (arm64), from Apple's documentation and headers as known;
// not yet compared line by line with that SDK's header text.
#pragma once

#include <sys/_types.h>

extern "C" {

#define STDIN_FILENO 0
#define STDOUT_FILENO 1
#define STDERR_FILENO 2

int close(int);
ssize_t read(int, void*, size_t);
ssize_t write(int, const void*, size_t);
ssize_t pread(int, void*, size_t, off_t);
off_t lseek(int, off_t, int);
int fsync(int);
int ftruncate(int, off_t);
int unlink(const char*);
int unlinkat(int, const char*, int);
int rmdir(const char*);
int isatty(int);
pid_t getpid(void);
uid_t getuid(void);
uid_t geteuid(void);
unsigned int sleep(unsigned int);
int usleep(useconds_t);
int pipe(int[2]);
int dup(int);
int dup2(int, int);
long sysconf(int);
char* getcwd(char*, size_t);
ssize_t readlinkat(int, const char*, char*, size_t);
int linkat(int, const char*, int, const char*, int);

}  // extern "C"
