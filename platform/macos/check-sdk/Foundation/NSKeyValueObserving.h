// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with NSKeyValueObserving.h of
// a public copy of the macOS 11.0 SDK (phracker/MacOSX-SDKs): the options
// an NSUInteger option set (new 0x01), NSKeyValueChangeKey an NSString*, the
// observer's call-back with a nullable key path, object, change and
// context, the registration with a non-null observer and key path and a
// nullable context; under NS_ASSUME_NONNULL.
#pragma once

#include <Foundation/NSDictionary.h>
#include <Foundation/NSObject.h>
#include <Foundation/NSString.h>

NS_ASSUME_NONNULL_BEGIN

typedef NS_OPTIONS(NSUInteger, NSKeyValueObservingOptions) {
  NSKeyValueObservingOptionNew = 0x01,
};

typedef NSString* NSKeyValueChangeKey;
FOUNDATION_EXTERN NSKeyValueChangeKey const NSKeyValueChangeNewKey;

@interface NSObject (NSKeyValueObserving)
- (void)observeValueForKeyPath:(nullable NSString*)keyPath
                      ofObject:(nullable id)object
                        change:(nullable NSDictionary<NSKeyValueChangeKey, id>*)change
                       context:(nullable void*)context;
@end

@interface NSObject (NSKeyValueObserverRegistration)
- (void)addObserver:(NSObject*)observer
         forKeyPath:(NSString*)keyPath
            options:(NSKeyValueObservingOptions)options
            context:(nullable void*)context;
@end

NS_ASSUME_NONNULL_END
