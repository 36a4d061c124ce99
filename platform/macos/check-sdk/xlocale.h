// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. The
// locale_t calls libc++ makes on Darwin. Compared with the macOS SDK's
// xlocale.h, _xlocale.h, __xlocale.h and xlocale/ (_ctype.h, _stdio.h,
// _stdlib.h, _string.h, _time.h, _wchar.h, _wctype.h, __wctype.h) as copied in
// ziglang/zig lib/libc/include/any-macos-any: the LC_*_MASK values,
// LC_GLOBAL_LOCALE, MB_CUR_MAX_L and every signature here. The is*_l() and
// isw*_l() calls are inline there and declared here. Apple's xlocale.h adds
// each part only after its base header; here all of it comes at once.
#pragma once

#include <stdarg.h>
#include <sys/_types.h>

struct lconv;
struct tm;

extern "C" {

#define LC_ALL_MASK 0x3f
#define LC_COLLATE_MASK (1 << 0)
#define LC_CTYPE_MASK (1 << 1)
#define LC_MESSAGES_MASK (1 << 2)
#define LC_MONETARY_MASK (1 << 3)
#define LC_NUMERIC_MASK (1 << 4)
#define LC_TIME_MASK (1 << 5)
#define LC_GLOBAL_LOCALE ((locale_t)-1)

locale_t duplocale(locale_t);
int freelocale(locale_t);
locale_t newlocale(int, const char*, locale_t);
locale_t uselocale(locale_t);
struct lconv* localeconv_l(locale_t);
int ___mb_cur_max_l(locale_t);
#define MB_CUR_MAX_L(x) (___mb_cur_max_l(x))

int isalnum_l(int, locale_t);
int isalpha_l(int, locale_t);
int isblank_l(int, locale_t);
int iscntrl_l(int, locale_t);
int isdigit_l(int, locale_t);
int isgraph_l(int, locale_t);
int islower_l(int, locale_t);
int isprint_l(int, locale_t);
int ispunct_l(int, locale_t);
int isspace_l(int, locale_t);
int isupper_l(int, locale_t);
int isxdigit_l(int, locale_t);
int tolower_l(int, locale_t);
int toupper_l(int, locale_t);
int iswalpha_l(wint_t, locale_t);
int iswblank_l(wint_t, locale_t);
int iswcntrl_l(wint_t, locale_t);
int iswdigit_l(wint_t, locale_t);
int iswlower_l(wint_t, locale_t);
int iswprint_l(wint_t, locale_t);
int iswpunct_l(wint_t, locale_t);
int iswspace_l(wint_t, locale_t);
int iswupper_l(wint_t, locale_t);
int iswxdigit_l(wint_t, locale_t);
int iswctype_l(wint_t, wctype_t, locale_t);
wint_t towlower_l(wint_t, locale_t);
wint_t towupper_l(wint_t, locale_t);
wctype_t wctype_l(const char*, locale_t);
int strcoll_l(const char*, const char*, locale_t);
size_t strxfrm_l(char*, const char*, size_t, locale_t);
int wcscoll_l(const wchar_t*, const wchar_t*, locale_t);
size_t wcsxfrm_l(wchar_t*, const wchar_t*, size_t, locale_t);
size_t strftime_l(char*, size_t, const char*, const struct tm*, locale_t)
    __attribute__((__format__(__strftime__, 3, 0)));
char* strptime_l(const char*, const char*, struct tm*, locale_t);
double strtod_l(const char*, char**, locale_t);
float strtof_l(const char*, char**, locale_t);
long double strtold_l(const char*, char**, locale_t);
long long strtoll_l(const char*, char**, int, locale_t);
unsigned long long strtoull_l(const char*, char**, int, locale_t);
long strtol_l(const char*, char**, int, locale_t);
unsigned long strtoul_l(const char*, char**, int, locale_t);
int snprintf_l(char*, size_t, locale_t, const char*, ...);
int asprintf_l(char**, locale_t, const char*, ...);
int sscanf_l(const char*, locale_t, const char*, ...);
int vasprintf_l(char**, locale_t, const char*, va_list);
int vsnprintf_l(char*, size_t, locale_t, const char*, va_list);
wint_t btowc_l(int, locale_t);
int wctob_l(wint_t, locale_t);
size_t mbrtowc_l(wchar_t*, const char*, size_t, mbstate_t*, locale_t);
size_t wcrtomb_l(char*, wchar_t, mbstate_t*, locale_t);
size_t mbrlen_l(const char*, size_t, mbstate_t*, locale_t);
size_t mbsrtowcs_l(wchar_t*, const char**, size_t, mbstate_t*, locale_t);
size_t wcsrtombs_l(char*, const wchar_t**, size_t, mbstate_t*, locale_t);
size_t mbsnrtowcs_l(wchar_t*, const char**, size_t, size_t, mbstate_t*, locale_t);
size_t wcsnrtombs_l(char*, const wchar_t**, size_t, size_t, mbstate_t*, locale_t);
int mbtowc_l(wchar_t*, const char*, size_t, locale_t);
size_t mbstowcs_l(wchar_t*, const char*, size_t, locale_t);
int wctomb_l(char*, wchar_t, locale_t);
size_t wcstombs_l(char*, const wchar_t*, size_t, locale_t);
long double wcstold_l(const wchar_t*, wchar_t**, locale_t);
double wcstod_l(const wchar_t*, wchar_t**, locale_t);
float wcstof_l(const wchar_t*, wchar_t**, locale_t);
long long wcstoll_l(const wchar_t*, wchar_t**, int, locale_t);
unsigned long long wcstoull_l(const wchar_t*, wchar_t**, int, locale_t);

}  // extern "C"
