// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with a public copy of Apple's
// CoreGraphics/CGEventSource.h text (an SDK of macOS 10.15 or later: it carries the
// 10.15 access calls; the copy names no exact version): signatures, widths,
// nullability (event and source arguments nullable, non-null assumed
// otherwise). Create results are +1 by the Create rule Apple's header relies
// on (implicit bridging, no explicit annotation).
#pragma once

#include <CoreGraphics/CGEventTypes.h>

extern "C" {
CF_ASSUME_NONNULL_BEGIN

CGEventSourceRef _Nullable CGEventSourceCreate(CGEventSourceStateID stateID);
CGEventFlags CGEventSourceFlagsState(CGEventSourceStateID stateID);

CF_ASSUME_NONNULL_END
}  // extern "C"
