// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with NSNotification.h of a
// public copy of the macOS 11.3 SDK (phracker/MacOSX-SDKs): NSNotificationName
// is an NSString*, a notification's name copy and non-null, its userInfo
// nullable; addObserverForName:object:queue:usingBlock: (10.6) takes a
// nullable name, object and queue and returns a non-null observer; under
// NS_ASSUME_NONNULL. Before this comparison userInfo was not nullable.
#pragma once

#include <Foundation/NSObject.h>

@class NSDictionary;
@class NSOperationQueue;
@class NSString;

typedef NSString* NSNotificationName;

NS_ASSUME_NONNULL_BEGIN

@interface NSNotification : NSObject <NSCopying>
@property(readonly, copy) NSNotificationName name;
@property(nullable, readonly, copy) NSDictionary* userInfo;
@end

@interface NSNotificationCenter : NSObject
- (id<NSObject>)addObserverForName:(nullable NSNotificationName)name
                            object:(nullable id)obj
                             queue:(nullable NSOperationQueue*)queue
                        usingBlock:(void (^)(NSNotification* note))block;
@end

NS_ASSUME_NONNULL_END
