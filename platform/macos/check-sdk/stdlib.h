// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. The part of
// Darwin's C library libc++ uses. Compared with the macOS SDK's stdlib.h,
// _stdlib.h and _abort.h as copied in ziglang/zig
// lib/libc/include/any-macos-any (8b739fa0, 727371be): div_t and its kin,
// EXIT_*, RAND_MAX, MB_CUR_MAX (the variable __mb_cur_max, xlocale.h adds
// MB_CUR_MAX_L), the signatures and the nullability Apple gives (atexit's,
// bsearch's and qsort's functions non-null); aligned_alloc's availability
// (10.15) with a preprocessed copy of the SDK's stdlib.h in the code index.
#pragma once

#include <sys/_types.h>

extern "C" {

typedef struct {
  int quot;
  int rem;
} div_t;
typedef struct {
  long quot;
  long rem;
} ldiv_t;
typedef struct {
  long long quot;
  long long rem;
} lldiv_t;

#define EXIT_FAILURE 1
#define EXIT_SUCCESS 0
#define RAND_MAX 0x7fffffff
extern int __mb_cur_max;
#ifndef MB_CUR_MAX
#define MB_CUR_MAX __mb_cur_max
#endif

[[noreturn]] void abort(void) __attribute__((__cold__));
[[noreturn]] void exit(int);
[[noreturn]] void _Exit(int);
int atexit(void (*_Nonnull)(void));
int abs(int) __attribute__((const));
long labs(long) __attribute__((const));
long long llabs(long long);
div_t div(int, int) __attribute__((const));
ldiv_t ldiv(long, long) __attribute__((const));
lldiv_t lldiv(long long, long long);
double atof(const char*);
int atoi(const char*);
long atol(const char*);
long long atoll(const char*);
double strtod(const char*, char**);
float strtof(const char*, char**);
long double strtold(const char*, char**);
long strtol(const char*, char**, int);
long long strtoll(const char*, char**, int);
unsigned long strtoul(const char*, char**, int);
unsigned long long strtoull(const char*, char**, int);
void* bsearch(const void* __key, const void* __base, size_t __nel, size_t __width,
              int (*_Nonnull __compar)(const void*, const void*));
void qsort(void* __base, size_t __nel, size_t __width,
           int (*_Nonnull __compar)(const void*, const void*));
void* malloc(size_t);
void* calloc(size_t, size_t);
void* realloc(void*, size_t);
void free(void*);
void* aligned_alloc(size_t __alignment, size_t __size)
    __attribute__((availability(macos, introduced = 10.15)));
int posix_memalign(void**, size_t, size_t);
char* getenv(const char*);
int system(const char*);
int rand(void);
void srand(unsigned);
int mblen(const char*, size_t);
int mbtowc(wchar_t*, const char*, size_t);
int wctomb(char*, wchar_t);
size_t mbstowcs(wchar_t*, const char*, size_t);
size_t wcstombs(char*, const wchar_t*, size_t);

}  // extern "C"
