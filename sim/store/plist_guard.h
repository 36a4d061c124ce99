// Checks on property-list bytes and values from outside (settings files, the
// machine state, requests) before libplist or a binary write sees them:
// libplist aborts on some text it cannot convert, recurses without bound and
// expands shared references of binary lists without limit.
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/value.h"

namespace tollwick::sim {

struct PlistLimits {
  static constexpr std::size_t kMaxBytes = 4 << 20;
  // Objects a read may produce, counting every reference of a shared object.
  static constexpr std::size_t kMaxObjects = 200000;
  static constexpr std::size_t kMaxDepth = 64;
};

// UTF-8 without NUL, overlong forms, surrogates or code points past U+10FFFF.
bool isValidText(std::string_view text);

// Whether bytes may be handed to libplist: within kMaxBytes, and for a binary
// list a well-formed object table whose expansion stays within the limits and
// whose strings and keys are valid text; for XML, nesting within kMaxDepth.
bool plistBytesAcceptable(std::string_view bytes);

// Whether a value read (or about to be written) stays within the limits and
// holds only valid text in its strings and keys.
bool plistValueAcceptable(const platform::Value& value);

}  // namespace tollwick::sim
