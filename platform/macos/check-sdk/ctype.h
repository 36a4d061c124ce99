// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Part of the
// C library libc++ needs there: what libc++ imports and the backend calls.
// SDK: macOS 14 (arm64), from Apple's documentation and headers as known;
// not yet compared line by line with that SDK's header text.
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

typedef struct {
  __darwin_ct_rune_t __min;
  __darwin_ct_rune_t __max;
  __darwin_ct_rune_t __map;
  __uint32_t* __types;
} _RuneRange;
typedef struct {
  char __magic[8];
  char __encoding[32];
  void* __sgetrune;
  void* __sputrune;
  __darwin_ct_rune_t __invalid_rune;
  __uint32_t __runetype[256];
  __darwin_ct_rune_t __maplower[256];
  __darwin_ct_rune_t __mapupper[256];
  _RuneRange __runetype_ext;
  _RuneRange __maplower_ext;
  _RuneRange __mapupper_ext;
  void* __variable;
  int __variable_len;
  int __ncharclasses;
  void* __charclasses;
} _RuneLocale;
extern _RuneLocale _DefaultRuneLocale;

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
