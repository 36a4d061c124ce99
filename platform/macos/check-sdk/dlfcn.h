// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Part of the
// C library libc++ needs there: what libc++ imports and the backend calls.
// SDK: macOS 14 (arm64), from Apple's documentation and headers as known;
// not yet compared line by line with that SDK's header text.
#pragma once

extern "C" {

#define RTLD_LAZY 0x1
#define RTLD_NOW 0x2
#define RTLD_LOCAL 0x4
#define RTLD_GLOBAL 0x8
#define RTLD_NOLOAD 0x10
#define RTLD_DEFAULT ((void*)-2)

void* dlopen(const char*, int);
void* dlsym(void*, const char*);
int dlclose(void*);
char* dlerror(void);

}  // extern "C"
