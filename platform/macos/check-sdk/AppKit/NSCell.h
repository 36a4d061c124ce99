// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with public copies of the macOS SDK's
// NSCell.h text: NSInteger with static const values, as here; Apple marks
// the typedef NS_TYPED_EXTENSIBLE_ENUM, which changes only Swift's view, so
// it is left out. The Mixed value is not used.
#pragma once

#include <Foundation/Foundation.h>

typedef NSInteger NSControlStateValue;
static const NSControlStateValue NSControlStateValueOff = 0;
static const NSControlStateValue NSControlStateValueOn = 1;
