// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with roblabla/MacOSX-SDKs
// MacOSX.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/Headers/
// NSApplication.h (the delegate protocol) and with a public copy of the macOS
// 26 SDK's NSApplication.h (Copyright 1994-2024; the index names no
// repository): sharedApplication __kindof, delegate nullable weak, terminate:
// takes a nullable sender, activate is macOS 14 (activateIgnoringOtherApps:
// is to be deprecated, no version yet, so clang does not warn), NSApp
// _Null_unspecified. NSApplicationActivationPolicy lives in
// NSRunningApplication.h.
#pragma once

#include <AppKit/AppKitDefines.h>
#include <AppKit/NSResponder.h>
#include <AppKit/NSRunningApplication.h>
#include <Foundation/Foundation.h>
#include <os/availability.h>

NS_ASSUME_NONNULL_BEGIN

@class NSApplication;

@protocol NSApplicationDelegate <NSObject>
@optional
- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag;
- (void)applicationDidFinishLaunching:(NSNotification*)notification;
- (void)applicationWillTerminate:(NSNotification*)notification;
@end

@interface NSApplication : NSResponder
@property(class, readonly, strong) __kindof NSApplication* sharedApplication;
@property(nullable, weak) id<NSApplicationDelegate> delegate;
- (void)activateIgnoringOtherApps:(BOOL)ignoreOtherApps;
- (void)activate API_AVAILABLE(macos(14.0));
- (void)run;
- (void)terminate:(nullable id)sender;
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy;
@end

// The shared application object.
APPKIT_EXTERN __kindof NSApplication* _Null_unspecified NSApp;

NS_ASSUME_NONNULL_END
