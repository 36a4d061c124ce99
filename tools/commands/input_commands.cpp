// The user's hand and the system's input: the wheel and trackpad, the
// frontmost application, taps disabled by the system.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "sim/session.h"
#include "tools/command.h"

namespace tollwick::tools {

using namespace tollwick::sim;

namespace {

CommandResult scroll(Session& s, const Args& a) {
  bool trackpad = hasFlag(a, "--trackpad");
  bool linesOnly = hasFlag(a, "--lines-only");
  bool control = hasFlag(a, "--control");
  // The three flags are taken out wherever they stand; only "--spin" brings a value along.
  Args rest = withoutFlag(withoutFlag(withoutFlag(a, "--trackpad"), "--lines-only"), "--control");
  int spin = 1;
  auto spinAt = std::find(rest.begin(), rest.end(), "--spin");
  if (spinAt != rest.end()) {
    auto n = spinAt + 1 != rest.end() ? parseInt(*(spinAt + 1)) : std::nullopt;
    if (!n || *n < 1 || *n > 100) return malformed("--spin takes a whole number from 1 to 100");
    spin = int(*n);
    // Both "--spin" and its number are erased so that DY and DX are left in place; "--spin" given
    // last has no number and is malformed.
    rest.erase(spinAt, spinAt + 2);
  }
  if (rest.size() < 2 || rest.size() > 3)
    return malformed("usage: scroll [--trackpad] [--spin N] [--lines-only] [--control] DY [DX]");
  auto dy = parseReal(rest[1]);
  // DX defaults to 0 when it is not given.
  auto dx = rest.size() == 3 ? parseReal(rest[2]) : std::optional<double>(0);
  if (!dy || !dx || std::abs(*dy) > 1000 || std::abs(*dx) > 1000)
    return malformed("DY and DX are numbers from -1000 to 1000");
  auto& server = s.windowServer;
  // Control held for the scroll, as a hand would, unless it is held already.
  auto withControl = [&server, control](const std::function<void()>& scrolling) {
    bool pressed = control && server.devices().holdModifierKey(platform::key_code::control);
    scrolling();
    if (pressed) server.devices().releaseModifierKey(platform::key_code::control);
  };
  // The trackpad keeps fractional deltas and ignores --spin and --lines-only.
  if (trackpad)
    return fromHardware(s, [&server, withControl, dy = *dy, dx = *dx] {
      withControl([&] { server.devices().scrollTrackpad(dy, dx); });
    });
  // The wheel moves in whole notches: std::lround takes 2.5 to 3 and -2.5 to -3.
  return fromHardware(s, [&server, withControl, dy = int(std::lround(*dy)),
                          dx = int(std::lround(*dx)), spin, linesOnly] {
    withControl([&] { server.devices().scrollWheel(dy, dx, spin, !linesOnly); });
  });
}

CommandResult app(Session& s, const Args& a) {
  if (a.size() != 2) return malformed("usage: app BUNDLE_ID|none");
  std::optional<std::string> id;
  // The word "none" becomes an empty optional, so no application is frontmost.
  if (a[1] != "none") id = a[1];
  s.bringToFront(id);
  return done();
}

CommandResult disableTap(Session& s, const Args& a) {
  if (a.size() != 3 || (a[2] != "timeout" && a[2] != "user-input"))
    return malformed("usage: disable-tap ID timeout|user-input");
  auto id = parseInt(a[1]);
  // The range is checked before the cast to int, so a value such as 4294967296 is reported as not
  // a tap id instead of wrapping.
  if (!id || *id < 1 || *id > std::numeric_limits<int>::max())
    return malformed("not a tap id: " + a[1]);
  auto reason = a[2] == "timeout" ? TapDisableReason::timeout : TapDisableReason::userInput;
  if (!s.windowServer.disableTap(int(*id), reason)) return fail(1, "no tap " + a[1]);
  return done();
}

constexpr const char* kAutoscrollUsage = "usage: autoscroll | autoscroll --png FILE [--dark]";

// Where autoscroll's origin mark shows, or its picture.
CommandResult autoscroll(Session& s, const Args& all) {
  const bool dark = hasFlag(all, "--dark");
  Args a = withoutFlag(all, "--dark");
  const auto at = s.panels.markShownAt();
  if (a.size() == 3 && a[1] == "--png") {
    // The file name is checked before the mark, so a bad name is reported even when no mark shows.
    auto file = pictureFile(s, a[2]);
    if (!file) return notAPictureName(s, a[2]);
    if (!at) return fail(1, "no origin mark shows");
    std::string why;
    if (!s.panels.renderOriginMark(
            *file, dark ? platform::Appearance::dark : platform::Appearance::light, &why))
      return notWritten(*file, why);
    return done("origin mark drawn into " + *file + "\n");
  }
  // "--dark" makes sense only with "--png", so "autoscroll --dark" alone is malformed.
  if (dark || a.size() != 1) return malformed(kAutoscrollUsage);
  if (!at) return done("no origin mark\n");
  // The coordinates are rounded to whole points.
  return done("origin mark at " + std::to_string(std::lround(at->x)) + "," +
              std::to_string(std::lround(at->y)) + "\n");
}

}  // namespace

void addInputCommands(CommandTable& table) {
  table["scroll"] = {.run = scroll,
                     .usage = "scroll [--trackpad] [--spin N] [--lines-only] [--control] DY [DX]",
                     .summary =
                         "turn the wheel DY notches (or swipe the trackpad); --spin N: a fast "
                         "spin, N lines an event"};
  table["app"] = {.run = app,
                  .usage = "app BUNDLE_ID|none",
                  .summary = "bring an application to the front",
                  .changesMachine = always};
  table["autoscroll"] = {.run = autoscroll,
                         .usage = "autoscroll [--png FILE [--dark]]",
                         .summary = "where autoscroll's origin mark shows, or its picture"};
  table["disable-tap"] = {.run = disableTap,
                          .usage = "disable-tap ID timeout|user-input",
                          .summary = "the system switches an event tap off"};
}

}  // namespace tollwick::tools
