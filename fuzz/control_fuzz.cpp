// libFuzzer target: one control-socket request line, decoded and run on a
// scripted session as the agent's server runs it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "sim/session.h"
#include "tools/control_client.h"
#include "tools/session_controller.h"

namespace {
tollwick::sim::Session& session() {
  static std::unique_ptr<tollwick::sim::Session> s = [] {
    char folder[] = "/tmp/tollwick-fuzz-XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    return std::make_unique<tollwick::sim::Session>(
        tollwick::sim::SessionOptions::scripted(folder));
  }();
  return *s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tollwick::tools;
  std::string line(reinterpret_cast<const char*>(data), size);
  decodeReply(line);
  auto args = decodeRequest(line);
  if (!args || (!args->empty() && (*args)[0] == "quit")) return 0;
  SessionController controller(session());
  auto result = controller.run(*args);
  session().drain();
  // The reply must always be sendable and read back.
  if (!decodeReply(encodeReply(result))) std::abort();
  return 0;
}
