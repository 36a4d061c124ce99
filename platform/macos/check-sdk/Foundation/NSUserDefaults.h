// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with NSUserDefaults.h of a
// public copy of the macOS 10.14 SDK (phracker/MacOSX-SDKs): the standard
// defaults non-null; objectForKey: returns a nullable object; setObject:
// takes a nullable value (nil removes the key); every key non-null; under
// NS_ASSUME_NONNULL. Before this comparison nothing here was nullable.
#pragma once

#include <Foundation/NSNotification.h>
#include <Foundation/NSObject.h>

@class NSString;

NS_ASSUME_NONNULL_BEGIN

@interface NSUserDefaults : NSObject
@property(class, readonly, strong) NSUserDefaults* standardUserDefaults;
- (nullable id)objectForKey:(NSString*)defaultName;
- (void)setObject:(nullable id)value forKey:(NSString*)defaultName;
- (void)removeObjectForKey:(NSString*)defaultName;
- (double)doubleForKey:(NSString*)defaultName;
- (BOOL)boolForKey:(NSString*)defaultName;
- (void)setBool:(BOOL)value forKey:(NSString*)defaultName;
- (BOOL)synchronize;
@end

NS_ASSUME_NONNULL_END
