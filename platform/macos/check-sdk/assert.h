// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Compared
// with the macOS SDK's assert.h and _assert.h as copied in ziglang/zig
// lib/libc/include/any-macos-any (5d907171, 9611c3ff): assert's expansion
// (__builtin_expect, __func__, the file's name without its folders) and
// __assert_rtn's signature. Included again, it defines assert again, as a C
// assert.h does.

#include <stdlib.h>

#undef assert
#ifdef NDEBUG
#define assert(e) ((void)0)
#else
extern "C" [[noreturn]] void __assert_rtn(const char*, const char*, int, const char*)
    __attribute__((__cold__, __disable_tail_calls__));
#define assert(e) \
  (__builtin_expect(!(e), 0) ? __assert_rtn(__func__, __FILE_NAME__, __LINE__, #e) : (void)0)
#endif
