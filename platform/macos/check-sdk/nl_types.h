// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. What
// libc++'s messages facet uses. Compared with the macOS SDK's nl_types.h as
// copied in ziglang/zig lib/libc/include/any-macos-any (52e83549): NL_SETD,
// NL_CAT_LOCALE, nl_catd's struct, nl_item and the signatures.
#pragma once

extern "C" {

#define NL_SETD 1
#define NL_CAT_LOCALE 1
typedef struct __nl_cat_d {
  void* __data;
  int __size;
} * nl_catd;
typedef int nl_item;
nl_catd catopen(const char*, int);
char* catgets(nl_catd, int, int, const char*) __attribute__((__format_arg__(4)));
int catclose(nl_catd);

}  // extern "C"
