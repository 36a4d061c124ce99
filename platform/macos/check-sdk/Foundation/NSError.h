// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with NSError.h of a public copy of the
// macOS 11.0 SDK (phracker/MacOSX-SDKs): only the class is declared, as
// copyable (ServiceManagement's calls take an NSError**); localizedDescription
// (non-null there) was declared here and is unused: gone.
#pragma once

#include <Foundation/NSObject.h>

@interface NSError : NSObject <NSCopying>
@end
