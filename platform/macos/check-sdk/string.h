// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. The part of
// Darwin's C library libc++ and the checked code use. Compared with the macOS
// SDK's string.h (_string.h) as copied in ziglang/zig
// lib/libc/include/any-macos-any (874c190c): each signature, strerror_r
// returning int (POSIX's, not GNU's), strlcpy, and strnlen's availability
// (10.7).
#pragma once

#include <sys/_types.h>

extern "C" {

void* memchr(const void*, int, size_t);
int memcmp(const void*, const void*, size_t);
void* memcpy(void*, const void*, size_t);
void* memmove(void*, const void*, size_t);
void* memset(void*, int, size_t);
char* strcat(char*, const char*);
char* strchr(const char*, int);
int strcmp(const char*, const char*);
int strcoll(const char*, const char*);
char* strcpy(char*, const char*);
size_t strcspn(const char*, const char*);
char* strerror(int);
int strerror_r(int, char*, size_t);
size_t strlen(const char*);
char* strncat(char*, const char*, size_t);
int strncmp(const char*, const char*, size_t);
char* strncpy(char*, const char*, size_t);
char* strpbrk(const char*, const char*);
char* strrchr(const char*, int);
size_t strspn(const char*, const char*);
char* strstr(const char*, const char*);
char* strtok(char*, const char*);
size_t strxfrm(char*, const char*, size_t);
size_t strlcpy(char*, const char*, size_t);
size_t strnlen(const char*, size_t);

}  // extern "C"
