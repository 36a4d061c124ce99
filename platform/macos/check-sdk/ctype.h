// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. The part of
// Darwin's C library libc++ uses for ctype<char>. Compared with the macOS SDK's
// _ctype.h and runetype.h as copied in ziglang/zig
// lib/libc/include/any-macos-any (5450a5b8, 52e83549): the _CTYPE_* mask
// values, _RuneRange, _RuneEntry, _RuneCharClass and _RuneLocale's layout,
// _DefaultRuneLocale. Apple defines the is*() and to*() calls inline in C++
// over that table; here they are declared as the library functions of the same
// names and types.
#pragma once

#include <sys/_types.h>

extern "C" {

#define _CTYPE_A 0x00000100L
#define _CTYPE_C 0x00000200L
#define _CTYPE_D 0x00000400L
#define _CTYPE_G 0x00000800L
#define _CTYPE_L 0x00001000L
#define _CTYPE_P 0x00002000L
#define _CTYPE_S 0x00004000L
#define _CTYPE_U 0x00008000L
#define _CTYPE_X 0x00010000L
#define _CTYPE_B 0x00020000L
#define _CTYPE_R 0x00040000L
#define _CTYPE_I 0x00080000L
#define _CTYPE_T 0x00100000L
#define _CTYPE_Q 0x00200000L

#define _CACHED_RUNES (1 << 8)
typedef __darwin_wchar_t __darwin_rune_t;
typedef struct {
  __darwin_rune_t __min;
  __darwin_rune_t __max;
  __darwin_rune_t __map;
  __uint32_t* __types;
} _RuneEntry;
typedef struct {
  int __nranges;
  _RuneEntry* __ranges;
} _RuneRange;
typedef struct {
  char __name[14];
  __uint32_t __mask;
} _RuneCharClass;
typedef struct {
  char __magic[8];
  char __encoding[32];
  __darwin_rune_t (*__sgetrune)(const char*, __darwin_size_t, char const**);
  int (*__sputrune)(__darwin_rune_t, char*, __darwin_size_t, char**);
  __darwin_rune_t __invalid_rune;
  __uint32_t __runetype[_CACHED_RUNES];
  __darwin_rune_t __maplower[_CACHED_RUNES];
  __darwin_rune_t __mapupper[_CACHED_RUNES];
  _RuneRange __runetype_ext;
  _RuneRange __maplower_ext;
  _RuneRange __mapupper_ext;
  void* __variable;
  int __variable_len;
  int __ncharclasses;
  _RuneCharClass* __charclasses;
} _RuneLocale;
extern _RuneLocale _DefaultRuneLocale;
extern _RuneLocale* _CurrentRuneLocale;

int isascii(int);
int isalnum(int);
int isalpha(int);
int isblank(int);
int iscntrl(int);
int isdigit(int);
int isgraph(int);
int islower(int);
int isprint(int);
int ispunct(int);
int isspace(int);
int isupper(int);
int isxdigit(int);
int tolower(int);
int toupper(int);

}  // extern "C"
