// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. The part of
// Darwin's C library libc++ uses. Compared with the macOS SDK's wctype.h,
// _wctype.h and __wctype.h as copied in ziglang/zig
// lib/libc/include/any-macos-any (52e83549, 3e9e7937): wctype_t (uint32),
// wctrans_t, WEOF and the signatures. Apple defines the isw*() calls inline in
// C++; here they are declared as the library functions of the same names and
// types.
#pragma once

#include <sys/_types.h>

extern "C" {

typedef int wctrans_t;
#ifndef WEOF
#define WEOF ((wint_t)-1)
#endif
int iswalnum(wint_t);
int iswalpha(wint_t);
int iswblank(wint_t);
int iswcntrl(wint_t);
int iswctype(wint_t, wctype_t);
int iswdigit(wint_t);
int iswgraph(wint_t);
int iswlower(wint_t);
int iswprint(wint_t);
int iswpunct(wint_t);
int iswspace(wint_t);
int iswupper(wint_t);
int iswxdigit(wint_t);
wint_t towctrans(wint_t, wctrans_t);
wint_t towlower(wint_t);
wint_t towupper(wint_t);
wctrans_t wctrans(const char*);
wctype_t wctype(const char*);

}  // extern "C"
