// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Part of the
// C library libc++ needs there: what libc++ imports and the backend calls.
// Checked against the macOS 14 SDK (arm64).
#pragma once

extern "C" {

#define NL_CAT_LOCALE 1
typedef struct __nl_cat_d* nl_catd;
nl_catd catopen(const char*, int);
char* catgets(nl_catd, int, int, const char*);
int catclose(nl_catd);

}  // extern "C"
