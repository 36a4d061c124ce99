// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with NSArray.h of a public
// copy of the macOS 10.14 SDK (phracker/MacOSX-SDKs): covariant element
// type, the copying and fast-enumeration protocols, count, firstObject
// nullable (10.6), arrayWithObjects:count: (what an @[...] literal calls:
// non-null elements), addObject: non-null, removeAllObjects; all under
// NS_ASSUME_NONNULL.
#pragma once

#include <Foundation/NSEnumerator.h>
#include <Foundation/NSObjCRuntime.h>
#include <Foundation/NSObject.h>

NS_ASSUME_NONNULL_BEGIN

@interface NSArray<__covariant ObjectType>
    : NSObject <NSCopying, NSMutableCopying, NSFastEnumeration>
@property(readonly) NSUInteger count;
@property(nullable, nonatomic, readonly) ObjectType firstObject;
+ (instancetype)arrayWithObjects:(const ObjectType _Nonnull[_Nonnull])objects count:(NSUInteger)cnt;
@end

@interface NSMutableArray<ObjectType> : NSArray <ObjectType>
- (void)addObject:(ObjectType)anObject;
- (void)removeAllObjects;
@end

NS_ASSUME_NONNULL_END
