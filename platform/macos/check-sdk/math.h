// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. The part of
// Darwin's C library libc++ uses for <cmath>. Compared with the macOS SDK's
// math.h as copied in ziglang/zig lib/libc/include/any-macos-any (3cc48cc7):
// float_t and double_t, HUGE_VAL*, INFINITY, NAN, the FP_* values (FP_NAN 1 ...
// FP_SUBNORMAL 5), FP_ILOGB0 and FP_ILOGBNAN, MATH_ERRNO, MATH_ERREXCEPT,
// math_errhandling (a call there and here) and the signatures. Apple's
// fpclassify, isfinite, isinf, isnan, isnormal and signbit are macros over
// inline functions; here they are macros over the compiler's builtins, with the
// same results (libc++ replaces both with its own templates).
#pragma once

extern "C" {

typedef float float_t;
typedef double double_t;
#define HUGE_VAL __builtin_huge_val()
#define HUGE_VALF __builtin_huge_valf()
#define HUGE_VALL __builtin_huge_vall()
#define INFINITY HUGE_VALF
#define NAN __builtin_nanf("0x7fc00000")
#define FP_NAN 1
#define FP_INFINITE 2
#define FP_ZERO 3
#define FP_NORMAL 4
#define FP_SUBNORMAL 5
#define FP_ILOGB0 (-2147483647 - 1)
#define FP_ILOGBNAN (-2147483647 - 1)
#define MATH_ERRNO 1
#define MATH_ERREXCEPT 2
extern int __math_errhandling(void);
#define math_errhandling (__math_errhandling())
#define fpclassify(x) __builtin_fpclassify(FP_NAN, FP_INFINITE, FP_NORMAL, FP_SUBNORMAL, FP_ZERO, x)
#define signbit(x) __builtin_signbit(x)
#define isfinite(x) __builtin_isfinite(x)
#define isinf(x) __builtin_isinf(x)
#define isnan(x) __builtin_isnan(x)
#define isnormal(x) __builtin_isnormal(x)
#define isgreater(x, y) __builtin_isgreater(x, y)
#define isgreaterequal(x, y) __builtin_isgreaterequal(x, y)
#define isless(x, y) __builtin_isless(x, y)
#define islessequal(x, y) __builtin_islessequal(x, y)
#define islessgreater(x, y) __builtin_islessgreater(x, y)
#define isunordered(x, y) __builtin_isunordered(x, y)

// Each function in its double, float and long double form.
#define TOLLWICK_MATH1(name) \
  double name(double);       \
  float name##f(float);      \
  long double name##l(long double);
#define TOLLWICK_MATH2(name)   \
  double name(double, double); \
  float name##f(float, float); \
  long double name##l(long double, long double);
TOLLWICK_MATH1(acos)
TOLLWICK_MATH1(asin)
TOLLWICK_MATH1(atan)
TOLLWICK_MATH1(ceil)
TOLLWICK_MATH1(cos)
TOLLWICK_MATH1(cosh)
TOLLWICK_MATH1(exp)
TOLLWICK_MATH1(fabs)
TOLLWICK_MATH1(floor)
TOLLWICK_MATH1(log)
TOLLWICK_MATH1(log10)
TOLLWICK_MATH1(sin)
TOLLWICK_MATH1(sinh)
TOLLWICK_MATH1(sqrt)
TOLLWICK_MATH1(tan)
TOLLWICK_MATH1(tanh)
TOLLWICK_MATH1(acosh)
TOLLWICK_MATH1(asinh)
TOLLWICK_MATH1(atanh)
TOLLWICK_MATH1(cbrt)
TOLLWICK_MATH1(erf)
TOLLWICK_MATH1(erfc)
TOLLWICK_MATH1(exp2)
TOLLWICK_MATH1(expm1)
TOLLWICK_MATH1(lgamma)
TOLLWICK_MATH1(log1p)
TOLLWICK_MATH1(log2)
TOLLWICK_MATH1(logb)
TOLLWICK_MATH1(nearbyint)
TOLLWICK_MATH1(rint)
TOLLWICK_MATH1(round)
TOLLWICK_MATH1(tgamma)
TOLLWICK_MATH1(trunc)
TOLLWICK_MATH2(atan2)
TOLLWICK_MATH2(fmod)
TOLLWICK_MATH2(pow)
TOLLWICK_MATH2(copysign)
TOLLWICK_MATH2(fdim)
TOLLWICK_MATH2(fmax)
TOLLWICK_MATH2(fmin)
TOLLWICK_MATH2(hypot)
TOLLWICK_MATH2(nextafter)
TOLLWICK_MATH2(remainder)
#undef TOLLWICK_MATH1
#undef TOLLWICK_MATH2
double fma(double, double, double);
float fmaf(float, float, float);
long double fmal(long double, long double, long double);
double frexp(double, int*);
float frexpf(float, int*);
long double frexpl(long double, int*);
double ldexp(double, int);
float ldexpf(float, int);
long double ldexpl(long double, int);
double modf(double, double*);
float modff(float, float*);
long double modfl(long double, long double*);
int ilogb(double);
int ilogbf(float);
int ilogbl(long double);
long long llrint(double);
long long llrintf(float);
long long llrintl(long double);
long long llround(double);
long long llroundf(float);
long long llroundl(long double);
long lrint(double);
long lrintf(float);
long lrintl(long double);
long lround(double);
long lroundf(float);
long lroundl(long double);
double nan(const char*);
float nanf(const char*);
long double nanl(const char*);
double nexttoward(double, long double);
float nexttowardf(float, long double);
long double nexttowardl(long double, long double);
double remquo(double, double, int*);
float remquof(float, float, int*);
long double remquol(long double, long double, int*);
double scalbln(double, long);
float scalblnf(float, long);
long double scalblnl(long double, long);
double scalbn(double, int);
float scalbnf(float, int);
long double scalbnl(long double, int);

}  // extern "C"
