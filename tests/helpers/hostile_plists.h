// Settings files as an attacker or an unlucky user leaves them, each with a
// name: the ones that crashed, hung or ate memory, and the ones that held.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/store/plist_file.h"
#include "sim/store/plist_guard.h"

namespace tollwick::testutil {

struct HostilePlist {
  std::string name;
  std::string bytes;
};

// A binary property list of the given objects (one-byte references, two-byte
// offsets), the first one the root.
inline std::string binaryPlist(const std::vector<std::string>& objects) {
  std::string out = "bplist00";
  std::vector<std::size_t> offsets;
  for (const std::string& object : objects) {
    offsets.push_back(out.size());
    out += object;
  }
  std::size_t table = out.size();
  for (std::size_t offset : offsets) {
    out += static_cast<char>(offset >> 8);
    out += static_cast<char>(offset & 0xFF);
  }
  auto be64 = [&](std::uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
  };
  out += std::string(6, '\0');
  out += '\x02';  // offset size
  out += '\x01';  // reference size
  be64(objects.size());
  be64(0);
  be64(table);
  return out;
}

// A dictionary whose one value is levels of 14-element arrays, each element
// the same next array: a few hundred bytes that expand 14^levels times.
inline std::string sharedReferenceBomb(int levels) {
  std::vector<std::string> objects = {std::string("\xD1\x01\x02", 3), "\x51k"};
  for (int level = 0; level < levels; ++level) {
    std::string array = "\xAE";
    array += std::string(14, static_cast<char>(objects.size() + 1));
    objects.push_back(array);
  }
  objects.push_back(std::string("\x10\x01", 2));
  return binaryPlist(objects);
}

inline std::string nestedXmlArrays(int depth) {
  std::string out = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key>";
  for (int i = 0; i < depth; ++i) out += "<array>";
  for (int i = 0; i < depth; ++i) out += "</array>";
  return out + "</dict></plist>";
}

inline std::vector<HostilePlist> hostilePlists() {
  const std::string good = sim::toBinaryPlist(platform::Value(platform::Dict{{"Enabled", false}}));
  return {
      // A UTF-16 key holding a NUL: libplist's assertion ended the process.
      {"utf16 key with NUL",
       binaryPlist({std::string("\xD1\x01\x02", 3), std::string("\x62\x00\x61\x00\x00", 5),
                    std::string("\x09")})},
      // An overlong NUL in a key: read fine, then the binary rewrite crashed.
      {"overlong key",
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>\xC0\x80</key>"
       "<true/></dict></plist>"},
      {"invalid utf8 string",
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key>"
       "<string>\xFF\xFE</string></dict></plist>"},
      {"100000 nested arrays", nestedXmlArrays(100000)},
      {"shared references", sharedReferenceBomb(12)},
      {"reference cycle",
       binaryPlist({std::string("\xD1\x01\x02", 3), "\x51k", std::string("\xA1\x02", 2)})},
      {"offset past the end",
       [] {
         std::string bytes = binaryPlist({std::string("\xD0", 1)});
         bytes[bytes.size() - 1] = '\x7F';
         return bytes;
       }()},
      {"too large", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><string>" +
                        std::string(sim::PlistLimits::kMaxBytes, 'x') + "</string></dict></plist>"},
      // These held before; keep them so.
      {"truncated", good.substr(0, good.size() / 2)},
      {"garbage", "not a property list"},
      {"root array", sim::toXmlPlist(platform::Value(platform::Array{platform::Value(1)}))},
      {"entity bomb",
       "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
       "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
       "<plist version=\"1.0\"><dict><key>k</key><string>&c;&c;&c;&c;</string></dict></plist>"},
  };
}

}  // namespace tollwick::testutil
