// Inspection: the machine, what applications received, the taps, the HID
// services. Each also works from the saved machine when no agent runs.
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/pointer_curves.h"
#include "app/self_check.h"
#include "platform/events.h"
#include "sim/session.h"
#include "tools/command.h"

namespace tollwick::tools {

using namespace tollwick::sim;
using nlohmann::json;

namespace {

std::string textOr(const std::optional<std::string>& s, const char* none) {
  return s ? *s : std::string(none);
}

// Builds one JSON object first and then renders the text form from it, so both forms report the
// same frontmost application, permissions, devices, status item, opened URLs and stored defaults.
// With --json the object is returned as built.
CommandResult state(Session& s, const Args& a) {
  json j;
  // A missing frontmost identifier becomes JSON null rather than an empty string.
  j["frontmost"] = s.workspace.frontmost() ? json(*s.workspace.frontmost()) : json(nullptr);
  j["permissions"] = {{"accessibility", s.permissions.accessibility()},
                      {"inputMonitoring", s.permissions.inputMonitoring()}};
  // Several services can share one device, and the map merges them by deviceId. Being ordered, it
  // lists devices by ascending id. For example, services 7 and 9 on device 3 give one entry for
  // device 3 with services [7, 9].
  std::map<std::uint64_t, json> devices;
  for (auto& svc : s.hid.services()) {
    // operator[] creates the entry the first time a device is seen. Each later service of that
    // device rewrites id, kind and product, so the last service's values stand, and then appends
    // its own id.
    auto& d = devices[svc.deviceId];
    d["id"] = svc.deviceId;
    d["kind"] = HidDeviceStore::kindName(svc.kind);
    d["product"] = svc.product;
    // push_back on a null json value turns it into an array, so the first service starts the list.
    d["services"].push_back(svc.serviceId);
  }
  // Set to an empty array first, so a machine with no services still yields [] rather than a
  // missing key.
  j["devices"] = json::array();
  for (auto& [id, d] : devices) j["devices"].push_back(d);
  auto item = s.statusBar.item();
  // With no status item the value is "none"; otherwise the item's visibility picks "visible" or
  // "hidden".
  j["statusItem"] = item ? json(item->isVisible() ? "visible" : "hidden") : json("none");
  j["menuOpenings"] = item ? item->menuOpenings() : 0;
  j["openedURLs"] = s.workspace.openedURLs();
  s.defaults.synchronize();
  platform::Dict stored;
  // Copying the snapshot into one Dict lets toJson convert it as a single value. The text form
  // below also walks this same copy.
  for (auto& [key, value] : s.defaults.snapshot()) stored[key] = value;
  j["defaults"] = toJson(platform::Value(stored));
  if (hasFlag(a, "--json")) return done(dump(j));

  std::ostringstream out;
  out << "frontmost: " << textOr(s.workspace.frontmost(), "(no bundle identifier)") << "\n";
  // The note about refused taps appears only in the text form; the JSON carries just the two
  // permission flags.
  out << "permissions: accessibility=" << (s.permissions.accessibility() ? "granted" : "denied")
      << " input-monitoring=" << (s.permissions.inputMonitoring() ? "granted" : "denied")
      << (s.permissions.tapRefused() ? " (event taps refused all the same)" : "") << "\n";
  out << "devices:\n";
  // Each device line reads back from the JSON built above. "service" gets an "s" unless the count
  // is 1, so two services print "(2 services)".
  for (auto& [id, d] : devices)
    out << "  " << id << " " << d["kind"].get<std::string>() << " \""
        << d["product"].get<std::string>() << "\" (" << d["services"].size() << " service"
        << (d["services"].size() == 1 ? "" : "s") << ")\n";
  out << "status item: " << j["statusItem"].get<std::string>();
  if (item) {
    int n = item->menuOpenings();
    // A single opening prints "once"; any other count, zero included, prints the number followed
    // by "times".
    out << " (menu opened " << (n == 1 ? std::string("once") : std::to_string(n) + " times") << ")";
  }
  out << "\n";
  for (auto& url : s.workspace.openedURLs()) out << "opened: " << url << "\n";
  out << "defaults:" << (stored.empty() ? " (none)" : "") << "\n";
  for (auto& [key, value] : stored)
    out << "  " << key << " = " << value.describe() << " (" << typeName(value) << ")\n";
  return done(out.str());
}

// The fields that Tollwick reads or writes, keyed by field number; zero
// fields are left out of the text form but kept in the JSON.
// The fields `events` shows, by number (CGEventField) and by their name without
// Apple's kCG...Event prefix, in field-number order.
struct ShownField {
  // The event field's number, which also serves as the key under "fields" in the JSON.
  std::uint32_t number;
  const char* name;
  // A plain function pointer that reads the field from a received event. The captureless lambdas
  // in the table convert to it, which lets the array be constexpr.
  json (*value)(const ReceivedEvent&);
};

// One table drives both the JSON fields and the text line, so adding a row adds that field to both
// outputs.
constexpr ShownField kShownFields[] = {
    {platform::field::mouseEventButtonNumber, "buttonNumber",
     [](const ReceivedEvent& e) { return json(e.buttonNumber); }},
    {platform::field::keyboardEventKeycode, "keycode",
     [](const ReceivedEvent& e) { return json(e.keyCode); }},
    {platform::field::scrollWheelEventDeltaAxis1, "deltaAxis1",
     [](const ReceivedEvent& e) { return json(e.deltaAxis1); }},
    {platform::field::scrollWheelEventDeltaAxis2, "deltaAxis2",
     [](const ReceivedEvent& e) { return json(e.deltaAxis2); }},
    {platform::field::scrollWheelEventIsContinuous, "isContinuous",
     [](const ReceivedEvent& e) { return json(e.isContinuous); }},
    {platform::field::scrollWheelEventFixedPtDeltaAxis1, "fixedPtDeltaAxis1",
     [](const ReceivedEvent& e) { return json(e.fixedPtDeltaAxis1); }},
    {platform::field::scrollWheelEventFixedPtDeltaAxis2, "fixedPtDeltaAxis2",
     [](const ReceivedEvent& e) { return json(e.fixedPtDeltaAxis2); }},
    {platform::field::scrollWheelEventPointDeltaAxis1, "pointDeltaAxis1",
     [](const ReceivedEvent& e) { return json(e.pointDeltaAxis1); }},
    {platform::field::scrollWheelEventPointDeltaAxis2, "pointDeltaAxis2",
     [](const ReceivedEvent& e) { return json(e.pointDeltaAxis2); }},
    {platform::field::scrollWheelEventScrollPhase, "scrollPhase",
     [](const ReceivedEvent& e) { return json(e.scrollPhase); }},
    {platform::field::scrollWheelEventMomentumPhase, "momentumPhase",
     [](const ReceivedEvent& e) { return json(e.momentumPhase); }},
};

// --json keeps the field numbers as keys: scripts read them.
json eventJson(const ReceivedEvent& e) {
  // Keys are the decimal text of each field number, because JSON object keys must be strings.
  json fields = json::object();
  for (const auto& f : kShownFields) fields[std::to_string(f.number)] = f.value(e);
  return {{"type", e.type}, {"flags", e.flags}, {"timestamp", e.timestamp}, {"fields", fields}};
}

// Names the button and key events, whose direction is their type.
const char* typeLabel(std::uint32_t type) {
  // Only these types get a label; every other type prints just its number. Each label starts with
  // a space so that it follows the number directly.
  switch (type) {
    case 1:
      return " (left down)";
    case 2:
      return " (left up)";
    case 3:
      return " (right down)";
    case 4:
      return " (right up)";
    case 10:
      return " (key down)";
    case 11:
      return " (key up)";
    case 12:
      return " (flags changed)";
    case 25:
      return " (other down)";
    case 26:
      return " (other up)";
    default:
      return "";
  }
}

// Lists the events recorded for one application, defaulting to the frontmost bundle. The text form
// is rendered from the same list that --json returns.
CommandResult events(Session& s, const Args& a) {
  // Removing --json first means the count check sees only the command and an optional bundle. For
  // example, "events X --json" leaves 2 entries.
  Args rest = withoutFlag(a, "--json");
  if (rest.size() > 2) return malformed("usage: events [BUNDLE_ID] [--json]");
  // rest[0] is the command name itself; a second entry, when present, names the bundle.
  std::string app = rest.size() == 2 ? rest[1] : s.workspace.frontmostBundle();
  auto received = s.windowServer.received().events(app);
  // The count is every event the application received, while events() returns only those kept, so
  // the two can differ.
  auto total = s.windowServer.received().count(app);
  json list = json::array();
  for (auto& e : received) list.push_back(eventJson(e));
  if (hasFlag(a, "--json")) return done(dump(list));
  std::ostringstream out;
  out << (app.empty() ? "(no bundle identifier)" : app) << " received " << total << " event"
      << (total == 1 ? "" : "s");
  // For example, 500 received with 100 kept prints "received 500 events (the last 100 kept)".
  if (total > received.size()) out << " (the last " << received.size() << " kept)";
  out << "\n";
  for (auto& e : list) {
    out << "  type " << e["type"].get<std::uint32_t>() << typeLabel(e["type"]);
    for (const auto& f : kShownFields) {
      const json& value = e["fields"][std::to_string(f.number)];
      // Fields equal to zero are left out of the line, while the JSON keeps every field.
      if (value != 0) out << " " << f.name << "=" << value.dump();
    }
    // Flags are printed only when nonzero. std::dec restores decimal output for the numbers that
    // follow.
    if (e["flags"].get<std::uint64_t>())
      out << " flags=0x" << std::hex << e["flags"].get<std::uint64_t>() << std::dec;
    out << "\n";
  }
  return done(out.str());
}

// Reports each tap the window server holds: its mask, whether it only listens, whether it is
// enabled, whether its port is valid, and its thread name.
CommandResult taps(Session& s, const Args& a) {
  json list = json::array();
  for (auto& t : s.windowServer.taps())
    list.push_back({{"id", t.id},
                    {"mask", t.mask},
                    {"listenOnly", t.listenOnly},
                    {"enabled", t.enabled},
                    {"portValid", t.valid},
                    {"thread", t.threadName}});
  if (hasFlag(a, "--json")) return done(dump(list));
  std::ostringstream out;
  if (list.empty()) out << "no taps\n";
  for (auto& t : list) {
    char mask[32];
    // Formats the mask in upper-case hex. 32 bytes hold "0x", up to 16 digits and the terminator.
    std::snprintf(mask, sizeof mask, "0x%llX", (unsigned long long)t["mask"].get<std::uint64_t>());
    out << "tap " << t["id"] << " mask=" << mask
        << (t["listenOnly"].get<bool>() ? " listen-only" : " active")
        << (t["enabled"].get<bool>() ? " enabled" : " disabled")
        << (t["portValid"].get<bool>() ? " port-valid" : " port-invalid") << " thread=\""
        << t["thread"].get<std::string>() << "\"\n";
  }
  return done(out.str());
}

// Builds the text and the JSON together in one pass over the services, then appends the event
// system's properties. Both forms are always built, and --json picks which one is returned.
CommandResult hidState(Session& s, const Args& a) {
  json list = json::array();
  std::ostringstream out;
  for (auto& svc : s.hid.services()) {
    json usages = json::array();
    // Each usage pair becomes a two-element array [page, usage].
    for (auto& [page, usage] : svc.usages) usages.push_back({page, usage});
    json entry{{"service", svc.serviceId},
               {"device", svc.deviceId},
               {"kind", HidDeviceStore::kindName(svc.kind)},
               {"product", svc.product},
               {"usages", usages},
               {"properties", toJson(platform::Value(svc.properties))}};
    out << "service " << svc.serviceId << " (device " << svc.deviceId << ", "
        << HidDeviceStore::kindName(svc.kind) << ") \"" << svc.product << "\"\n";
    for (auto& [key, value] : svc.properties) {
      // The pointer-curves property is described through describeCurves with the session's
      // preferences. Every other property prints as "= value".
      std::string text = key == "UserPointerAccelCurvesKey" ? describeCurves(value, s.preferences)
                                                            : "= " + value.describe();
      out << "  " << key << " " << text << "\n";
      // The rendered curves text is also stored under "curves", in addition to the raw value kept
      // under properties.
      if (key == "UserPointerAccelCurvesKey") entry["curves"] = text;
    }
    list.push_back(entry);
  }
  json system = toJson(platform::Value(s.hid.eventSystemProperties()));
  out << "event system\n";
  for (auto& [key, value] : s.hid.eventSystemProperties())
    out << "  " << key << " = " << value.describe() << "\n";
  if (hasFlag(a, "--json")) return done(dump({{"services", list}, {"eventSystem", system}}));
  return done(out.str());
}

// Tollwick --self-check on this session's services: one line a question,
// failed when something the agent needs fails.
CommandResult selfCheck(Session& s, const Args& a) {
  // Accepts nothing beyond the command name.
  if (a.size() != 1) return malformed("usage: self-check");
  const SelfCheckReport report = SelfCheck(s.platform()).run();
  std::string out;
  for (const auto& line : report.lines) out += line + "\n";
  // On failure the report lines are still placed in out, next to status 1, so the caller can see
  // which question failed.
  if (!report.passed) {
    CommandResult result = fail(1, "self-check failed");
    result.out = out;
    return result;
  }
  return done(out);
}

}  // namespace

// Registers each command with its usage and summary. The inspection commands are marked inspects,
// while self-check is marked changesMachine.
void addStateCommands(CommandTable& table) {
  table["state"] = {.run = state,
                    .usage = "state",
                    .summary = "devices, permissions, the agent and its status item",
                    .inspects = always};
  table["events"] = {.run = events,
                     .usage = "events [BUNDLE_ID]",
                     .summary = "the events an application received",
                     .inspects = always};
  table["taps"] = {
      .run = taps, .usage = "taps", .summary = "the event taps installed", .inspects = always};
  table["self-check"] = {.run = selfCheck,
                         .usage = "self-check",
                         .summary = "Tollwick --self-check: the questions the agent depends on",
                         .changesMachine = always};
  table["hid"] = {.run = hidState,
                  .usage = "hid",
                  .summary = "the HID services and the properties written to them",
                  .inspects = always};
}

}  // namespace tollwick::tools
