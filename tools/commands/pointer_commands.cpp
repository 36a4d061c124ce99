// The mouse in the user's hand: raw reports through the system's pointer
// acceleration, a simulated hand, where the pointer is and what the system's
// gain is now.
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "sim/mouse/simulated_hand.h"
#include "sim/session.h"
#include "tools/command.h"

namespace tollwick::tools {

using namespace tollwick::sim;
using nlohmann::json;

namespace {

constexpr double kMaxHandSeconds = 120;
constexpr long long kMaxMoveCounts = 1000000;
constexpr long long kMaxReports = 100000;
// Nanoseconds of path a live move waits for before it replies; the client
// waits 30 s for a reply.
constexpr std::uint64_t kLongestAwaitedMove = 20'000'000'000ULL;

std::string pointText(platform::Point p) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.2f, %.2f)", p.x, p.y);
  return text;
}

// The pointer's travel since `before`, and where it is: any thread.
std::string travelText(Session& s, PointerDelta before) {
  const PointerDelta after = s.mouseMotion.moved();
  char text[128];
  std::snprintf(text, sizeof text, "pointer moved %.2f %.2f points, now at ", after.dx - before.dx,
                after.dy - before.dy);
  return text + pointText(s.windowServer.devices().cursor()) + "\n";
}

// Takes "--name VALUE" out of the arguments; false when malformed.
bool takeOption(Args& a, const char* name, std::optional<long long>& out) {
  auto it = std::find(a.begin(), a.end(), name);
  if (it == a.end()) return true;
  if (it + 1 == a.end()) return false;
  out = parseInt(*(it + 1));
  a.erase(it, it + 2);
  return out.has_value();
}

// The mouse a command moves: --device ID, else the first mouse.
std::optional<std::uint64_t> chosenMouse(Session& s, Args& a, std::string& error) {
  std::optional<long long> device;
  if (!takeOption(a, "--device", device)) {
    error = "--device takes a device id";
    return std::nullopt;
  }
  std::uint64_t id = device ? std::uint64_t(*device) : s.hid.firstMouse();
  if (!s.hid.mouseInfo(id)) {
    error = device ? "no mouse " + std::to_string(*device) : "no mouse is connected";
    return std::nullopt;
  }
  return id;
}

CommandResult move(Session& s, const Args& args) {
  Args a = args;
  std::optional<long long> reports, hz;
  std::string error;
  if (!takeOption(a, "--reports", reports) || !takeOption(a, "--hz", hz))
    return malformed("usage: move DX DY [--reports N] [--hz HZ] [--device ID]");
  auto id = chosenMouse(s, a, error);
  if (!id) return error.rfind("--", 0) == 0 ? malformed(error) : fail(1, error);
  if (a.size() != 3) return malformed("usage: move DX DY [--reports N] [--hz HZ] [--device ID]");
  auto dx = parseInt(a[1]), dy = parseInt(a[2]);
  auto inRange = [](long long v) { return v >= -kMaxMoveCounts && v <= kMaxMoveCounts; };
  if (!dx || !dy || !inRange(*dx) || !inRange(*dy))
    return malformed("DX and DY are whole device counts from -1000000 to 1000000");
  const long long n = reports.value_or(1);
  if (n < 1 || n > kMaxReports) return malformed("--reports takes 1 to 100000");
  const long long rate = hz.value_or(s.hid.mouseInfo(*id)->reportRate);
  if (rate < 1 || rate > 8000) return malformed("--hz takes 1 to 8000");
  // The counts spread evenly over the reports, one report every 1/HZ s.
  std::vector<HandReport> list;
  long long sentX = 0, sentY = 0;
  for (long long i = 1; i <= n; ++i) {
    const long long x = *dx * i / n, y = *dy * i / n;
    list.push_back({std::uint64_t((i - 1) * 1'000'000'000LL / rate), x - sentX, y - sentY});
    sentX = x;
    sentY = y;
  }
  // A path still running (another move, or the hand the guided measurement
  // follows) is never cut short by a new one: the new one is refused.
  if (s.hand.isMoving())
    return fail(1, "the mouse is still moving (a move or the hand); move again once it rests");
  const PointerDelta before = s.mouseMotion.moved();
  const std::uint64_t length = std::uint64_t(n * 1'000'000'000LL / rate);
  s.hand.move(*id, std::move(list), length);
  if (s.clock.isVirtual()) return done(travelText(s, before));
  // A live agent replies once the path has run, off the main thread, unless
  // the client would have given up waiting by then.
  if (length > kLongestAwaitedMove) {
    char text[128];
    std::snprintf(text, sizeof text, "moving for %.1f s; `pointer` shows where it is\n",
                  double(length) / 1e9);
    return done(text);
  }
  CommandResult r;
  r.delivered = s.hand.finished();
  r.outOnceDelivered = [&s, before] { return travelText(s, before); };
  return r;
}

CommandResult hand(Session& s, const Args& args) {
  Args a = args;
  std::optional<long long> seed;
  std::string error;
  const char* usage = "usage: hand slow|normal|fast SECONDS [--seed N] | hand guided [--seed N]";
  if (!takeOption(a, "--seed", seed) || (seed && *seed < 0)) return malformed(usage);
  auto id = chosenMouse(s, a, error);
  if (!id) return error.rfind("--", 0) == 0 ? malformed(error) : fail(1, error);
  std::vector<HandStretch> stretches;
  if (a.size() == 2 && a[1] == "guided") {
    stretches = guidedHand();
  } else if (a.size() == 3 && handMannerFromName(a[1])) {
    auto seconds = parseReal(a[2]);
    if (!seconds || *seconds <= 0 || *seconds > kMaxHandSeconds)
      return malformed("SECONDS is a number above 0 and at most 120");
    stretches = {{*handMannerFromName(a[1]), *seconds}};
  } else {
    return malformed(usage);
  }
  // As for move: a new path would cut off the one still running.
  if (s.hand.isMoving())
    return fail(1, "the mouse is still moving (a move or the hand); start the hand once it rests");
  const auto info = *s.hid.mouseInfo(*id);
  HandPath path(std::move(stretches), std::uint64_t(seed.value_or(1)), info.cpi, info.reportRate);
  const std::uint64_t length = path.length();
  auto reports = path.all();
  const std::size_t count = reports.size();
  s.hand.move(*id, std::move(reports), length);
  char text[160];
  std::snprintf(text, sizeof text, "hand: %zu reports over %.1f s, pointer at ", count,
                double(length) / 1e9);
  return done(text + pointText(s.windowServer.devices().cursor()) + "\n");
}

CommandResult pointer(Session& s, const Args& a) {
  if (a.size() > 2 || (a.size() == 2 && a[1] != "--json"))
    return malformed("usage: pointer [--json]");
  const platform::Point p = s.windowServer.devices().cursor();
  if (hasFlag(a, "--json")) return done(dump({{"x", p.x}, {"y", p.y}}));
  return done("pointer at " + pointText(p) + "\n");
}

// Points per count the system gives the mouse now, at some counts a report.
CommandResult gain(Session& s, const Args& args) {
  Args a = args;
  std::string error;
  auto id = chosenMouse(s, a, error);
  if (!id) return error.rfind("--", 0) == 0 ? malformed(error) : fail(1, error);
  if (a.size() < 2 || a.size() > 17) return malformed("usage: gain COUNTS... [--device ID]");
  std::string out = "points per count at";
  std::string values;
  for (std::size_t i = 1; i < a.size(); ++i) {
    auto counts = parseReal(a[i]);
    if (!counts || *counts <= 0 || *counts > 10000)
      return malformed("COUNTS are counts a report, above 0 and at most 10000");
    char text[64];
    std::snprintf(text, sizeof text, " %g", *counts);
    out += text;
    std::snprintf(text, sizeof text, " %.4f", s.mouseMotion.gain(*id, *counts).value_or(0));
    values += text;
  }
  return done(out + " counts a report:" + values + "\n");
}

}  // namespace

void addPointerCommands(CommandTable& table) {
  table["move"] = {.run = move,
                   .usage = "move DX DY [--reports N] [--hz HZ] [--device ID]",
                   .summary = "move the mouse by device counts; prints the travel"};
  table["hand"] = {.run = hand,
                   .usage = "hand slow|normal|fast SECONDS [--seed N], hand guided [--seed N]",
                   .summary = "a hand moves the mouse, or follows the measurement panel"};
  table["pointer"] = {
      .run = pointer, .usage = "pointer [--json]", .summary = "where the pointer is"};
  table["gain"] = {.run = gain,
                   .usage = "gain COUNTS... [--device ID]",
                   .summary = "the system's points per count at these speeds"};
}

}  // namespace tollwick::tools
