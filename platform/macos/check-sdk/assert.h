// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Part of the
// C library libc++ needs there: what libc++ imports and the backend calls.
// SDK: macOS 14 (arm64), from Apple's documentation and headers as known;
// not yet compared line by line with that SDK's header text.

#undef assert
#ifdef NDEBUG
#define assert(e) ((void)0)
#else
extern "C" [[noreturn]] void __assert_rtn(const char*, const char*, int, const char*);
#define assert(e) ((e) ? (void)0 : __assert_rtn(__func__, __FILE__, __LINE__, #e))
#endif
