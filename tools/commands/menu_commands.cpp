// The status menu as a user's hand and eyes meet it: open and print it,
// click, press or choose its entries, close it, draw it and the status item
// into PNG files; the system's permission requests; the login item.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "sim/session.h"
#include "tools/command.h"

namespace tollwick::tools {

using namespace tollwick::sim;
using nlohmann::json;
using Outcome = SessionStatusItem::Outcome;

namespace {

// Shared by every usage error below and by the table entry, so the message and the help text stay
// the same.
const char* kMenuUsage =
    "menu [--json] | menu click TITLE [--switch] | menu press TITLE | menu choose TITLE | "
    "menu close | menu --png FILE [--dark] [--submenu TITLE]";

// Non-separator entries always carry title, toolTip, keyEquivalent, kind and enabled, which
// entryText reads without checking; a row's state comes from its view's accessibility, a plain
// item's from its own flags.
json entryJson(const platform::MenuItem& item) {
  if (item.isSeparator) return {{"kind", "separator"}};
  json j{{"title", item.title}, {"toolTip", item.toolTip}, {"keyEquivalent", item.keyEquivalent}};
  if (item.view) {
    j["kind"] = "row";
    // A view with no accessibility value is reported as off.
    j["on"] = item.view->accessibilityValue().value_or(false);
    j["enabled"] = item.view->isAccessibilityEnabled();
    // A second label under the title is the row's second line.
    bool first = true;
    // Only TextField subviews count: the first is the title, and a later non-empty one becomes the
    // note, the last such one winning if there are several.
    for (auto& sub : item.view->subviews())
      if (auto* label = dynamic_cast<const platform::TextField*>(sub.get())) {
        if (!first && !label->text().empty()) j["note"] = label->text();
        first = false;
      }
  } else {
    if (!item.symbolName.empty()) j["symbol"] = item.symbolName;
    j["kind"] = "item";
    j["enabled"] = item.isEnabled;
    j["checked"] = item.isChecked;
    // Submenus nest as arrays of the same entry objects, to any depth.
    if (item.submenu) {
      j["submenu"] = json::array();
      for (auto& sub : item.submenu->items()) j["submenu"].push_back(entryJson(*sub));
    }
  }
  return j;
}

// separator is tested first because it lacks the keys read unguarded below; checked, symbol and
// note are read with value() or contains() since only some kinds have them.
std::string entryText(const json& e, const std::string& indent = "  ") {
  if (e["kind"] == "separator") return indent + "---\n";
  std::string line = indent;
  // Both prefixes are six characters, so row titles line up.
  if (e["kind"] == "row") line += e["on"].get<bool>() ? "[on]  " : "[off] ";
  if (e.value("checked", false)) line += "\u2713 ";
  if (e.value("symbol", "") == platform::kWarningSymbol) line += "\u26A0 ";
  line += e["title"].get<std::string>();
  if (!e["enabled"].get<bool>()) line += " (disabled)";
  if (!e["keyEquivalent"].get<std::string>().empty())
    line += "  key " + e["keyEquivalent"].get<std::string>();
  // The note goes on its own line, indented six spaces past the entry, under the title after the
  // prefix.
  if (e.contains("note")) line += "\n" + indent + "      " + e["note"].get<std::string>();
  line += "\n";
  if (e.contains("submenu"))
    for (auto& sub : e["submenu"]) line += entryText(sub, indent + "    ");
  return line;
}

CommandResult noItem() {
  return fail(1, "no status item: the agent has not launched");
}

// Maps a status-item outcome to a reply; the last return covers a value outside the named cases.
CommandResult outcome(Outcome o, const std::string& title) {
  switch (o) {
    case Outcome::done:
      return done();
    case Outcome::notOpen:
      return fail(1, "the menu is not open (run: menu)");
    case Outcome::noSuchEntry:
      return fail(1, "no entry '" + title + "' in the menu");
    case Outcome::disabled:
      return fail(1, "'" + title + "' is disabled");
  }
  return fail(1, "unknown outcome");
}

// A row writes its setting; a write the store could not keep is a failure,
// though the row's click itself went through.
CommandResult keptOrNot(Session& s, std::uint64_t failuresBefore) {
  // Any rise in the failure count since the click counts as a lost write, reported with the
  // store's last failure text.
  auto failures = s.defaults.writeFailures();
  if (failures.count == failuresBefore) return done();
  return fail(1, "the change could not be kept: " + failures.last);
}

// An open menu is read as it is; a closed one is opened by clicking the item, which is refused
// while the item is hidden.
CommandResult showMenu(SessionStatusItem& item, bool asJson) {
  if (!item.isMenuOpen()) {
    if (!item.isVisible()) return fail(1, "the status item is hidden (run: reopen)");
    item.performClick();
  }
  json entries = json::array();
  // Entries follow entryFrames' order; "open" in the JSON is read after any click above.
  for (auto& f : item.entryFrames()) entries.push_back(entryJson(*f.item));
  if (asJson) return done(dump({{"open", item.isMenuOpen()}, {"entries", entries}}));
  std::string out = "menu:\n";
  for (auto& e : entries) out += entryText(e);
  return done(out);
}

// Takes the status item first, so every form fails the same way before the agent has launched.
CommandResult menu(Session& s, const Args& a) {
  auto item = s.statusBar.item();
  if (!item) return noItem();
  const bool dark = hasFlag(a, "--dark");
  Args args = withoutFlag(a, "--dark");
  std::string submenu;
  // --submenu is recognised only in the exact form "menu --png FILE --submenu TITLE"; cutting args
  // back to three sends it on through the picture branch.
  if (args.size() == 5 && args[1] == "--png" && args[3] == "--submenu") {
    submenu = args[4];
    args.resize(3);
  }
  if (args.size() == 3 && args[1] == "--png") {
    // As in showMenu, a closed menu is opened before drawing, since only an open menu has frames
    // to render.
    if (!item->isMenuOpen()) {
      if (!item->isVisible()) return fail(1, "the status item is hidden (run: reopen)");
      item->performClick();
    }
    auto file = pictureFile(s, args[2]);
    if (!file) return notAPictureName(s, args[2]);
    if (!submenu.empty() && !item->submenu(submenu))
      return fail(1, "no submenu '" + submenu + "' in the menu");
    std::string why;
    if (!item->renderMenu(*file, dark ? platform::Appearance::dark : platform::Appearance::light,
                          submenu, &why))
      return notWritten(*file, why);
    return done("menu drawn into " + *file + "\n");
  }
  // --dark outside a picture command is a usage error.
  if (dark) return malformed(std::string("usage: ") + kMenuUsage);
  // One argument prints text; a second one, if it is --json, prints JSON.
  if (args.size() == 1 || (args.size() == 2 && args[1] == "--json"))
    return showMenu(*item, args.size() == 2);
  const std::string& verb = args[1];
  if (verb == "close" && args.size() == 2) {
    item->closeMenu();
    return done();
  }
  // --switch is accepted only as the fourth argument and reaches clickRow as a bool.
  if (verb == "click" && (args.size() == 3 || (args.size() == 4 && args[3] == "--switch"))) {
    // The count is taken before the click so keptOrNot sees only failures this click caused.
    const auto before = s.defaults.writeFailures().count;
    CommandResult r = outcome(item->clickRow(args[2], args.size() == 4), args[2]);
    // The store is checked only when the click itself succeeded; otherwise the click's own failure
    // is returned.
    return r.status == 0 ? keptOrNot(s, before) : r;
  }
  if (verb == "choose" && args.size() == 3) {
    // The action runs once the reply is out: Quit ends the process.
    CommandResult r = outcome(item->canChoose(args[2]), args[2]);
    if (r.status == 0)
      r.afterReply = [&s, item, title = args[2]] {
        s.mainLoop.async([item, title] { item->chooseItem(title); });
      };
    return r;
  }
  if (verb == "press" && args.size() == 3) {
    bool pressed = false;
    const auto before = s.defaults.writeFailures().count;
    // pressRow sets pressed to report whether the row took the press; a disabled row still yields
    // done.
    auto o = item->pressRow(args[2], pressed);
    if (o != Outcome::done) return outcome(o, args[2]);
    // A press that went through but whose write was lost replies with the write failure, not
    // "pressed".
    if (CommandResult kept = keptOrNot(s, before); kept.status != 0) return kept;
    return done(std::string("pressed: ") + (pressed ? "true" : "false (disabled)") + "\n");
  }
  return malformed(std::string("usage: ") + kMenuUsage);
}

// What a user sees of the icon without clicking it: its image and tooltip.
CommandResult describeStatusItem(SessionStatusItem& item) {
  // Shows the image's symbol name or "(no image)", then one "tooltip:" line per line of the
  // tooltip; an empty tooltip gives no tooltip lines.
  std::ostringstream out;
  out << "status item: " << (item.image() ? item.image()->symbolName : std::string("(no image)"))
      << (item.appearsDisabled() ? ", looks disabled" : "") << (item.isVisible() ? "" : ", hidden")
      << "\n";
  std::istringstream tip(item.toolTip());
  for (std::string line; std::getline(tip, line);) out << "tooltip: " << line << "\n";
  return done(out.str());
}

CommandResult statusItem(Session& s, const Args& a) {
  Args args = withoutFlag(a, "--dark");
  // Tests the unstripped a, so "status-item --dark" has two arguments, leaves one after stripping
  // and gets the usage error.
  if (a.size() == 1) {
    auto item = s.statusBar.item();
    return item ? describeStatusItem(*item) : noItem();
  }
  if (args.size() != 3 || args[1] != "--png")
    return malformed("usage: status-item [--png FILE [--dark]]");
  auto item = s.statusBar.item();
  if (!item) return noItem();
  auto appearance = hasFlag(a, "--dark") ? platform::Appearance::dark : platform::Appearance::light;
  auto file = pictureFile(s, args[2]);
  if (!file) return notAPictureName(s, args[2]);
  std::string why;
  if (!item->renderButton(*file, appearance, &why)) return notWritten(*file, why);
  std::ostringstream out;
  // Unlike the plain description, the picture reply also reports the warning mark.
  out << "status item drawn into " << *file << ": "
      << (item->image() ? item->image()->symbolName : std::string("(no image)"))
      << (item->appearsDisabled() ? ", looks disabled" : "")
      << (item->warningMark() ? ", warning mark" : "") << (item->isVisible() ? "" : ", hidden")
      << "\n";
  return done(out.str());
}

CommandResult prompt(Session& s, const Args& a) {
  if (a.size() > 2 || (a.size() == 2 && a[1] != "--json"))
    return malformed("usage: prompt [--json]");
  // How many times each permission request was shown, read straight from the session's
  // permissions.
  int acc = s.permissions.accessibilityRequests, im = s.permissions.inputMonitoringRequests;
  json j{{"accessibility", {{"requests", acc}, {"granted", s.permissions.accessibility()}}},
         {"inputMonitoring", {{"requests", im}, {"granted", s.permissions.inputMonitoring()}}},
         {"systemSettingsSection", s.workspace.settingsSection()}};
  if (a.size() == 2) return done(dump(j));
  // One shows as "once", any other count, zero included, as "N times".
  auto times = [](int n) { return n == 1 ? std::string("once") : std::to_string(n) + " times"; };
  std::ostringstream out;
  out << "Accessibility request shown " << times(acc)
      << " (granted: " << (s.permissions.accessibility() ? "yes" : "no") << ")\n";
  out << "Input Monitoring request shown " << times(im)
      << " (granted: " << (s.permissions.inputMonitoring() ? "yes" : "no") << ")\n";
  // The System Settings line appears only once a section has been opened.
  if (!s.workspace.settingsSection().empty())
    out << "System Settings opened at: " << s.workspace.settingsSection() << "\n";
  return done(out.str());
}

const char* statusName(platform::LoginItemStatus st) {
  switch (st) {
    case platform::LoginItemStatus::notRegistered:
      return "not registered";
    case platform::LoginItemStatus::enabled:
      return "enabled";
    case platform::LoginItemStatus::requiresApproval:
      return "requires approval";
    case platform::LoginItemStatus::notFound:
      return "not found";
  }
  return "unknown";
}

CommandResult loginItem(Session& s, const Args& a) {
  const char* usage = "usage: login-item status|approve|require-approval|fail-next";
  if (a.size() != 2) return malformed(usage);
  auto& login = s.loginItems;
  if (a[1] == "approve") {
    // Approving only moves requiresApproval to enabled; from any other status it fails and names
    // that status.
    if (login.status() != platform::LoginItemStatus::requiresApproval)
      return fail(
          1, std::string("nothing to approve: the login item is ") + statusName(login.status()));
    login.setStatus(platform::LoginItemStatus::enabled);
  } else if (a[1] == "require-approval") {
    login.setStatus(platform::LoginItemStatus::requiresApproval);
  } else if (a[1] == "fail-next") {
    login.failNext();
  } else if (a[1] != "status") {
    return malformed(usage);
  }
  // Every accepted verb except status calls keepChanges, fail-next included.
  if (a[1] != "status") s.keepChanges();
  std::ostringstream out;
  out << "login item: " << statusName(login.status());
  // The suffix appears only after settings were opened at least once, e.g. " (login-items settings
  // opened 2x)".
  if (login.settingsOpened() > 0)
    out << " (login-items settings opened " << login.settingsOpened() << "x)";
  return done(out.str() + "\n");
}

}  // namespace

// Registers the four commands; prompt always counts as inspecting, while menu and status-item set
// neither inspects nor changesMachine.
void addMenuCommands(CommandTable& table) {
  table["menu"] = {
      .run = menu, .usage = kMenuUsage, .summary = "open, read, click or draw the status menu"};
  table["status-item"] = {.run = statusItem,
                          .usage = "status-item [--png FILE [--dark]]",
                          .summary = "the menu-bar icon and its tooltip, or a picture of it"};
  table["prompt"] = {.run = prompt,
                     .usage = "prompt [--json]",
                     .summary = "the permission prompt on screen, if any",
                     .inspects = always};
  // The user's answer in System Settings' login items; a failure armed for the
  // agent's next call lives only in a running session.
  table["login-item"] = {
      .run = loginItem,
      .usage = "login-item status|approve|require-approval|fail-next",
      .summary = "Tollwick's login item as System Settings shows it",
      .inspects = [](const Args& a) { return a.size() == 2 && a[1] == "status"; },
      .changesMachine =
          [](const Args& a) {
            // fail-next matches neither this nor inspects.
            return a.size() == 2 && (a[1] == "approve" || a[1] == "require-approval");
          },
  };
}

}  // namespace tollwick::tools
