// Agent C++: Apple's libc++ has no floating-point to_chars at macOS 13.0.
#include <charconv>
#include <cstdio>
#include <string>

std::string fixed(double value) {
  char buffer[64];
#ifdef TOLLWICK_PLANTED
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return std::string(buffer, result.ptr);
#else
  const int n = std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
#endif
}
