// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. The POSIX
// calls libc++ and the shared file code make. Compared with a preprocessed copy
// of the macOS SDK's unistd.h in the code index: linkat, readlinkat and
// unlinkat, with their availability (10.10); and line by line with
// alexey-lysiuk/macos-sdk MacOSX10.15.sdk/usr/include/unistd.h: STDIN_FILENO
// 0, STDOUT_FILENO 1, STDERR_FILENO 2 and every other signature here
// (parameter and result types, pipe's int[2], usleep's useconds_t, sysconf's
// long), all inside __BEGIN_DECLS; they agree. Apple's __DARWIN_ALIAS_C
// symbol labels (sys/cdefs.h, not compared) are left out.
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
int unlinkat(int, const char*, int) __attribute__((availability(macos, introduced = 10.10)));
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
ssize_t readlinkat(int, const char*, char*, size_t)
    __attribute__((availability(macos, introduced = 10.10)));
int linkat(int, const char*, int, const char*, int)
    __attribute__((availability(macos, introduced = 10.10)));

}  // extern "C"
