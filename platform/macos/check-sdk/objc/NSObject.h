// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with objc4's runtime/NSObject.h
// (a public copy of objc4, PureDarwin/libobjc): isEqual: and isKindOfClass:
// belong to the NSObject protocol, alloc, new, init and +class to the root
// class. Before this comparison isKindOfClass:, respondsToSelector: (unused)
// and +class were a category in Foundation/NSObject.h.
#pragma once

#include <objc/NSObjCRuntime.h>
#include <objc/objc.h>

@protocol NSObject
- (BOOL)isEqual:(id)object;
- (BOOL)isKindOfClass:(Class)aClass;
@end

__attribute__((objc_root_class))
@interface NSObject<NSObject> {
  Class isa;
}
- (instancetype)init;
+ (instancetype)new;
+ (instancetype)alloc;
+ (Class)class;
@end
