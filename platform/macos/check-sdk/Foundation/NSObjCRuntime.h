// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
#pragma once

#include <objc/objc.h>

typedef long NSInteger;
typedef unsigned long NSUInteger;

#define NS_ENUM(_type, _name)       \
  typedef enum _name : _type _name; \
  enum _name : _type
#define NS_OPTIONS(_type, _name)    \
  typedef enum _name : _type _name; \
  enum _name : _type

#define FOUNDATION_EXTERN extern "C"

typedef double NSTimeInterval;
