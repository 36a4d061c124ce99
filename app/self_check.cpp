/*
 * Runs a one-shot check of what the agent depends on and gathers one status line per finding into
 * a SelfCheckReport, which turns failed on any FAIL line. run asks each HID client type in turn
 * through askClient, which writes a probe curve set to every pointing device, reads it back and
 * puts the original back. Each client's line is then worded against the first type that installs.
 * The event tap, Input Monitoring, bracket keys, login item and global preference checks follow.
 * The checks share only the report and the platform handle.
 */
#include "app/self_check.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "input/bracket_keys.h"
#include "pointer/accel_curve.h"
#include "pointer/tuning.h"

namespace tollwick {

namespace {

// The device property askClient writes, reads back and restores.
constexpr const char* kCurvesKey = "UserPointerAccelCurvesKey";

// The global preferences the agent reads.
constexpr const char* kGlobalKeys[] = {"com.apple.mouse.scaling", "com.apple.mouse.linear",
                                       "com.apple.mouse.doubleClickThreshold",
                                       "com.apple.swipescrolldirection"};

void add(SelfCheckReport& report, const char* status, const std::string& line) {
  // Each line is the status, a space, then the text, for example "ok event tap: made".
  report.lines.push_back(std::string(status) + " " + line);
}

std::string describe(const std::optional<platform::Value>& value) {
  // Types are tried in order: bool, integer, real, then text, which is quoted.
  if (!value) return "(none)";
  if (const bool* b = value->asBool()) return *b ? "true" : "false";
  if (const std::int64_t* i = value->asInteger()) return std::to_string(*i);
  if (const double* d = value->asReal()) return std::to_string(*d);
  if (const std::string* s = value->asString()) return "\"" + *s + "\"";
  return "(another type)";
}

// Pointing devices as the agent installs curves into them: mice, not
// touchpads.
platform::HidServiceList pointingDevices(platform::HidEventSystemClient& client, bool& listed) {
  platform::HidServiceList devices;
  auto services = client.copyServices();
  // Tells askClient an unreadable service list apart from an empty one.
  listed = services.has_value();
  // Null entries are skipped, and touchpads are dropped even when they also conform to the mouse
  // usage.
  for (auto& service : services.value_or(platform::HidServiceList{}))
    if (service &&
        service->conformsTo(platform::kHidPageGenericDesktop, platform::kHidUsageGdMouse) &&
        !service->conformsTo(platform::kHidPageDigitizer, platform::kHidUsageDigTouchPad))
      devices.push_back(std::move(service));
  return devices;
}

}  // namespace

bool installedInApplicationsFolder(const std::string& bundlePath) {
  std::filesystem::path path(bundlePath);
  // Example: "/Applications/Tollwick.app/" has no filename, so its parent is used; it is absolute,
  // ends in .app and sits in a folder named Applications, so it passes. A relative path fails,
  // while an Applications folder inside a home folder passes.
  if (!path.has_filename()) path = path.parent_path();  // a trailing slash
  return path.is_absolute() && path.extension() == ".app" &&
         path.parent_path().filename() == "Applications";
}

SelfCheckReport SelfCheck::run() {
  SelfCheckReport report;
  const bool typed = os_.hid.typedClientsAvailable();
  add(report, "ok",
      std::string("private client call: ") +
          (typed ? "found (the monitor and passive clients can be asked for)"
                 : "missing (Tollwick can ask only for the simple client)"));

  // The agent tries monitor, then simple: each line says what its answer
  // means for the curves, so every client is asked before a line is written.
  const std::pair<const char*, platform::HidClientType> types[] = {
      {"monitor", platform::HidClientType::monitor}, {"passive", platform::HidClientType::passive}};
  std::vector<ClientAnswer> answers;
  for (const auto& [name, type] : types) {
    // With no typed call, client is null and askClient answers "refused"; the text is replaced,
    // but made stays false, so the note about the other clients is still added.
    auto client = typed ? os_.hid.createClient(type) : nullptr;
    answers.push_back(askClient(name, client.get()));
    if (!typed)
      answers.back().text = std::string(name) + " client: not asked, there is no private call";
  }
  auto simple = os_.hid.createSimpleClient();
  answers.push_back(askClient("simple", simple.get()));

  const ClientAnswer* installs = nullptr;
  bool untried = false;
  for (const auto& answer : answers) {
    // The first client in asking order that reads back on every device is named; untried turns
    // true if any client found no pointing device.
    if (answer.installs && !installs) installs = &answer;
    untried = untried || answer.untried;
  }
  // Example: monitor refused, passive keeps none and simple reads back everywhere. Monitor's line
  // gains "(the simple one installs the curves)", and passive's gains the not-kept note with the
  // same ending.
  const std::string elsewhere = installs  ? "the " + installs->name + " one installs the curves"
                                : untried ? std::string("no pointing device to try the others on")
                                          : std::string("no other client type installs the curves");
  for (const auto& answer : answers) {
    std::string text = answer.text;
    if (!answer.made) text += " (" + elsewhere + ")";
    if (answer.keptNone) text += " (its writes are accepted and not kept; " + elsewhere + ")";
    text += answer.restoredNote;
    add(report, answer.status, text);
    if (std::string_view(answer.status) == "FAIL") report.passed = false;
  }
  // Curves fail only when no client installs and none reported a missing device; a missing device
  // on any client spares the report.
  if (!installs && !untried) {
    add(report, "FAIL", "curves: no client type installs curves that read back");
    report.passed = false;
  }

  // Each check adds its own line; brackets and loginItem can also mark the report failed.
  eventTap(report);
  inputMonitoring(report);
  brackets(report);
  loginItem(report);
  globalPreferences(report);
  add(report, report.passed ? "ok" : "FAIL",
      std::string("self-check: ") + (report.passed ? "passed" : "failed"));
  return report;
}

SelfCheck::ClientAnswer SelfCheck::askClient(const std::string& name,
                                             platform::HidEventSystemClient* client) {
  ClientAnswer answer;
  answer.name = name;
  const std::string question = name + " client: ";
  // A null client is reported as refused with made false; its status is left as ClientAnswer sets
  // it.
  if (!client) {
    answer.text = question + "refused";
    return answer;
  }
  answer.made = true;
  bool listed = false;
  auto devices = pointingDevices(*client, listed);
  if (!listed) {
    answer.status = "FAIL";
    answer.text = question + "made; its service list cannot be copied";
    return answer;
  }
  if (devices.empty()) {
    answer.status = "skipped";
    answer.text = question + "made; no pointing device to write a curve to";
    answer.untried = true;
    return answer;
  }
  // Two different curve sets: whichever the device does not hold already.
  const platform::Value constant = curvesValue(makeCurves(false, Tuning{}));
  const platform::Value accelerated = curvesValue(makeCurves(true, Tuning{}));
  std::size_t readBack = 0;
  std::size_t restored = 0;
  for (auto& device : devices) {
    const auto original = device->copyProperty(kCurvesKey);
    // The probe is whichever default-tuning set differs from the device's current value, so a
    // read-back match cannot be the untouched original.
    const platform::Value& probe = original && *original == constant ? accelerated : constant;
    device->setProperty(kCurvesKey, probe);
    const auto written = device->copyProperty(kCurvesKey);
    if (written && *written == probe) ++readBack;
    // A device that held no curves gets the empty set, which means "none".
    const platform::Value back = original ? *original : platform::Value(platform::Array{});
    device->setProperty(kCurvesKey, back);
    const auto now = device->copyProperty(kCurvesKey);
    // Restoring counts when the read-back equals what was written back, or when the device still
    // reports nothing and held nothing before.
    if ((now && *now == back) || (!now && !original)) ++restored;
  }
  const bool putBack = restored == devices.size();
  // Example: 3 devices with 2 read-backs gives installs false, keptNone false and "(not kept on
  // 1)"; the status depends only on restoring, not on read-back.
  answer.installs = readBack == devices.size();
  answer.keptNone = readBack == 0;
  answer.status = putBack ? "ok" : "FAIL";
  answer.text = question + "made; a curve reads back on " + std::to_string(readBack) + " of " +
                std::to_string(devices.size()) + " pointing devices";
  if (answer.installs) answer.text += " (this type installs the curves)";
  if (!answer.installs && !answer.keptNone)
    answer.text += " (not kept on " + std::to_string(devices.size() - readBack) + ")";
  answer.restoredNote = "; device curves " +
                        (putBack ? std::string("restored")
                                 : "NOT restored on " + std::to_string(devices.size() - restored));
  return answer;
}

void SelfCheck::eventTap(SelfCheckReport& report) {
  // A pass-through tap on scroll wheel events is made only to learn whether it can be, and is
  // invalidated at once; a refusal is skipped, not failed.
  auto port = os_.events.tapCreate(
      platform::TapLocation::session, platform::TapPlacement::headInsert,
      platform::TapOptions::defaultTap, platform::maskOf({platform::event_type::scrollWheel}),
      [](platform::TapProxy, platform::EventType, platform::Event* event, void*) { return event; },
      nullptr);
  if (!port) {
    add(report, "skipped", "event tap: not made (Accessibility not granted to this process)");
    return;
  }
  os_.events.portInvalidate(*port);
  add(report, "ok", "event tap: made");
}

void SelfCheck::inputMonitoring(SelfCheckReport& report) {
  // Denied and not asked yet are reported as skipped, so Input Monitoring never fails the
  // self-check.
  switch (os_.hid.checkAccess(platform::HidRequestType::listenEvent)) {
    case platform::HidAccessType::granted:
      add(report, "ok", "Input Monitoring: granted");
      return;
    case platform::HidAccessType::denied:
      add(report, "skipped", "Input Monitoring: denied");
      return;
    case platform::HidAccessType::unknown:
      add(report, "skipped", "Input Monitoring: not asked yet");
      return;
  }
}

void SelfCheck::brackets(SelfCheckReport& report) {
  auto source = os_.textInput.copyCurrentKeyboardLayoutInputSource();
  auto ascii = os_.textInput.copyCurrentASCIICapableKeyboardLayoutInputSource();
  // Failing requires that neither the current layout nor an ASCII-capable one can be read.
  if (!source && !ascii) {
    add(report, "FAIL", "bracket keys: no keyboard layout can be read");
    report.passed = false;
    return;
  }
  std::optional<Brackets> keys;
  if (source) keys = bracketKeys(os_.textInput, *source);
  // The ASCII-capable layout is tried when the current one yields no bracket keys; a layout
  // without them still reports ok.
  if (!keys && ascii) keys = bracketKeys(os_.textInput, *ascii);
  add(report, "ok",
      keys ? "bracket keys: [ on key " + std::to_string(keys->back) + ", ] on key " +
                 std::to_string(keys->forward)
           : std::string("bracket keys: none in this layout"));
}

void SelfCheck::loginItem(SelfCheckReport& report) {
  // Every status except notFound reports ok.
  switch (os_.loginItems.status()) {
    case platform::LoginItemStatus::notRegistered:
      add(report, "ok", "login item: not registered");
      return;
    case platform::LoginItemStatus::enabled:
      add(report, "ok", "login item: enabled");
      return;
    case platform::LoginItemStatus::requiresApproval:
      add(report, "ok", "login item: waiting for approval in System Settings");
      return;
    case platform::LoginItemStatus::notFound: {
      // Apple's notFound: the framework cannot find the service. For the
      // main application that is expected of a bundle run from where it was
      // built (a CI runner's build folder, ad-hoc signed); installed, it
      // is a fault.
      const std::string path = os_.bundle.bundlePath();
      // Outside an Applications folder, notFound is skipped rather than failed.
      if (!installedInApplicationsFolder(path)) {
        add(report, "skipped",
            "login item: the system does not find this application at " + path +
                ", which is not in an Applications folder (install it there and check again)");
        return;
      }
      add(report, "FAIL", "login item: the system does not find this application at " + path);
      report.passed = false;
      return;
    }
  }
}

void SelfCheck::globalPreferences(SelfCheckReport& report) {
  // Synchronize so that values written by other processes are read; each missing key shows as
  // "(none)".
  os_.preferences.synchronize();
  std::string line = "global preferences:";
  for (const char* key : kGlobalKeys)
    line += std::string(" ") + key + "=" + describe(os_.preferences.copyAppValue(key));
  add(report, "ok", line);
}

}  // namespace tollwick
