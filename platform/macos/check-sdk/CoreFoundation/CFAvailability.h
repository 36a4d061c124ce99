// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with public copies of Apple's
// CFAvailability.h text found by it, then with the macOS 14 SDK's: in C++
// CF_ENUM with a name is enum _name : _type, declared and then defined, so an
// int does not pass where the enum is asked; CF_OPTIONS is a typedef of its
// integer type; both with the enum_extensibility attribute, and both written
// after a typedef. CFBase.h includes this header, and
// it brings os/availability.h, as on a Mac.
#pragma once

#include <os/availability.h>

// As Apple's, in C++ with fixed enums: a named CF_ENUM is an enum declared
// and then defined, CF_OPTIONS a typedef of the integer type and an anonymous
// enum of it; each must follow a typedef (typedef CF_ENUM(CFIndex, X) {...}),
// or it does not compile.
#define __CF_ENUM_ATTRIBUTES __attribute__((enum_extensibility(open)))
#define __CF_OPTIONS_ATTRIBUTES __attribute__((flag_enum, enum_extensibility(open)))
#define __CF_ENUM_GET_MACRO(_1, _2, NAME, ...) NAME
#define __CF_NAMED_ENUM(_type, _name)            \
  enum __CF_ENUM_ATTRIBUTES _name : _type _name; \
  enum _name : _type
#define __CF_ANON_ENUM(_type) enum __CF_ENUM_ATTRIBUTES : _type
#define CF_ENUM(...) \
  __CF_ENUM_GET_MACRO(__VA_ARGS__, __CF_NAMED_ENUM, __CF_ANON_ENUM, )(__VA_ARGS__)
#define CF_OPTIONS(_type, _name)                                 \
  __attribute__((availability(swift, unavailable))) _type _name; \
  enum __CF_OPTIONS_ATTRIBUTES : _name
