// Devices the user plugs in and pulls out, and the faults a device or the
// HID event system can show.
#include "sim/session.h"
#include "tools/command.h"

namespace tollwick::tools {

using namespace tollwick::sim;

namespace {

CommandResult connect(Session& s, const Args& a) {
  if (a.size() < 2) return malformed("usage: connect mouse|trackpad|keyboard [options]");
  auto kind = HidDeviceStore::kindFromName(a[1]);
  if (!kind) return malformed("unknown device kind '" + a[1] + "'");
  HidDeviceStore::DeviceOptions options;
  // Options come in pairs, so i moves by two; a lone flag steps back one first. In "connect mouse
  // --not-kept --cpi 800", i goes 2, 1, 3, and a[4] is the value for --cpi.
  for (size_t i = 2; i < a.size(); i += 2) {
    if (a[i] == "--not-kept") {
      options.notKept = true;
      --i;  // a flag: no value follows
      continue;
    }
    // An option given last with no value is malformed rather than read past the end.
    if (i + 1 >= a.size()) return malformed(a[i] + " needs a value");
    const auto& v = a[i + 1];
    if (a[i] == "--product") {
      options.product = v;
    } else if (a[i] == "--services") {
      auto n = parseInt(v);
      if (!n || *n < 1 || *n > 16) return malformed("--services takes 1 to 16");
      options.services = int(*n);
    } else if (a[i] == "--cpi" || a[i] == "--hz") {
      auto n = parseInt(v);
      bool cpi = a[i] == "--cpi";
      // The two options share one parse: --cpi is bounded 100 to 32000 and --hz 10 to 8000, and
      // the ternary on the left picks the field that gets the value.
      if (!n || *n < (cpi ? 100 : 10) || *n > (cpi ? 32000 : 8000))
        return malformed(cpi ? "--cpi takes 100 to 32000" : "--hz takes 10 to 8000");
      (cpi ? options.cpi : options.reportRate) = int(*n);
    } else if (a[i] == "--click-time") {
      auto n = parseInt(v);
      // Only a lower bound applies here; any non-negative count of nanoseconds is kept as it is.
      if (!n || *n < 0) return malformed("--click-time takes nanoseconds");
      options.clickTime = *n;
    } else {
      return malformed("unknown option '" + a[i] + "'");
    }
  }
  // An id of 0 is the store's way to say that no device was added, which the message explains as a
  // full machine file.
  const std::uint64_t id = s.hid.connect(*kind, options);
  if (id == 0)
    return fail(1, "the machine file cannot hold another " + a[1] +
                       "; disconnect one first (the saved machine is unchanged)");
  return done(std::to_string(id) + "\n");
}

CommandResult disconnect(Session& s, const Args& a) {
  if (a.size() != 2) return malformed("usage: disconnect ID");
  auto id = parseInt(a[1]);
  if (!id) return malformed("not a device id: " + a[1]);
  if (!s.hid.disconnect(std::uint64_t(*id))) return fail(1, "no device " + a[1]);
  return done();
}

CommandResult fault(Session& s, const Args& a) {
  auto& hid = s.hid;
  // The branches are tried in order, and each needs exactly three or four words; anything
  // unmatched falls to the usage text at the end.
  if (a.size() == 3 && a[1] == "monitor-client" && (a[2] == "refuse" || a[2] == "allow")) {
    hid.setMonitorClientRefused(a[2] == "refuse");
    return done();
  }
  if (a.size() == 3 && a[1] == "event-tap" && (a[2] == "refuse" || a[2] == "allow")) {
    s.permissions.setTapRefused(a[2] == "refuse");
    return done();
  }
  if (a.size() == 3 && a[1] == "typed-clients" && (a[2] == "missing" || a[2] == "present")) {
    hid.setTypedClientsMissing(a[2] == "missing");
    return done();
  }
  // The fault name is looked up once to test it and again to get the value, which the test has
  // already shown to exist.
  if (a.size() == 3 && HidDeviceStore::systemFaultFromName(a[1]) &&
      (a[2] == "fail" || a[2] == "work")) {
    hid.setSystemFault(*HidDeviceStore::systemFaultFromName(a[1]), a[2] == "fail");
    return done();
  }
  if (a.size() == 3 && a[1] == "vanish") {
    auto id = parseInt(a[2]);
    if (!id) return malformed("not a device id: " + a[2]);
    if (!hid.vanishBeforeWrite(std::uint64_t(*id))) return fail(1, "no device " + a[2]);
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
    // "refuse" and "not-kept" share the parse of the id and key and differ only in the kind of
    // fault recorded for that key.
    auto kind = a[1] == "refuse" ? HidDeviceStore::Fault::refuse : HidDeviceStore::Fault::notKept;
    if (!hid.fault(std::uint64_t(*id), a[3], kind))
      return fail(1, "no device " + a[2] + ", or the machine file cannot hold another fault");
    return done();
  }
  // The adjacent string literals join into one line.
  return malformed(
      "usage: fault refuse|not-kept ID KEY | fault clear ID | fault monitor-client refuse|allow | "
      "fault typed-clients missing|present | fault event-tap refuse|allow | fault vanish ID | "
      "fault "
      "service-list|notification-port|matching fail|work");
}

}  // namespace

void addDeviceCommands(CommandTable& table) {
  table["connect"] = {.run = connect,
                      .usage =
                          "connect mouse|trackpad|keyboard [--product NAME] [--services N] "
                          "[--click-time NS] [--cpi N] [--hz N] [--not-kept]",
                      .summary = "plug in a device; prints its ID",
                      .changesMachine = always};
  table["disconnect"] = {.run = disconnect,
                         .usage = "disconnect ID",
                         .summary = "unplug a device",
                         .changesMachine = always};
  // Every form of "fault" counts as a machine change, so each one also works on the saved machine
  // when no agent runs.
  table["fault"] = {
      .run = fault,
      .usage =
          "fault refuse|not-kept ID KEY, fault clear ID, fault monitor-client "
          "refuse|allow, fault typed-clients missing|present, fault event-tap refuse|allow, "
          "fault vanish ID, fault "
          "service-list|notification-port|matching fail|work",
      .summary = "make a device or the HID event system fail",
      .changesMachine = always};
}

}  // namespace tollwick::tools
