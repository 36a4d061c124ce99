// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. The part of
// Darwin's C library libc++ uses. Compared with the macOS SDK's _stdio.h as
// copied in ziglang/zig lib/libc/include/any-macos-any (5d907171): fpos_t
// (off_t), FILE's layout (struct __sFILE) and __sbuf; and line by line with
// phracker/MacOSX-SDKs MacOSX10.14.sdk/usr/include/stdio.h and sys/stdio.h:
// the constants (BUFSIZ 1024, FOPEN_MAX 20, FILENAME_MAX 1024, L_tmpnam 1024,
// TMP_MAX 308915776, SEEK_*, _IO*BF, EOF), stdin as __stdinp, every signature
// declared here (parameter and result types; Apple's __restrict on
// parameters does not change a C++ function's type and is left out), and
// renameat, which Apple declares in sys/stdio.h (10.10). Before this
// comparison the scanf family and the va_list printf family lacked Apple's
// __scanflike and __printflike(n, 0) marks (clang knows these functions as
// builtins and checks their formats either way).
#pragma once

#include <stdarg.h>
#include <sys/_types.h>

extern "C" {

typedef __darwin_off_t fpos_t;
struct __sbuf {
  unsigned char* _base;
  int _size;
};
struct __sFILEX;
typedef struct __sFILE {
  unsigned char* _p;
  int _r;
  int _w;
  short _flags;
  short _file;
  struct __sbuf _bf;
  int _lbfsize;
  void* _cookie;
  int (*_Nullable _close)(void*);
  int (*_Nullable _read)(void*, char*, int);
  fpos_t (*_Nullable _seek)(void*, fpos_t, int);
  int (*_Nullable _write)(void*, const char*, int);
  struct __sbuf _ub;
  struct __sFILEX* _extra;
  int _ur;
  unsigned char _ubuf[3];
  unsigned char _nbuf[1];
  struct __sbuf _lb;
  int _blksize;
  fpos_t _offset;
} FILE;
extern FILE* __stdinp;
extern FILE* __stdoutp;
extern FILE* __stderrp;
#define stdin __stdinp
#define stdout __stdoutp
#define stderr __stderrp
#define EOF (-1)
#define BUFSIZ 1024
#define FILENAME_MAX 1024
#define FOPEN_MAX 20
#define L_tmpnam 1024
#define TMP_MAX 308915776
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#define _IOFBF 0
#define _IOLBF 1
#define _IONBF 2

void clearerr(FILE*);
int fclose(FILE*);
int feof(FILE*);
int ferror(FILE*);
int fflush(FILE*);
int fgetc(FILE*);
int fgetpos(FILE*, fpos_t*);
char* fgets(char*, int, FILE*);
FILE* fopen(const char*, const char*);
FILE* fdopen(int, const char*);
int fileno(FILE*);
int fprintf(FILE*, const char*, ...) __attribute__((format(printf, 2, 3)));
int fputc(int, FILE*);
int fputs(const char*, FILE*);
size_t fread(void*, size_t, size_t, FILE*);
FILE* freopen(const char*, const char*, FILE*);
int fscanf(FILE*, const char*, ...) __attribute__((format(scanf, 2, 3)));
int fseek(FILE*, long, int);
int fsetpos(FILE*, const fpos_t*);
long ftell(FILE*);
size_t fwrite(const void*, size_t, size_t, FILE*);
int getc(FILE*);
int getchar(void);
void perror(const char*);
int printf(const char*, ...) __attribute__((format(printf, 1, 2)));
int putc(int, FILE*);
int putchar(int);
int puts(const char*);
int remove(const char*);
int rename(const char*, const char*);
int renameat(int, const char*, int, const char*)
    __attribute__((availability(macos, introduced = 10.10)));
void rewind(FILE*);
int scanf(const char*, ...) __attribute__((format(scanf, 1, 2)));
void setbuf(FILE*, char*);
int setvbuf(FILE*, char*, int, size_t);
int snprintf(char*, size_t, const char*, ...) __attribute__((format(printf, 3, 4)));
int sprintf(char*, const char*, ...) __attribute__((format(printf, 2, 3)));
int sscanf(const char*, const char*, ...) __attribute__((format(scanf, 2, 3)));
FILE* tmpfile(void);
char* tmpnam(char*);
int ungetc(int, FILE*);
int vfprintf(FILE*, const char*, va_list) __attribute__((format(printf, 2, 0)));
int vfscanf(FILE*, const char*, va_list) __attribute__((format(scanf, 2, 0)));
int vprintf(const char*, va_list) __attribute__((format(printf, 1, 0)));
int vscanf(const char*, va_list) __attribute__((format(scanf, 1, 0)));
int vsnprintf(char*, size_t, const char*, va_list) __attribute__((format(printf, 3, 0)));
int vsprintf(char*, const char*, va_list) __attribute__((format(printf, 2, 0)));
int vsscanf(const char*, const char*, va_list) __attribute__((format(scanf, 2, 0)));

}  // extern "C"
