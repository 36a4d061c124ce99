// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. What the
// native backend looks its private calls up with. Compared with the macOS SDK's
// dlfcn.h (dyld) as copied in ziglang/zig lib/libc/include/any-macos-any
// (0b58b617): the RTLD_* values (RTLD_DEFAULT is ((void*)-2)) and the
// signatures.
#pragma once

extern "C" {

#define RTLD_LAZY 0x1
#define RTLD_NOW 0x2
#define RTLD_LOCAL 0x4
#define RTLD_GLOBAL 0x8
#define RTLD_NOLOAD 0x10
#define RTLD_DEFAULT ((void*)-2)

void* dlopen(const char* __path, int __mode);
void* dlsym(void*, const char*);
int dlclose(void*);
char* dlerror(void);

}  // extern "C"
