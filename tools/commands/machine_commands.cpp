// The machine and the user around the agent: permissions, sleep and wake,
// the user session and the screen lock, opening the application again,
// quitting it, and the machine's clock tick (its time base).
#include <utility>

#include "sim/session.h"
#include "tools/command.h"

namespace tollwick::tools {

using namespace tollwick::sim;

namespace {

CommandResult permission(Session& s, const Args& a) {
  if (a.size() != 2) return malformed("usage: grant|revoke accessibility|input-monitoring");
  Permission p;
  if (a[1] == "accessibility")
    p = Permission::accessibility;
  else if (a[1] == "input-monitoring")
    p = Permission::inputMonitoring;
  else
    return malformed("unknown permission '" + a[1] + "'");
  // One handler serves both commands; the command word decides whether the permission is granted
  // or taken back.
  s.setPermission(p, a[0] == "grant");
  return done();
}

CommandResult simple(Session& s, const Args& a) {
  // The usage message names the command that was typed, since every simple command takes no
  // arguments.
  if (a.size() != 1) return malformed("usage: " + a[0]);
  const auto& c = a[0];
  if (c == "wake") s.wake();
  if (c == "switch-out") s.switchOut();
  if (c == "switch-in") s.switchIn();
  if (c == "lock-screen") s.lockScreen();
  if (c == "unlock-screen") s.unlockScreen();
  if (c == "reopen") s.reopen();
  // Only the six names registered below reach this handler, so exactly one of the tests above
  // matches.
  return done();
}

CommandResult sleep(Session& s, const Args& a) {
  // With no argument the machine sleeps for 0 seconds; the limit is one year, written as 86400
  // seconds times 365.
  auto seconds = a.size() == 2 ? parseReal(a[1]) : std::optional<double>(0);
  if (a.size() > 2 || !seconds || *seconds < 0 || *seconds > 86400 * 365)
    return malformed("usage: sleep [SECONDS]");
  // Seconds become nanoseconds here, so 1.5 becomes 1500000000.
  s.sleep(std::uint64_t(*seconds * 1e9));
  return done();
}

CommandResult quit(Session& s, const Args& a) {
  if (a.size() != 1) return malformed("usage: quit");
  CommandResult r = done();
  // The termination is deferred twice: first until the reply has been sent, then onto the main
  // loop, so the client gets its answer before the application stops.
  r.afterReply = [&s] { s.mainLoop.async([&s] { s.application.terminate(); }); };
  return r;
}

CommandResult timebase(Session& s, const Args& a) {
  if (a.size() == 1) {
    auto tb = s.clock.timebase();
    return done(std::to_string(tb.numer) + "/" + std::to_string(tb.denom) + "\n");
  }
  // Without exactly one argument, or without a slash, npos sends the call to the usage message.
  auto slash = a.size() == 2 ? a[1].find('/') : std::string::npos;
  if (slash == std::string::npos) return malformed("usage: timebase [NUMER/DENOM]");
  // The two sides are parsed apart, so "125/3" gives 125 and 3.
  auto numer = parseInt(a[1].substr(0, slash));
  auto denom = parseInt(a[1].substr(slash + 1));
  // The upper bound is the largest 32-bit value, so the casts to std::uint32_t below keep every
  // accepted number.
  auto inRange = [](const std::optional<long long>& v) { return v && *v >= 1 && *v <= 0xFFFFFFFF; };
  if (!inRange(numer) || !inRange(denom))
    return malformed("the time base is two whole numbers from 1 to 4294967295");
  const platform::Timebase tb{std::uint32_t(*numer), std::uint32_t(*denom)};
  // Passing the range check is not enough; the clock also rejects ratios whose tick is too long or
  // too short.
  if (!SessionClock::usableTimebase(tb))
    return malformed("no machine has that time base: a tick is at most " +
                     std::to_string(SessionClock::kMaxTickNanos) + " ns and at least 1/" +
                     std::to_string(SessionClock::kMaxTicksPerNano) + " ns");
  s.setTimebase(tb);
  return done();
}

}  // namespace

void addMachineCommands(CommandTable& table) {
  // Setting it changes the machine; without a value it only reads.
  table["timebase"] = {.run = timebase,
                       .usage = "timebase [NUMER/DENOM]",
                       .summary = "the machine's tick to nanosecond ratio",
                       .inspects = [](const Args& a) { return a.size() == 1; },
                       .changesMachine = [](const Args& a) { return a.size() == 2; }};
  table["grant"] = {.run = permission,
                    .usage = "grant accessibility|input-monitoring",
                    .summary = "the user grants a permission in System Settings",
                    .changesMachine = always};
  table["revoke"] = {.run = permission,
                     .usage = "revoke accessibility|input-monitoring",
                     .summary = "the user takes a permission back",
                     .changesMachine = always};
  // These six commands take no arguments and have no rules, so they need a live agent.
  const std::pair<const char*, const char*> simples[] = {
      {"wake", "the machine wakes from sleep"},
      {"switch-out", "the user switches to another login session"},
      {"switch-in", "the user comes back to this session"},
      {"lock-screen", "the user locks the screen"},
      {"unlock-screen", "the user unlocks the screen"},
      {"reopen", "Tollwick is opened again while it runs"},
  };
  for (auto [name, summary] : simples)
    table[name] = {.run = simple, .usage = name, .summary = summary};
  table["sleep"] = {.run = sleep,
                    .usage = "sleep [SECONDS]",
                    .summary = "the machine sleeps: the uptime clock stands still"};
  // "sleep" and "quit" also have no rules and never run from the saved state.
  table["quit"] = {.run = quit, .usage = "quit", .summary = "quit the agent"};
}

}  // namespace tollwick::tools
