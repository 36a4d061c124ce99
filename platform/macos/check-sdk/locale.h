// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Compared
// with the macOS SDK's locale.h and _locale.h as copied in ziglang/zig
// lib/libc/include/any-macos-any (874c190c, 0b58b617): struct lconv's fields in
// order, the LC_* values (Darwin's: LC_COLLATE 1, LC_CTYPE 2, ... LC_MESSAGES
// 6) and the signatures. As there, locale_t's calls (newlocale, LC_*_MASK) are
// not here but in xlocale.h.
#pragma once

#include <sys/_types.h>

extern "C" {

struct lconv {
  char* decimal_point;
  char* thousands_sep;
  char* grouping;
  char* int_curr_symbol;
  char* currency_symbol;
  char* mon_decimal_point;
  char* mon_thousands_sep;
  char* mon_grouping;
  char* positive_sign;
  char* negative_sign;
  char int_frac_digits;
  char frac_digits;
  char p_cs_precedes;
  char p_sep_by_space;
  char n_cs_precedes;
  char n_sep_by_space;
  char p_sign_posn;
  char n_sign_posn;
  char int_p_cs_precedes;
  char int_n_cs_precedes;
  char int_p_sep_by_space;
  char int_n_sep_by_space;
  char int_p_sign_posn;
  char int_n_sign_posn;
};

#define LC_ALL 0
#define LC_COLLATE 1
#define LC_CTYPE 2
#define LC_MONETARY 3
#define LC_NUMERIC 4
#define LC_TIME 5
#define LC_MESSAGES 6

struct lconv* localeconv(void);
char* setlocale(int, const char*);

}  // extern "C"
