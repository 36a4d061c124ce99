// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). The umbrella's own text was not found in a public
// copy; it includes each CoreGraphics header declared here (CGWindowLevel.h
// and CGRemoteOperation.h too, which the umbrella reaches on a Mac), each
// compared as its own top comment says.
#pragma once

#include <CoreGraphics/CGBase.h>
#include <CoreGraphics/CGEvent.h>
#include <CoreGraphics/CGEventSource.h>
#include <CoreGraphics/CGEventTypes.h>
#include <CoreGraphics/CGGeometry.h>
#include <CoreGraphics/CGRemoteOperation.h>
#include <CoreGraphics/CGWindowLevel.h>
