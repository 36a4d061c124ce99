// libFuzzer target: property-list bytes (XML or binary) as a settings file
// brings them. Whatever is read must survive a binary write and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sim/store/plist_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tollwick::sim;
  auto value = parsePlist(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!value) return 0;
  std::string binary = toBinaryPlist(*value);
  if (!binary.empty() && !parsePlist(binary)) std::abort();
  return 0;
}
