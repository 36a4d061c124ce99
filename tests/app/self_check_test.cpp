// Tollwick --self-check on the simulated session: what each line says, when
// the check fails, and that the devices' curves are as they were afterwards.
#include "app/self_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pointer/accel_curve.h"
#include "pointer/tuning.h"
#include "tests/helpers/agent_fixture.h"

namespace tollwick {
namespace {

// Each test starts from the session AgentFixture builds. A test may replace `session` (the
// Applications-folder test does), and check() always reads whichever session is current.
class SelfCheckTest : public testing::AgentFixture {
 protected:
  // Runs a new SelfCheck on the session's platform, so the check sees every permission, fault or
  // refusal set on the session before the call.
  SelfCheckReport check() { return SelfCheck(session->platform()).run(); }
  // Matches a whole line exactly, so a line that differs by one character fails. Lines with a
  // varying tail are matched with lineAbout instead.
  static bool has(const SelfCheckReport& report, const std::string& line) {
    return std::find(report.lines.begin(), report.lines.end(), line) != report.lines.end();
  }
  // Returns the first line that contains `question` anywhere, or an empty string when no line
  // does. Tests compare the result with "" to assert that a line is present.
  static std::string lineAbout(const SelfCheckReport& report, const std::string& question) {
    for (const auto& line : report.lines)
      if (line.find(question) != std::string::npos) return line;
    return {};
  }
  // Finds the simulated mouse among the HID services by its product name. Returns 0 when there is
  // no such service.
  std::uint64_t mouseId() {
    for (auto& service : session->hid.services())
      if (service.product == "USB Optical Mouse") return service.deviceId;
    return 0;
  }
  // Reads the curve property straight from the simulated device store, not through a client.
  // nullopt means the property was never set, which is not the same as an empty array.
  std::optional<platform::Value> mouseCurves() {
    for (auto& service : session->hid.services())
      if (service.product == "USB Optical Mouse")
        if (auto* v = platform::find(service.properties, "UserPointerAccelCurvesKey")) return *v;
    return std::nullopt;
  }
};

// With both permissions granted, every stage reports ok. The curves the mouse held before the
// check compare equal afterwards, so the check's trial writes leave no trace.
TEST_F(SelfCheckTest, WithEverythingGrantedEveryQuestionPassesAndTheCurvesAreAsBefore) {
  session->setPermission(sim::Permission::accessibility, true);
  session->setPermission(sim::Permission::inputMonitoring, true);
  // The mouse holds curves of its own, which the check must put back.
  auto client = session->hid.createSimpleClient();
  // Only services that conform to the generic-desktop mouse usage get curves built from default
  // Tuning. This gives the check a non-empty value to put back.
  auto services = client->copyServices();
  ASSERT_TRUE(services);
  for (auto& service : *services)
    if (service->conformsTo(platform::kHidPageGenericDesktop, platform::kHidUsageGdMouse))
      service->setProperty("UserPointerAccelCurvesKey", curvesValue(makeCurves(true, Tuning{})));
  // This snapshot is what the last assertion compares against, after the check has written its
  // trial curves.
  const auto before = mouseCurves();
  ASSERT_TRUE(before);
  const auto report = check();
  EXPECT_TRUE(report.passed);
  EXPECT_TRUE(has(
      report, "ok private client call: found (the monitor and passive clients can be asked for)"));
  EXPECT_TRUE(has(report,
                  "ok monitor client: made; a curve reads back on 1 of 1 pointing devices (this "
                  "type installs the curves); device curves restored"));
  EXPECT_NE(lineAbout(report, "device curves restored"), "");
  EXPECT_TRUE(has(report, "ok event tap: made"));
  EXPECT_TRUE(has(report, "ok Input Monitoring: granted"));
  // Matched as a substring because more text may follow. The line must say which key codes the two
  // bracket keys sit on.
  EXPECT_NE(lineAbout(report, "ok bracket keys: [ on key 33, ] on key 30"), "");
  EXPECT_TRUE(has(report, "ok login item: not registered"));
  EXPECT_NE(lineAbout(report, "ok global preferences: com.apple.mouse.scaling="), "");
  // The summary is the last line of the report, and its wording follows report.passed.
  EXPECT_EQ(report.lines.back(), "ok self-check: passed");
  EXPECT_EQ(mouseCurves(), before);
}

// A mouse without curves is left with the empty set, which means "none" to
// the HID system and to the agent.
TEST_F(SelfCheckTest, MissingPermissionsAreSkippedNotFailed) {
  // Precondition: the fixture's mouse starts with no curves property at all.
  ASSERT_FALSE(mouseCurves());
  const auto report = check();
  // After the check the property exists and is an empty array, not absent.
  EXPECT_EQ(mouseCurves(), platform::Value(platform::Array{}));
  EXPECT_TRUE(report.passed);
  EXPECT_TRUE(
      has(report, "skipped event tap: not made (Accessibility not granted to this process)"));
  // rfind(prefix, 0) == 0 tests for a prefix: the Input Monitoring line must start with "skipped",
  // whatever reason follows.
  EXPECT_EQ(lineAbout(report, "Input Monitoring").rfind("skipped Input Monitoring: ", 0), 0u);
}

// With the typed client calls missing, the monitor and passive stages report "not asked" and still
// count as ok, because the simple client installs the curves.
TEST_F(SelfCheckTest, WithoutTheTypedCallOnlyTheSimpleClientIsTriedAndThatIsEnough) {
  session->hid.setTypedClientsMissing(true);
  const auto report = check();
  EXPECT_TRUE(
      has(report, "ok private client call: missing (Tollwick can ask only for the simple client)"));
  EXPECT_TRUE(has(report,
                  "ok monitor client: not asked, there is no private call (the simple one "
                  "installs the curves)"));
  EXPECT_TRUE(has(report,
                  "ok passive client: not asked, there is no private call (the simple one "
                  "installs the curves)"));
  EXPECT_NE(lineAbout(report,
                      "ok simple client: made; a curve reads back on 1 of 1 pointing "
                      "devices (this type installs the curves)"),
            "");
  EXPECT_TRUE(report.passed);
}

// Each line says what its answer means for the user: a refused monitor client
// costs nothing while another type installs the curves.
TEST_F(SelfCheckTest, ARefusedMonitorClientNamesTheTypeThatInstallsTheCurves) {
  // With only the monitor client refused, the passive client installs the curves. The refused line
  // therefore reads ok and names the passive type.
  session->hid.setMonitorClientRefused(true);
  const auto report = check();
  EXPECT_TRUE(has(report, "ok monitor client: refused (the passive one installs the curves)"));
  EXPECT_TRUE(report.passed);
}

TEST_F(SelfCheckTest, NoClientThatKeepsACurveFailsTheCheck) {
  // The notKept fault makes the device accept writes to its curve property without keeping them. A
  // curve then reads back on 0 of 1 devices, and the curves line fails the check.
  session->hid.fault(mouseId(), "UserPointerAccelCurvesKey", sim::HidDeviceStore::Fault::notKept);
  const auto report = check();
  EXPECT_FALSE(report.passed);
  EXPECT_TRUE(has(report, "FAIL curves: no client type installs curves that read back"));
  EXPECT_TRUE(has(report,
                  "ok monitor client: made; a curve reads back on 0 of 1 pointing devices (its "
                  "writes are accepted and not kept; no other client type installs the curves); "
                  "device curves restored"));
  EXPECT_EQ(report.lines.back(), "FAIL self-check: failed");
}

// No typed call and a refused simple client leave no client at all. The simple client's own line
// still reads ok, yet report.passed is false.
TEST_F(SelfCheckTest, NoClientAtAllFailsTheCheck) {
  session->hid.setTypedClientsMissing(true);
  session->hid.setSimpleClientRefused(true);
  const auto report = check();
  EXPECT_FALSE(report.passed);
  EXPECT_TRUE(has(report, "ok simple client: refused (no other client type installs the curves)"));
}

// Apple's notFound: the framework cannot find the service. A bundle run
// from its build folder (a CI runner's) is not one the system knows: skipped
// with its reason. Installed in an Applications folder it is a fault.
TEST_F(SelfCheckTest, AnApplicationTheSystemCannotFindFailsOnlyWhereItIsInstalled) {
  // One bundle path, and whether installedInApplicationsFolder should accept it.
  struct Case {
    std::string bundlePath;
    bool installed;
  };
  // Accepted: a .app bundle directly inside /Applications or a home Applications folder, with or
  // without a trailing slash. Rejected: a build folder, a bundle with no .app suffix, a relative
  // path, the folder itself and an empty path.
  const Case cases[] = {
      {"/Applications/Tollwick.app", true},
      {"/Applications/Tollwick.app/", true},
      {"/Users/someone/Applications/Tollwick.app", true},
      {"/Users/runner/work/tollwick/tollwick/build-mac/Tollwick.app", false},
      {"/Applications/Tollwick", false},
      {"Applications/Tollwick.app", false},
      {"/Applications", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bundlePath);
    EXPECT_EQ(installedInApplicationsFolder(c.bundlePath), c.installed);
    sim::SessionOptions options;
    options.home = home.path().string();
    options.bundlePath = c.bundlePath;
    // Each case gets a new session that keeps the fixture's home but takes this case's bundle
    // path, so nothing from the previous case carries over.
    session = std::make_unique<sim::Session>(options);
    // Every case forces notFound, so the bundle's location is the only thing that changes the
    // outcome.
    session->loginItems.setStatus(platform::LoginItemStatus::notFound);
    const auto report = check();
    const std::string line = lineAbout(report, "login item:");
    // Installed: notFound is a FAIL line and fails the whole check. Not installed: a skipped line
    // with the advice, and the check still passes.
    if (c.installed) {
      EXPECT_FALSE(report.passed);
      EXPECT_EQ(line,
                "FAIL login item: the system does not find this application at " + c.bundlePath);
      EXPECT_EQ(report.lines.back(), "FAIL self-check: failed");
    } else {
      EXPECT_TRUE(report.passed);
      EXPECT_EQ(line, "skipped login item: the system does not find this application at " +
                          c.bundlePath +
                          ", which is not in an Applications folder (install it there and "
                          "check again)");
      EXPECT_EQ(report.lines.back(), "ok self-check: passed");
    }
  }
}

}  // namespace
}  // namespace tollwick
