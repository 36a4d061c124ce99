// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX11.0.sdk/System/Library/Frameworks/AppKit.framework/Versions/C/
// Headers/NSLayoutConstraint.h (Copyright 2009-2019): NSLayoutRelation and
// NSLayoutAttribute NSInteger with the values below, constraintWithItem:'s
// second item nullable (with NSLayoutAttributeNotAnAttribute), 10.7;
// activateConstraints: 10.10; translatesAutoresizingMaskIntoConstraints a
// read-write BOOL property of NSView's NSConstraintBasedCompatibility category
// in this header, 10.7, as here.
#pragma once

#include <AppKit/NSView.h>
#include <Foundation/Foundation.h>

NS_ASSUME_NONNULL_BEGIN

typedef NS_ENUM(NSInteger, NSLayoutRelation) {
  NSLayoutRelationLessThanOrEqual = -1,
  NSLayoutRelationEqual = 0,
  NSLayoutRelationGreaterThanOrEqual = 1,
};

typedef NS_ENUM(NSInteger, NSLayoutAttribute) {
  NSLayoutAttributeTop = 3,
  NSLayoutAttributeBottom = 4,
  NSLayoutAttributeLeading = 5,
  NSLayoutAttributeTrailing = 6,
  NSLayoutAttributeWidth = 7,
  NSLayoutAttributeHeight = 8,
  NSLayoutAttributeCenterX = 9,
  NSLayoutAttributeCenterY = 10,
  NSLayoutAttributeNotAnAttribute = 0,
};

@interface NSLayoutConstraint : NSObject
+ (instancetype)constraintWithItem:(id)view1
                         attribute:(NSLayoutAttribute)attr1
                         relatedBy:(NSLayoutRelation)relation
                            toItem:(nullable id)view2
                         attribute:(NSLayoutAttribute)attr2
                        multiplier:(CGFloat)multiplier
                          constant:(CGFloat)c;
+ (void)activateConstraints:(NSArray<NSLayoutConstraint*>*)constraints;
@end

@interface NSView (NSConstraintBasedCompatibility)
@property BOOL translatesAutoresizingMaskIntoConstraints;
@end

NS_ASSUME_NONNULL_END
