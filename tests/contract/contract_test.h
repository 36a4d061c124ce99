// The fixture of every contract test: one backend made fresh for the test.
// A test acts through platform() only; the backend's acts stand for the
// user and the hardware, and one it cannot play skips the test with why.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "tests/contract/contract_backend.h"

namespace tollwick::contract {

inline constexpr std::uint64_t kMilli = 1'000'000;
inline constexpr std::uint64_t kSecond = 1'000'000'000;

template <Time kTime>
class ContractTestOn : public ::testing::Test {
 public:
  platform::Platform& platform() { return backend_->platform(); }
  Backend& backend() { return *backend_; }
  bool runMainUntil(const std::function<bool()>& done, std::uint64_t nanos = 5 * kSecond) {
    return backend_->runMainUntil(done, nanos);
  }

 private:
  std::unique_ptr<Backend> backend_ = makeBackend(kTime);
};

using ContractTest = ContractTestOn<Time::virtualWhereAllowed>;
using RealTimeContractTest = ContractTestOn<Time::real>;

// Skips the test, with the reason, when the backend could not play an act.
#define CONTRACT_PLAY(act)                                         \
  do {                                                             \
    if (const auto why = (act); !why.empty()) GTEST_SKIP() << why; \
  } while (false)

}  // namespace tollwick::contract

namespace tollwick::platform {
// gtest prints values as the log describes them.
inline void PrintTo(const Value& value, std::ostream* out) {
  *out << value.describe();
}
}  // namespace tollwick::platform
