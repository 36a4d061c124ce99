// Text between Tollwick's UTF-8 strings and Foundation's strings. Any thread.
#pragma once

#include <Foundation/Foundation.h>

#include <string>
#include <string_view>

namespace tollwick::platform::macos {

// Nil when the bytes are not UTF-8.
inline NSString* toNSString(std::string_view text) {
  return [[NSString alloc] initWithBytes:text.data()
                                  length:text.size()
                                encoding:NSUTF8StringEncoding];
}

// Empty for nil.
inline std::string fromNSString(NSString* text) {
  const char* bytes = text ? text.UTF8String : nullptr;
  return bytes ? std::string(bytes) : std::string();
}

}  // namespace tollwick::platform::macos
