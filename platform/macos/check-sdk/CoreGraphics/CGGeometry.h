// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with a public copy of Apple's
// CoreGraphics/CGGeometry.h text (1998-2011 copyright line, with CG_BOXABLE
// typedefs; the copy names no exact version): its includes, CGPoint, CGSize
// and CGRect as structures of CGFloat whose typedefs are boxable, inside
// CF_IMPLICIT_BRIDGING_ENABLED and CF_ASSUME_NONNULL. CGSize and CGRect were
// declared in Foundation/NSGeometry.h before this comparison; they live here.
#pragma once

#include <CoreFoundation/CFAvailability.h>
#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreGraphics/CGBase.h>
#include <stdint.h>

CF_IMPLICIT_BRIDGING_ENABLED
CF_ASSUME_NONNULL_BEGIN

struct CGPoint {
  CGFloat x;
  CGFloat y;
};
typedef struct CG_BOXABLE CGPoint CGPoint;

struct CGSize {
  CGFloat width;
  CGFloat height;
};
typedef struct CG_BOXABLE CGSize CGSize;

struct CGRect {
  CGPoint origin;
  CGSize size;
};
typedef struct CG_BOXABLE CGRect CGRect;

CF_ASSUME_NONNULL_END
CF_IMPLICIT_BRIDGING_DISABLED
