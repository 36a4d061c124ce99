// Bad files kept aside as "<path>.corrupt-<N>", N growing, so a person can
// see what was there. Bounded: a file keeps at most kMaxKept copies and
// kMaxKeptBytes in all, the oldest (lowest N) removed first; the newest is
// always kept. The caller holds the file's lock. Any thread; no state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tollwick::sim {

struct KeptAside {
  static constexpr int kMaxKept = 8;
  static constexpr std::size_t kMaxKeptBytes = std::size_t(16) << 20;
};

// Renames path to the next "<path>.corrupt-<N>", then trims the kept copies.
// aside: the name it took; empty when path was gone already (nothing to keep).
// False with why when it could not be moved.
bool moveAside(const std::string& path, std::string& aside, std::string& why);

// Writes bytes into a new next "<path>.corrupt-<N>" (mode 0600, synced),
// then trims. When the newest copy holds these bytes already, nothing is
// written and aside is empty. False with why.
bool keepCopyAside(const std::string& path, std::string_view bytes, std::string& aside,
                   std::string& why);

}  // namespace tollwick::sim
