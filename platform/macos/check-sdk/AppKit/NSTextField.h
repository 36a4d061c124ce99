// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the macOS 11.3 SDK's NSTextField.h
// text (a public copy): textColor nullable, labelWithString: 10.12, the rest
// non-null.
#pragma once

#include <AppKit/NSControl.h>

@class NSColor;

NS_ASSUME_NONNULL_BEGIN

@interface NSTextField : NSControl
+ (instancetype)labelWithString:(NSString*)stringValue;
@property(nullable, copy) NSColor* textColor;
@property(getter=isEditable) BOOL editable;
@property(getter=isSelectable) BOOL selectable;
@end

NS_ASSUME_NONNULL_END
