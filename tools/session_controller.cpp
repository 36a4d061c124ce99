#include "tools/session_controller.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "pointer/accel_curve.h"
#include "pointer/curve_description.h"

namespace tollwick::tools {

using namespace tollwick::sim;

using nlohmann::json;
using Args = std::vector<std::string>;

namespace {

CommandResult fail(int status, std::string message) {
  CommandResult r;
  r.status = status;
  r.err = std::move(message);
  return r;
}
CommandResult malformed(const std::string& message) {
  return fail(2, message);
}
CommandResult done(std::string out = {}) {
  CommandResult r;
  r.out = std::move(out);
  return r;
}

bool hasFlag(const Args& a, const char* flag) {
  return std::find(a.begin(), a.end(), flag) != a.end();
}
Args withoutFlag(Args a, const char* flag) {
  a.erase(std::remove(a.begin(), a.end(), flag), a.end());
  return a;
}

std::optional<long long> parseInt(const std::string& s) {
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}
std::optional<double> parseReal(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

json toJson(const platform::Value& v) {
  struct V {
    json operator()(std::monostate) const { return nullptr; }
    json operator()(bool b) const { return b; }
    json operator()(std::int64_t i) const { return i; }
    json operator()(double d) const { return std::isfinite(d) ? json(d) : json(nullptr); }
    json operator()(const std::string& s) const { return s; }
    json operator()(const platform::Data& d) const { return json::binary(d); }
    json operator()(const platform::Array& a) const {
      json out = json::array();
      for (auto& e : a) out.push_back(toJson(e));
      return out;
    }
    json operator()(const platform::Dict& d) const {
      json out = json::object();
      for (auto& [k, e] : d) out[k] = toJson(e);
      return out;
    }
  };
  return std::visit(V{}, v.v);
}

std::string typeName(const platform::Value& v) {
  if (v.isBool()) return "boolean";
  if (v.isInteger()) return "integer";
  if (v.isReal()) return "real";
  if (v.isString()) return "string";
  if (v.isArray()) return "array";
  if (v.isDict()) return "dictionary";
  if (v.isData()) return "data";
  return "null";
}

std::string textOr(const std::optional<std::string>& s, const char* none) {
  return s ? *s : std::string(none);
}

const char* kindName(SessionHid::DeviceKind kind) {
  return SessionHid::kindName(kind);
}

// Text that is not UTF-8 is shown with replacement characters.
std::string dump(const json& j) {
  return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// The fields that Tollwick reads or writes, keyed by field number; zero
// fields are left out of the text form but kept in the JSON.
json eventJson(const ReceivedEvent& e) {
  json fields{{"3", e.buttonNumber},       {"9", e.keyCode},          {"11", e.deltaAxis1},
              {"12", e.deltaAxis2},        {"88", e.isContinuous},    {"93", e.fixedPtDeltaAxis1},
              {"94", e.fixedPtDeltaAxis2}, {"96", e.pointDeltaAxis1}, {"97", e.pointDeltaAxis2},
              {"99", e.scrollPhase},       {"123", e.momentumPhase}};
  return {{"type", e.type}, {"flags", e.flags}, {"timestamp", e.timestamp}, {"fields", fields}};
}

}  // namespace

std::optional<platform::Value> parseTypedValue(const std::string& type, const std::string& text) {
  if (type == "-bool") {
    std::string t = text;
    std::transform(t.begin(), t.end(), t.begin(), ::tolower);
    if (t == "true" || t == "yes" || t == "1") return platform::Value(true);
    if (t == "false" || t == "no" || t == "0") return platform::Value(false);
    return std::nullopt;
  }
  if (type == "-float") {
    if (auto v = parseReal(text)) return platform::Value(*v);
    return std::nullopt;
  }
  if (type == "-int") {
    if (auto v = parseInt(text)) return platform::Value(*v);
    return std::nullopt;
  }
  if (type == "-string") return platform::Value(text);
  return std::nullopt;
}

std::string SessionController::usage() {
  return "commands: state, app BUNDLE_ID|none, grant|revoke accessibility|input-monitoring, "
         "defaults read [KEY]|write KEY -bool|-float|-int|-string VALUE|delete KEY, "
         "pref write KEY -bool|-float VALUE|delete KEY, scroll [--trackpad] [--spin N] DY [DX], "
         "events [BUNDLE_ID], taps, wake, sleep, switch-out, switch-in, "
         "natural-scrolling on|off, layout NAME, disable-tap ID timeout|user-input, "
         "connect mouse|trackpad|keyboard [--product NAME] [--services N] [--click-time NS], "
         "disconnect ID, hid, fault refuse|not-kept ID KEY, fault clear ID, "
         "fault monitor-client refuse|allow, debug-log on|off, reopen, quit "
         "(inspection commands take --json)";
}

bool SessionController::isInspection(const Args& a) {
  if (a.empty()) return false;
  const auto& c = a[0];
  if (c == "defaults") return a.size() >= 2 && a[1] == "read";
  return c == "state" || c == "events" || c == "taps" || c == "hid";
}

bool SessionController::isFileCommand(const Args& a) {
  return a.size() >= 2 && (a[0] == "defaults" || a[0] == "pref") && a[1] != "read";
}

CommandResult SessionController::run(const Args& a) {
  using Handler = CommandResult (SessionController::*)(const Args&);
  static const std::map<std::string, Handler> table{
      {"state", &SessionController::state},
      {"app", &SessionController::app},
      {"grant", &SessionController::permission},
      {"revoke", &SessionController::permission},
      {"defaults", &SessionController::defaults},
      {"pref", &SessionController::pref},
      {"scroll", &SessionController::scroll},
      {"events", &SessionController::events},
      {"taps", &SessionController::taps},
      {"wake", &SessionController::simple},
      {"sleep", &SessionController::simple},
      {"switch-out", &SessionController::simple},
      {"switch-in", &SessionController::simple},
      {"reopen", &SessionController::simple},
      {"quit", &SessionController::simple},
      {"natural-scrolling", &SessionController::naturalScrolling},
      {"debug-log", &SessionController::debugLog},
      {"layout", &SessionController::layout},
      {"disable-tap", &SessionController::disableTap},
      {"connect", &SessionController::connect},
      {"disconnect", &SessionController::disconnect},
      {"hid", &SessionController::hidState},
      {"fault", &SessionController::fault},
  };
  if (a.empty()) return malformed("no command; " + usage());
  auto it = table.find(a[0]);
  if (it == table.end()) return malformed("unknown command '" + a[0] + "'; " + usage());
  CommandResult result = (this->*(it->second))(a);
  if (result.status == 0 && !isInspection(a)) session_.saveMachine();
  return result;
}

CommandResult SessionController::state(const Args& a) {
  bool asJson = hasFlag(a, "--json");
  auto& s = session_;
  json j;
  j["frontmost"] = s.workspace.frontmost() ? json(*s.workspace.frontmost()) : json(nullptr);
  j["permissions"] = {{"accessibility", s.permissions.accessibility()},
                      {"inputMonitoring", s.permissions.inputMonitoring()}};
  std::map<std::uint64_t, json> devices;
  for (auto& svc : s.hid.services()) {
    auto& d = devices[svc.deviceId];
    d["id"] = svc.deviceId;
    d["kind"] = kindName(svc.kind);
    d["product"] = svc.product;
    d["services"].push_back(svc.serviceId);
  }
  j["devices"] = json::array();
  for (auto& [id, d] : devices) j["devices"].push_back(d);
  auto item = s.statusBar.item();
  j["statusItem"] = item ? json(item->isVisible() ? "visible" : "hidden") : json("none");
  j["menuOpenings"] = item ? item->menuOpenings() : 0;
  j["openedURLs"] = s.workspace.openedURLs();
  s.defaults.synchronize();
  platform::Dict stored;
  for (auto& [key, value] : s.defaults.snapshot()) stored[key] = value;
  j["defaults"] = toJson(platform::Value(stored));
  if (asJson) return done(dump(j));

  std::ostringstream out;
  out << "frontmost: " << textOr(s.workspace.frontmost(), "(no bundle identifier)") << "\n";
  out << "permissions: accessibility=" << (s.permissions.accessibility() ? "granted" : "denied")
      << " input-monitoring=" << (s.permissions.inputMonitoring() ? "granted" : "denied") << "\n";
  out << "devices:\n";
  for (auto& [id, d] : devices)
    out << "  " << id << " " << d["kind"].get<std::string>() << " \""
        << d["product"].get<std::string>() << "\" (" << d["services"].size() << " service"
        << (d["services"].size() == 1 ? "" : "s") << ")\n";
  out << "status item: " << j["statusItem"].get<std::string>();
  if (item) {
    int n = item->menuOpenings();
    out << " (menu opened " << (n == 1 ? std::string("once") : std::to_string(n) + " times") << ")";
  }
  out << "\n";
  for (auto& url : s.workspace.openedURLs()) out << "opened: " << url << "\n";
  out << "defaults:" << (stored.empty() ? " (none)" : "") << "\n";
  for (auto& [key, value] : stored)
    out << "  " << key << " = " << value.describe() << " (" << typeName(value) << ")\n";
  return done(out.str());
}

CommandResult SessionController::app(const Args& a) {
  if (a.size() != 2) return malformed("usage: app BUNDLE_ID|none");
  std::optional<std::string> id;
  if (a[1] != "none") id = a[1];
  session_.bringToFront(id);
  return done();
}

CommandResult SessionController::permission(const Args& a) {
  if (a.size() != 2) return malformed("usage: grant|revoke accessibility|input-monitoring");
  Permission p;
  if (a[1] == "accessibility")
    p = Permission::accessibility;
  else if (a[1] == "input-monitoring")
    p = Permission::inputMonitoring;
  else
    return malformed("unknown permission '" + a[1] + "'");
  session_.setPermission(p, a[0] == "grant");
  return done();
}

CommandResult SessionController::defaults(const Args& a) {
  auto& s = session_;
  if (a.size() >= 2 && a[1] == "read") {
    Args rest = withoutFlag(a, "--json");
    s.defaults.synchronize();
    if (rest.size() == 2) {
      platform::Dict all = s.defaults.snapshot();
      if (hasFlag(a, "--json")) return done(dump(toJson(platform::Value(all))));
      std::ostringstream out;
      for (auto& [key, value] : all)
        out << key << " = " << value.describe() << " (" << typeName(value) << ")\n";
      return done(out.str());
    }
    if (rest.size() != 3) return malformed("usage: defaults read [KEY] [--json]");
    auto value = s.defaults.objectForKey(rest[2]);
    if (!value) return fail(1, "the key '" + rest[2] + "' does not exist");
    if (hasFlag(a, "--json")) return done(dump(toJson(*value)));
    return done(value->describe() + "\n");
  }
  if (a.size() == 5 && a[1] == "write") {
    auto value = parseTypedValue(a[3], a[4]);
    if (!value) return malformed("unknown type or value: " + a[3] + " " + a[4]);
    s.writeDefaultFromOutside(a[2], value);
    return done();
  }
  if (a.size() == 3 && a[1] == "delete") {
    s.writeDefaultFromOutside(a[2], std::nullopt);
    return done();
  }
  return malformed(
      "usage: defaults read [KEY]|write KEY -bool|-float|-int|-string VALUE|delete KEY");
}

CommandResult SessionController::pref(const Args& a) {
  if (a.size() == 5 && a[1] == "write") {
    if (a[3] != "-bool" && a[3] != "-float") return malformed("unknown type '" + a[3] + "'");
    auto value = parseTypedValue(a[3], a[4]);
    if (!value) return malformed("not a value: " + a[4]);
    session_.preferences.set(a[2], *value);
    return done();
  }
  if (a.size() == 3 && a[1] == "delete") {
    session_.preferences.remove(a[2]);
    return done();
  }
  return malformed("usage: pref write KEY -bool|-float VALUE | pref delete KEY");
}

CommandResult SessionController::scroll(const Args& a) {
  bool trackpad = hasFlag(a, "--trackpad");
  Args rest = withoutFlag(a, "--trackpad");
  int spin = 1;
  auto spinAt = std::find(rest.begin(), rest.end(), "--spin");
  if (spinAt != rest.end()) {
    auto n = spinAt + 1 != rest.end() ? parseInt(*(spinAt + 1)) : std::nullopt;
    if (!n || *n < 1 || *n > 100) return malformed("--spin takes a whole number from 1 to 100");
    spin = int(*n);
    rest.erase(spinAt, spinAt + 2);
  }
  if (rest.size() < 2 || rest.size() > 3)
    return malformed("usage: scroll [--trackpad] [--spin N] DY [DX]");
  auto dy = parseReal(rest[1]);
  auto dx = rest.size() == 3 ? parseReal(rest[2]) : std::optional<double>(0);
  if (!dy || !dx || std::abs(*dy) > 1000 || std::abs(*dx) > 1000)
    return malformed("DY and DX are numbers from -1000 to 1000");
  if (trackpad)
    session_.windowServer.scrollTrackpad(*dy, *dx);
  else
    session_.windowServer.scrollWheel(int(std::lround(*dy)), int(std::lround(*dx)), spin);
  return done();
}

CommandResult SessionController::events(const Args& a) {
  Args rest = withoutFlag(a, "--json");
  if (rest.size() > 2) return malformed("usage: events [BUNDLE_ID] [--json]");
  std::string app = rest.size() == 2 ? rest[1] : session_.workspace.frontmostBundle();
  auto received = session_.windowServer.receivedEvents(app);
  json list = json::array();
  for (auto& e : received) list.push_back(eventJson(e));
  if (hasFlag(a, "--json")) return done(dump(list));
  std::ostringstream out;
  out << (app.empty() ? "(no bundle identifier)" : app) << " received " << received.size()
      << " event" << (received.size() == 1 ? "" : "s") << "\n";
  for (auto& e : list) {
    out << "  type " << e["type"].get<std::uint32_t>();
    for (auto& [field, value] : e["fields"].items())
      if (value != 0) out << " " << field << "=" << value.dump();  // numbers only
    if (e["flags"].get<std::uint64_t>())
      out << " flags=0x" << std::hex << e["flags"].get<std::uint64_t>() << std::dec;
    out << "\n";
  }
  return done(out.str());
}

CommandResult SessionController::taps(const Args& a) {
  json list = json::array();
  for (auto& t : session_.windowServer.taps())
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
    std::snprintf(mask, sizeof mask, "0x%llX", (unsigned long long)t["mask"].get<std::uint64_t>());
    out << "tap " << t["id"] << " mask=" << mask
        << (t["listenOnly"].get<bool>() ? " listen-only" : " active")
        << (t["enabled"].get<bool>() ? " enabled" : " disabled")
        << (t["portValid"].get<bool>() ? " port-valid" : " port-invalid") << " thread=\""
        << t["thread"].get<std::string>() << "\"\n";
  }
  return done(out.str());
}

CommandResult SessionController::simple(const Args& a) {
  if (a.size() != 1) return malformed("usage: " + a[0]);
  auto& s = session_;
  const auto& c = a[0];
  if (c == "wake") s.wake();
  if (c == "sleep") s.sleep();
  if (c == "switch-out") s.switchOut();
  if (c == "switch-in") s.switchIn();
  if (c == "reopen") s.reopen();
  if (c == "quit") {
    CommandResult r = done();
    r.afterReply = [&s] { s.mainLoop.async([&s] { s.application.terminate(); }); };
    return r;
  }
  return done();
}

CommandResult SessionController::naturalScrolling(const Args& a) {
  if (a.size() != 2 || (a[1] != "on" && a[1] != "off"))
    return malformed("usage: natural-scrolling on|off");
  session_.setNaturalScrolling(a[1] == "on");
  return done();
}

CommandResult SessionController::debugLog(const Args& a) {
  if (a.size() != 2 || (a[1] != "on" && a[1] != "off")) return malformed("usage: debug-log on|off");
  session_.log.setDebugEnabled(a[1] == "on");
  return done();
}

CommandResult SessionController::layout(const Args& a) {
  if (a.size() != 2) return malformed("usage: layout NAME");
  if (!session_.selectLayout(a[1])) return fail(1, "no keyboard layout named '" + a[1] + "'");
  return done();
}

CommandResult SessionController::disableTap(const Args& a) {
  if (a.size() != 3 || (a[2] != "timeout" && a[2] != "user-input"))
    return malformed("usage: disable-tap ID timeout|user-input");
  auto id = parseInt(a[1]);
  if (!id || *id < 1 || *id > std::numeric_limits<int>::max())
    return malformed("not a tap id: " + a[1]);
  auto reason = a[2] == "timeout" ? TapDisableReason::timeout : TapDisableReason::userInput;
  if (!session_.windowServer.disableTap(int(*id), reason)) return fail(1, "no tap " + a[1]);
  return done();
}

CommandResult SessionController::connect(const Args& a) {
  if (a.size() < 2) return malformed("usage: connect mouse|trackpad|keyboard [options]");
  auto kind = SessionHid::kindFromName(a[1]);
  if (!kind) return malformed("unknown device kind '" + a[1] + "'");
  SessionHid::DeviceOptions options;
  for (size_t i = 2; i < a.size(); i += 2) {
    if (i + 1 >= a.size()) return malformed(a[i] + " needs a value");
    const auto& v = a[i + 1];
    if (a[i] == "--product") {
      options.product = v;
    } else if (a[i] == "--services") {
      auto n = parseInt(v);
      if (!n || *n < 1 || *n > 16) return malformed("--services takes 1 to 16");
      options.services = int(*n);
    } else if (a[i] == "--click-time") {
      auto n = parseInt(v);
      if (!n || *n < 0) return malformed("--click-time takes nanoseconds");
      options.clickTime = *n;
    } else {
      return malformed("unknown option '" + a[i] + "'");
    }
  }
  return done(std::to_string(session_.hid.connect(*kind, options)) + "\n");
}

CommandResult SessionController::disconnect(const Args& a) {
  if (a.size() != 2) return malformed("usage: disconnect ID");
  auto id = parseInt(a[1]);
  if (!id) return malformed("not a device id: " + a[1]);
  if (!session_.hid.disconnect(std::uint64_t(*id))) return fail(1, "no device " + a[1]);
  return done();
}

CommandResult SessionController::hidState(const Args& a) {
  auto& prefs = session_.preferences;
  json list = json::array();
  std::ostringstream out;
  for (auto& svc : session_.hid.services()) {
    json usages = json::array();
    for (auto& [page, usage] : svc.usages) usages.push_back({page, usage});
    json entry{
        {"service", svc.serviceId},   {"device", svc.deviceId},
        {"kind", kindName(svc.kind)}, {"product", svc.product},
        {"usages", usages},           {"properties", toJson(platform::Value(svc.properties))}};
    out << "service " << svc.serviceId << " (device " << svc.deviceId << ", " << kindName(svc.kind)
        << ") \"" << svc.product << "\"\n";
    for (auto& [key, value] : svc.properties) {
      std::string text = key == "UserPointerAccelCurvesKey" ? describeValue(value, prefs)
                                                            : "= " + value.describe();
      out << "  " << key << " " << text << "\n";
      if (key == "UserPointerAccelCurvesKey") entry["curves"] = text;
    }
    list.push_back(entry);
  }
  json system = toJson(platform::Value(session_.hid.eventSystemProperties()));
  out << "event system\n";
  for (auto& [key, value] : session_.hid.eventSystemProperties())
    out << "  " << key << " = " << value.describe() << "\n";
  if (hasFlag(a, "--json")) return done(dump({{"services", list}, {"eventSystem", system}}));
  return done(out.str());
}

CommandResult SessionController::fault(const Args& a) {
  auto& hid = session_.hid;
  if (a.size() == 3 && a[1] == "monitor-client" && (a[2] == "refuse" || a[2] == "allow")) {
    hid.setMonitorClientRefused(a[2] == "refuse");
    return done();
  }
  if (a.size() == 3 && a[1] == "clear") {
    auto id = parseInt(a[2]);
    if (!id) return malformed("not a device id: " + a[2]);
    if (!hid.clearFaults(std::uint64_t(*id))) return fail(1, "no device " + a[2]);
    return done();
  }
  if (a.size() == 4 && (a[1] == "refuse" || a[1] == "not-kept")) {
    auto id = parseInt(a[2]);
    if (!id) return malformed("not a device id: " + a[2]);
    auto kind = a[1] == "refuse" ? SessionHid::Fault::refuse : SessionHid::Fault::notKept;
    if (!hid.fault(std::uint64_t(*id), a[3], kind)) return fail(1, "no device " + a[2]);
    return done();
  }
  return malformed(
      "usage: fault refuse|not-kept ID KEY | fault clear ID | fault monitor-client refuse|allow");
}

}  // namespace tollwick::tools
