// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with Foundation.h of a public copy of the
// macOS 10.14 SDK (phracker/MacOSX-SDKs): the CoreFoundation umbrella first,
// then NSObjCRuntime.h and the Foundation headers (those declared here),
// NSZone.h among them; NSNull.h, declared before and unused, is gone.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <Foundation/NSAffineTransform.h>
#include <Foundation/NSAppleEventDescriptor.h>
#include <Foundation/NSAppleEventManager.h>
#include <Foundation/NSArray.h>
#include <Foundation/NSAttributedString.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSDictionary.h>
#include <Foundation/NSDistributedNotificationCenter.h>
#include <Foundation/NSError.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSGeometry.h>
#include <Foundation/NSKeyValueObserving.h>
#include <Foundation/NSNotification.h>
#include <Foundation/NSObjCRuntime.h>
#include <Foundation/NSObject.h>
#include <Foundation/NSOperation.h>
#include <Foundation/NSProcessInfo.h>
#include <Foundation/NSString.h>
#include <Foundation/NSURL.h>
#include <Foundation/NSUserDefaults.h>
#include <Foundation/NSValue.h>
#include <Foundation/NSZone.h>
