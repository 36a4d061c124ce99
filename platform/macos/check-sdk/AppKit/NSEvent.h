// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with public copies of Apple's NSEvent.h
// (the index names no repository; a comment there says "-locationInWindow is
// valid for all mouse-related events"): locationInWindow a readonly NSPoint.
#pragma once

#include <Foundation/Foundation.h>

NS_ASSUME_NONNULL_BEGIN

@interface NSEvent : NSObject
@property(readonly) NSPoint locationInWindow;
@end

NS_ASSUME_NONNULL_END
