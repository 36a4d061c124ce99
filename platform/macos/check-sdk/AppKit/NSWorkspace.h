// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX10.15.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/Headers/
// NSWorkspace.h (Copyright 1994-2019): frontmostApplication nullable (10.7),
// openURL: takes a non-null URL; NSWorkspaceApplicationKey and the activation
// notification are const (10.6), the wake and session notifications are
// declared without const.
#pragma once

#include <AppKit/AppKitDefines.h>
#include <AppKit/NSRunningApplication.h>
#include <Foundation/Foundation.h>

NS_ASSUME_NONNULL_BEGIN

@interface NSWorkspace : NSObject
@property(class, readonly, strong) NSWorkspace* sharedWorkspace;
@property(readonly, strong) NSNotificationCenter* notificationCenter;
- (BOOL)openURL:(NSURL*)url;
@property(nullable, readonly, strong) NSRunningApplication* frontmostApplication;
@end

APPKIT_EXTERN NSString* const NSWorkspaceApplicationKey;
APPKIT_EXTERN NSNotificationName const NSWorkspaceDidActivateApplicationNotification;
APPKIT_EXTERN NSNotificationName NSWorkspaceDidWakeNotification;
APPKIT_EXTERN NSNotificationName NSWorkspaceSessionDidBecomeActiveNotification;
APPKIT_EXTERN NSNotificationName NSWorkspaceSessionDidResignActiveNotification;

NS_ASSUME_NONNULL_END
