// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with public copies of Apple's
// CFAvailability.h text found by it (they name no version): in C++ CF_ENUM
// with a name is enum _name : _type, declared and then defined, so an int
// does not pass where the enum is asked; newer copies add the
// enum_extensibility attribute and spell the same types through a typedef.
// Only the two-argument form is used here. CFBase.h includes this header, and
// it brings os/availability.h, as on a Mac.
#pragma once

#include <os/availability.h>

#define CF_ENUM(_type, _name) \
  enum _name : _type _name;   \
  enum _name : _type
