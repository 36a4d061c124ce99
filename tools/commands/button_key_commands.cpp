// The mouse's buttons and the keyboard: clicks and half clicks, modifier keys
// held and released, typed keys, the keyboard layout and the HID modifier
// state.
#include <charconv>
#include <nlohmann/json.hpp>
#include <sstream>

#include "sim/session.h"
#include "tools/command.h"

namespace tollwick::tools {

using namespace tollwick::sim;
using nlohmann::json;

namespace {

CommandResult button(Session& s, const Args& a) {
  // Both flags may sit anywhere among the arguments; they are stripped before the count check, so
  // "button --up 3" leaves just the command word and the number.
  bool down = hasFlag(a, "--down"), up = hasFlag(a, "--up");
  Args rest = withoutFlag(withoutFlag(a, "--down"), "--up");
  auto n = rest.size() == 2 ? parseInt(rest[1]) : std::nullopt;
  if (!n || (down && up)) return malformed("usage: button N [--down|--up]");
  // The range is checked on the parsed value, while the messages below repeat the text as typed,
  // so "button 03 --down" fails with "button 03 is already down".
  if (*n < 0 || *n > 7) return malformed("buttons are numbered 0 to 7");
  int b = int(*n);
  auto& server = s.windowServer;
  // The held state is read here on the main thread, before any input is queued, so a refused press
  // or release never reaches the hardware thread.
  bool held = server.devices().buttonHeld(b);
  // The press itself comes from the mouse, on the session's hardware thread.
  if (down) {
    if (held) return fail(1, "button " + rest[1] + " is already down");
    // The lambdas keep the server by reference and the button number by value; they run later,
    // when the hardware thread delivers them.
    return fromHardware(s, [&server, b] { server.devices().buttonDown(b); });
  }
  if (up) {
    if (!held) return fail(1, "button " + rest[1] + " is not down");
    return fromHardware(s, [&server, b] { server.devices().buttonUp(b); });
  }
  // A plain click needs the button to be up, because a full press goes down and then up.
  if (held) return fail(1, "button " + rest[1] + " is held down");
  return fromHardware(s, [&server, b] { server.devices().pressButton(b); });
}

std::optional<std::uint16_t> modifierKey(const std::string& name) {
  if (name == "command") return 55;
  if (name == "control") return 59;
  if (name == "option") return 58;
  if (name == "shift") return 56;
  return std::nullopt;
}

std::optional<platform::EventFlags> parseHex(std::string text) {
  // std::from_chars takes no "0x" prefix, so it is cut off first; "0x" alone leaves empty text,
  // which the check below rejects.
  if (text.starts_with("0x") || text.starts_with("0X")) text.erase(0, 2);
  platform::EventFlags v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
  // A number too large for EventFlags gives an error code, and trailing characters leave p short
  // of the end; either gives none.
  if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return v;
}

CommandResult key(Session& s, const Args& a) {
  // Holding or releasing a modifier is done in this call, not through fromHardware, so the result
  // carries no delivered future.
  if (a.size() == 3 && (a[1] == "hold" || a[1] == "release")) {
    auto code = modifierKey(a[2]);
    if (!code) return malformed("modifiers are command, control, option and shift");
    bool hold = a[1] == "hold";
    bool changed = hold ? s.windowServer.devices().holdModifierKey(*code)
                        : s.windowServer.devices().releaseModifierKey(*code);
    // The device store reports false when nothing changed, for example "key hold shift" while
    // shift is already held.
    if (!changed) return fail(1, a[2] + (hold ? " is already held" : " is not held"));
    return done();
  }
  // Only three or five words are accepted, so "key press 12 --flags" without a value falls through
  // to the usage message.
  if ((a.size() == 3 || a.size() == 5) && a[1] == "press") {
    auto code = parseInt(a[2]);
    if (!code || *code < 0 || *code > 127) return malformed("key codes are 0 to 127");
    platform::EventFlags flags = 0;
    if (a.size() == 5) {
      auto parsed = a[3] == "--flags" ? parseHex(a[4]) : std::nullopt;
      if (!parsed) return malformed("--flags takes a hexadecimal number");
      flags = *parsed;
    }
    auto& server = s.windowServer;
    // The code is narrowed to 16 bits only after the 0 to 127 check, so the cast cannot lose
    // digits.
    return fromHardware(s, [&server, code = std::uint16_t(*code), flags] {
      server.devices().typeKey(code, flags);
    });
  }
  return malformed("usage: key hold|release MODIFIER, key press KEYCODE [--flags HEX]");
}

CommandResult layout(Session& s, const Args& a) {
  if (a.size() == 2 && a[1] == "--list") {
    std::ostringstream out;
    // The current layout is marked with "* " and the others are indented by two spaces, so the
    // names stay aligned.
    for (auto& [name, ascii] : s.textInput.layouts())
      out << (name == s.textInput.currentLayout() ? "* " : "  ") << name
          << (ascii ? "" : " (not ASCII-capable)") << "\n";
    return done(out.str());
  }
  if (a.size() != 2) return malformed("usage: layout NAME|--list");
  if (!s.selectLayout(a[1])) return fail(1, "no keyboard layout named '" + a[1] + "'");
  return done();
}

CommandResult modifiers(Session& s, const Args& a) {
  // After "--json" is removed, only the command word may remain; any other word is malformed.
  if (withoutFlag(a, "--json").size() != 1) return malformed("usage: modifiers [--json]");
  auto flags = s.windowServer.flagsState(platform::EventSourceState::hidSystem);
  struct Name {
    platform::EventFlags mask;
    const char* name;
  };
  // The order of this table sets the order of the names in the output; control and shift held
  // print as "modifiers: control shift (0x…)".
  static constexpr Name kNames[] = {{platform::flag::control, "control"},
                                    {platform::flag::alternate, "option"},
                                    {platform::flag::shift, "shift"},
                                    {platform::flag::command, "command"}};
  json held = json::array();
  for (const auto& n : kNames)
    if (flags & n.mask) held.push_back(n.name);
  if (hasFlag(a, "--json")) return done(dump({{"flags", flags}, {"held", held}}));
  std::ostringstream out;
  out << "modifiers:";
  if (held.empty()) out << " none";
  for (auto& name : held) out << " " << name.get<std::string>();
  out << " (0x" << std::hex << flags << ")\n";
  return done(out.str());
}

}  // namespace

void addButtonKeyCommands(CommandTable& table) {
  // With no rules set, "button" and "key" never run from the saved state; they need a live agent.
  table["button"] = {.run = button,
                     .usage = "button N [--down|--up]",
                     .summary = "click, press or release mouse button N"};
  table["key"] = {.run = key,
                  .usage = "key hold|release MODIFIER, key press KEYCODE [--flags HEX]",
                  .summary = "the keyboard: a modifier held, or one key pressed"};
  table["layout"] = {.run = layout,
                     .usage = "layout NAME|--list",
                     .summary = "choose the keyboard layout, or list them",
                     .inspects = [](const Args& a) { return a.size() == 2 && a[1] == "--list"; },
                     .changesMachine = always};
  table["modifiers"] = {.run = modifiers,
                        .usage = "modifiers",
                        .summary = "the modifier keys held now",
                        .inspects = always};
}

}  // namespace tollwick::tools
