// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with NSDictionary.h of a
// public copy of the macOS 10.14 SDK (phracker/MacOSX-SDKs): covariant key
// and object types, dictionaryWithObjects:forKeys:count: (what an @{...}
// literal calls: keys copyable, non-null elements), objectForKeyedSubscript:
// nullable (10.8), enumerateKeysAndObjectsUsingBlock: with a non-escaping
// block (10.6); all under NS_ASSUME_NONNULL. Before this comparison the
// subscript's result was not nullable.
#pragma once

#include <Foundation/NSEnumerator.h>
#include <Foundation/NSObject.h>

NS_ASSUME_NONNULL_BEGIN

@interface NSDictionary<__covariant KeyType, __covariant ObjectType>
    : NSObject <NSCopying, NSMutableCopying, NSFastEnumeration>
+ (instancetype)dictionaryWithObjects:(const ObjectType _Nonnull[_Nullable])objects
                              forKeys:(const KeyType<NSCopying> _Nonnull[_Nullable])keys
                                count:(NSUInteger)cnt;
- (nullable ObjectType)objectForKeyedSubscript:(KeyType)key;
- (void)enumerateKeysAndObjectsUsingBlock:
    (void(__attribute__((noescape)) ^)(KeyType key, ObjectType obj, BOOL* stop))block;
@end

NS_ASSUME_NONNULL_END
