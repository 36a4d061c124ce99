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

// One limit for every reader and writer: a list a writer accepts, a reader
// reads back.
struct PlistLimits {
  static constexpr std::size_t kMaxBytes = 4 << 20;
  // Objects a read may produce, counting every reference of a shared object
  // and every dictionary key.
  static constexpr std::size_t kMaxObjects = 200000;
  static constexpr std::size_t kMaxDepth = 64;
  // A binary list's header and trailer.
  static constexpr std::size_t kListBytes = 8 + 32;
};

// What a value costs within a binary list: its objects counted as a reader
// counts them (keys too), an upper bound of its bytes in a list within
// PlistLimits::kMaxBytes (offset table and references included; the list's
// own header and trailer, kListBytes, are not), and the levels of nesting
// below it (0 for a scalar).
struct PlistCost {
  std::size_t objects = 0;
  std::size_t bytes = 0;
  std::size_t depth = 0;
};
PlistCost plistCost(const platform::Value& value);
// A dictionary key and its value, as one entry of a dictionary costs.
PlistCost plistEntryCost(std::string_view key, const platform::Value& value);

// UTF-8 without NUL, overlong forms, surrogates or code points past U+10FFFF.
bool isValidText(std::string_view text);

// Whether bytes may be handed to libplist: within kMaxBytes, and for a binary
// list a well-formed object table whose expansion stays within the limits and
// whose strings and keys are valid text; for XML, nesting within kMaxDepth.
bool plistBytesAcceptable(std::string_view bytes);

// Whether a value read (or about to be written) stays within the object and
// depth limits, counted as plistBytesAcceptable counts them, and holds only
// valid text in its strings and keys. The size is the writer's to check on
// the bytes it makes.
bool plistValueAcceptable(const platform::Value& value);

}  // namespace tollwick::sim
