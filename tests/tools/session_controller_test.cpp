/*
 * These tests drive `SessionController` over a scripted session in a temporary home. They cover
 * refused arguments, commands whose effects `state --json` reports, and the machine state that a
 * new `Session` on the same home reads back. Other tests count machine saves against changes to
 * the machine file, both without and with the agent started by `runTollwick`. The rest check how
 * `changesMachine` and `isInspection` sort each command, and how `help` lays out its areas. The
 * second namespace block reuses the same fixture.
 */
#include "tools/session_controller.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "app/tollwick_app.h"
#include "sim/session.h"
#include "tests/helpers/temp_folder.h"

namespace tollwick::tools {
namespace {

// The home is declared first because the session is built from its path, and the controller from
// the session.
class SessionControllerTest : public ::testing::Test {
 protected:
  testutil::TempFolder home;
  sim::Session session{sim::SessionOptions::scripted(home.path().string())};
  SessionController controller{session};
};

TEST_F(SessionControllerTest, MalformedCommandsAreRefusedWithOneLine) {
  // Every entry is malformed and must give status 2 with one line of error.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"fly"},
      {"app"},
      {"grant", "camera"},
      {"defaults", "write", "Enabled", "-date", "now"},
      {"defaults", "write", "Enabled", "-bool", "maybe"},
      {"defaults", "write", "Enabled"},
      {"pref", "write", "com.apple.mouse.scaling", "-string", "fast"},
      {"scroll"},
      {"scroll", "--spin", "0", "1"},
      {"scroll", "down"},
      {"natural-scrolling", "sideways"},
      {"disable-tap", "x", "timeout"},
      {"autoscroll", "--dark"},
      {"autoscroll", "--png"},
      {"connect", "printer"},
      {"connect", "mouse", "--services"},
      {"fault", "refuse", "3"},
      {"fault", "event-tap", "maybe"},
      {"connect", "mouse", "--not-kept", "--product"},
      // llabs of the least 64-bit integer is itself: still out of range.
      {"move", "-9223372036854775808", "0"},
      {"move", "0", "-9223372036854775808", "--reports", "3"},
      {"quit", "now"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    auto result = controller.run(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_FALSE(result.err.empty());
    EXPECT_EQ(result.err.find('\n'), std::string::npos);
  }
}

TEST_F(SessionControllerTest, CommandsChangeTheMachineAndStateShowsIt) {
  EXPECT_EQ(controller.run({"app", "com.apple.Safari"}).status, 0);
  EXPECT_EQ(controller.run({"grant", "input-monitoring"}).status, 0);
  EXPECT_EQ(controller.run({"defaults", "write", "Scroll", "-bool", "NO"}).status, 0);
  // `connect` prints the new device's id on its own line; the check below compares it with the id
  // that state reports.
  auto added = controller.run({"connect", "mouse", "--product", "Travel Mouse"});
  ASSERT_EQ(added.status, 0);

  auto state = nlohmann::json::parse(controller.run({"state", "--json"}).out);
  EXPECT_EQ(state["frontmost"], "com.apple.Safari");
  EXPECT_EQ(state["permissions"]["inputMonitoring"], true);
  EXPECT_EQ(state["permissions"]["accessibility"], false);
  EXPECT_EQ(state["defaults"]["Scroll"], false);
  // The fourth device is the one just connected, after the three the checks expect the session to
  // start with.
  ASSERT_EQ(state["devices"].size(), 4u);
  EXPECT_EQ(state["devices"][3]["product"], "Travel Mouse");
  EXPECT_EQ(std::to_string(state["devices"][3]["id"].get<int>()) + "\n", added.out);

  // A missing device id and an unknown layout are well formed but refused, so they give status 1,
  // not 2.
  EXPECT_EQ(controller.run({"disconnect", "99"}).status, 1);
  EXPECT_EQ(controller.run({"layout", "Klingon"}).status, 1);
}

TEST_F(SessionControllerTest, MachineStateOutlivesTheSession) {
  // `app none` leaves no app frontmost, which a new session reads back as `std::nullopt`.
  controller.run({"app", "none"});
  controller.run({"grant", "accessibility"});
  controller.run({"connect", "trackpad"});
  sim::Session again{sim::SessionOptions::scripted(home.path().string())};
  EXPECT_EQ(again.workspace.frontmost(), std::nullopt);
  EXPECT_TRUE(again.permissions.accessibility());
  // The connected trackpad is what brings a new session to four services.
  EXPECT_EQ(again.hid.services().size(), 4u);
}

// The two machines Tollwick must tell its user about: a mouse that takes
// every property write and keeps none, and event taps refused while
// Accessibility is granted and its preflight says yes. Both are kept with the
// machine.
TEST_F(SessionControllerTest, AMouseThatKeepsNothingAndARefusedTapOutliveTheSession) {
  // This device takes every property write and keeps none; the new session below shows that.
  auto added = controller.run({"connect", "mouse", "--not-kept", "--product", "Stubborn Mouse"});
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(controller.run({"grant", "accessibility"}).status, 0);
  EXPECT_EQ(controller.run({"fault", "event-tap", "refuse"}).status, 0);
  EXPECT_NE(controller.run({"state"}).out.find("(event taps refused all the same)"),
            std::string::npos);

  sim::Session again{sim::SessionOptions::scripted(home.path().string())};
  auto client = again.hid.createSimpleClient();
  auto services = client->copyServices();
  ASSERT_TRUE(services);
  int stubborn = 0;
  // Only services whose Product is "Stubborn Mouse" are checked. Each one reports the curve write
  // as done, yet reading the property back gives nothing.
  for (const auto& service : *services) {
    const auto product = service->copyProperty("Product");
    if (!product || *product != platform::Value("Stubborn Mouse")) continue;
    ++stubborn;
    EXPECT_TRUE(service->setProperty("UserPointerAccelCurvesKey",
                                     platform::Value(platform::Array{platform::Value(1)})));
    EXPECT_FALSE(service->copyProperty("UserPointerAccelCurvesKey"));
  }
  // Exactly one such mouse must come back from the saved machine.
  EXPECT_EQ(stubborn, 1);

  // A scroll-wheel tap whose callback returns each event unchanged; only whether creation succeeds
  // matters here.
  auto tap = [&] {
    return again.windowServer.tapCreate(
        platform::TapLocation::session, platform::TapPlacement::headInsert,
        platform::TapOptions::defaultTap, platform::maskOf({platform::event_type::scrollWheel}),
        [](platform::TapProxy, platform::EventType, platform::Event* event, void*) {
          return event;
        },
        nullptr);
  };
  // The preflight says yes and the tap is still refused, because the refusal fault was kept with
  // the machine.
  EXPECT_TRUE(again.windowServer.preflightPostEventAccess());
  EXPECT_EQ(tap(), nullptr);
  // A controller on the new session clears the fault, and after that a tap can be made; its port
  // is invalidated again.
  SessionController later(again);
  EXPECT_EQ(later.run({"fault", "event-tap", "allow"}).status, 0);
  auto port = tap();
  ASSERT_NE(port, nullptr);
  again.windowServer.portInvalidate(*port);
}

}  // namespace
}  // namespace tollwick::tools

namespace tollwick::tools {
namespace {

// The machine file as it lies on disk: its inode, modification time and bytes.
struct MachineFile {
  ino_t inode = 0;
  std::int64_t mtimeNanos = 0;
  std::string bytes;
  // The defaulted comparison checks inode, time and bytes, so even a rewrite with the same bytes
  // counts as a change.
  bool operator==(const MachineFile&) const = default;
};

// If `stat` fails, inode and time stay 0; reading a missing file gives empty bytes.
MachineFile machineFile(const std::string& path) {
  MachineFile file;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    file.inode = st.st_ino;
    // For example, 2 s and 5 ns becomes 2,000,000,005 nanoseconds.
    file.mtimeNanos = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  }
  std::ifstream in(path, std::ios::binary);
  file.bytes.assign(std::istreambuf_iterator<char>(in), {});
  return file;
}

struct SaveCase {
  std::vector<std::string> args;
  bool saves;
};

// A request saves the machine only when it changed what the machine file keeps.
TEST_F(SessionControllerTest, OnlyARequestThatChangesTheMachineSavesIt) {
  // The cases run in order on one session. The first true entries change what the file keeps,
  // while the false ones either leave it untouched or repeat a state that is already set.
  const std::vector<SaveCase> cases = {
      {{"scroll", "-1"}, false},
      {{"move", "10", "0"}, false},
      {{"button", "3"}, false},
      {{"taps"}, false},
      {{"grant", "accessibility"}, false},   // already granted below
      {{"app", "com.apple.Safari"}, false},  // already frontmost
      {{"layout", "U.S."}, false},           // already selected
      {{"login-item", "fail-next"}, false},
      {{"grant", "input-monitoring"}, true},
      {{"connect", "mouse"}, true},
      {{"layout", "Dvorak"}, true},
      {{"app", "com.apple.TextEdit"}, true},
      {{"timebase", "125/3"}, true},
      {{"login-item", "require-approval"}, true},
      {{"disconnect", "4"}, true},
  };
  // These two steps make the later repeats of accessibility and Safari no-ops.
  ASSERT_EQ(controller.run({"grant", "accessibility"}).status, 0);
  ASSERT_EQ(controller.run({"app", "com.apple.Safari"}).status, 0);
  const std::string path = session.folder().machineState;
  for (const auto& c : cases) {
    std::string shown;
    for (auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    // The file and the save counter are taken before each request so that just its own effect is
    // measured.
    const auto before = machineFile(path);
    const auto saves = session.machineSaves();
    ASSERT_EQ(controller.run(c.args).status, 0);
    EXPECT_EQ(session.machineSaves() - saves, c.saves ? 1u : 0u);
    // A save is checked only by its bytes; a request that does not save must leave the file
    // exactly as it was, down to inode and time.
    if (c.saves) {
      EXPECT_NE(machineFile(path).bytes, before.bytes);
    } else {
      EXPECT_EQ(machineFile(path), before);
    }
  }
  // What was saved is what a new session finds.
  sim::Session again{sim::SessionOptions::scripted(home.path().string())};
  EXPECT_EQ(again.workspace.frontmost(), "com.apple.TextEdit");
  EXPECT_EQ(again.textInput.currentLayout(), "Dvorak");
  EXPECT_TRUE(again.permissions.inputMonitoring());
}

// With the agent running: what it does for a request (a menu opened, curves
// reinstalled) saves nothing; its HID writes go to the journal instead.
TEST_F(SessionControllerTest, WithTheAgentOnlyARequestThatChangesTheMachineSavesIt) {
  // While the agent runs, its responses to requests must not count as saves; only the app and
  // permission changes do.
  const std::vector<SaveCase> cases = {
      {{"menu"}, false},
      {{"scroll", "-1"}, false},
      {{"hand", "fast", "0.2"}, false},
      {{"defaults", "write", "NoAcceleration", "-bool", "YES"}, false},
      {{"menu", "click", "Precision"}, false},
      {{"menu", "close"}, false},
      {{"app", "com.apple.Safari"}, true},
      {{"revoke", "accessibility"}, true},
  };
  ASSERT_EQ(controller.run({"grant", "accessibility"}).status, 0);
  ASSERT_EQ(controller.run({"grant", "input-monitoring"}).status, 0);
  // The agent stays running for as long as `agent` lives, until the test ends.
  auto agent = runTollwick(session.platform());
  session.drain();
  // The menu is opened first so the later menu commands find it open.
  ASSERT_EQ(controller.run({"menu"}).status, 0);
  for (const auto& c : cases) {
    std::string shown;
    for (auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const auto saves = session.machineSaves();
    auto result = controller.run(c.args);
    ASSERT_EQ(result.status, 0) << result.err;
    // The request's input is waited for and the session drained, so the agent has done all it will
    // before the saves are counted.
    if (result.delivered.valid()) result.delivered.wait();
    session.drain();
    EXPECT_EQ(session.machineSaves() - saves, c.saves ? 1u : 0u);
  }
  // A read-only session reads the machine file and its journal without writing either.
  sim::SessionOptions options = sim::SessionOptions::scripted(home.path().string());
  options.readOnly = true;
  sim::Session saved{options};
  EXPECT_EQ(saved.workspace.frontmost(), "com.apple.Safari");
  EXPECT_FALSE(saved.permissions.accessibility());
  // The curves the agent installed are in the journal the file is read with.
  const auto live = session.hid.services(), kept = saved.hid.services();
  ASSERT_EQ(kept.size(), live.size());
  for (std::size_t i = 0; i < live.size(); ++i)
    EXPECT_EQ(kept[i].properties, live[i].properties) << live[i].product;
}

// A change the agent makes on its own, after the request that led to it was
// answered, reaches the machine file without another request.
TEST_F(SessionControllerTest, AChangeTheAgentMakesAfterTheReplyIsKept) {
  auto agent = runTollwick(session.platform());
  session.drain();
  // The launch asked for Accessibility once; asking again opens System Settings.
  ASSERT_EQ(session.permissions.accessibilityRequests.load(), 1);
  ASSERT_EQ(controller.run({"menu"}).status, 0);
  auto result = controller.run({"menu", "choose", "Allow Accessibility Access\u2026"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The change comes from `afterReply`, which the test calls itself after the reply, as the code
  // after a reply would.
  ASSERT_TRUE(result.afterReply);
  const auto saves = session.machineSaves();
  result.afterReply();
  session.drain();
  ASSERT_EQ(session.workspace.frontmost(), sim::SessionWorkspace::kSystemSettings);
  // That change after the reply is saved once, with no further request.
  EXPECT_EQ(session.machineSaves() - saves, 1u);
  sim::SessionOptions options = sim::SessionOptions::scripted(home.path().string());
  options.readOnly = true;
  sim::Session saved{options};
  EXPECT_EQ(saved.workspace.frontmost(), sim::SessionWorkspace::kSystemSettings);
  EXPECT_EQ(saved.permissions.accessibilityRequests.load(), 1);
  // A request for a permission the agent makes is kept at once.
  session.platform().hid.requestAccess(platform::HidRequestType::listenEvent);
  sim::Session again{options};
  EXPECT_EQ(again.permissions.inputMonitoringRequests.load(), 1);
}

// `hid` shows the curves the agent installed as its log describes them, and
// any other property as its plain value.
TEST_F(SessionControllerTest, HidDescribesInstalledCurvesAsTheAgentLogsThem) {
  // Input Monitoring is granted before the agent starts, so it installs curves for `hid` to
  // describe.
  ASSERT_EQ(controller.run({"grant", "input-monitoring"}).status, 0);
  auto agent = runTollwick(session.platform());
  session.drain();
  auto result = controller.run({"hid"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("UserPointerAccelCurvesKey (points per count at 1/4/16/64 counts a "
                            "report, at the slider's position: "),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("HIDUseLinearScalingMouseAcceleration = 0"), std::string::npos)
      << result.out;
}

struct MachineRuleCase {
  std::vector<std::string> args;
  bool changesMachine;
  bool inspects;
};

// Which requests work without an agent, and how: each command's own entry
// says it.
TEST(SessionControllerRules, EachCommandSaysWhetherItChangesOrInspectsTheMachine) {
  // A command may both change and inspect, as `layout --list` does. A bare `defaults`, an unknown
  // command and an empty list do neither.
  const std::vector<MachineRuleCase> cases = {
      {{"grant", "accessibility"}, true, false},
      {{"revoke", "input-monitoring"}, true, false},
      {{"connect", "mouse"}, true, false},
      {{"disconnect", "4"}, true, false},
      {{"fault", "clear", "4"}, true, false},
      {{"app", "com.apple.Safari"}, true, false},
      {{"natural-scrolling", "on"}, true, false},
      {{"layout", "Dvorak"}, true, false},
      {{"layout", "--list"}, true, true},
      {{"defaults", "write", "Scroll", "-bool", "NO"}, true, false},
      {{"defaults", "delete", "Scroll"}, true, false},
      {{"defaults", "read"}, false, true},
      {{"defaults"}, false, false},
      {{"pref", "write", "com.apple.mouse.scaling", "-float", "1"}, true, false},
      {{"pref", "read"}, false, false},
      {{"login-item", "approve"}, true, false},
      {{"login-item", "require-approval"}, true, false},
      {{"login-item", "fail-next"}, false, false},
      {{"login-item", "status"}, false, true},
      {{"timebase", "125/3"}, true, false},
      {{"timebase"}, false, true},
      {{"scroll", "-1"}, false, false},
      {{"move", "10", "0"}, false, false},
      {{"menu"}, false, false},
      {{"sleep", "1"}, false, false},
      {{"quit"}, false, false},
      {{"state"}, false, true},
      {{"footprint"}, false, true},
      {{"help", "pointer"}, false, true},
      {{"fly"}, false, false},
      {{}, false, false},
  };
  for (const auto& c : cases) {
    // An empty argument list shows as "(none)" in the trace.
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
    EXPECT_EQ(SessionController::changesMachine(c.args), c.changesMachine);
    EXPECT_EQ(SessionController::isInspection(c.args), c.inspects);
  }
}

struct HelpCase {
  std::vector<std::string> args;
  int status;
  std::vector<std::string> shows;  // in out, or in err when refused
  std::vector<std::string> leavesOut;
};

TEST(SessionControllerHelp, GroupsCommandsByAreaOneALine) {
  // `help` with no area prints the usage line and every area. An area prints only its own lines.
  // An unknown area, or an extra argument, gives status 2 and one error line, with nothing on the
  // output.
  const std::vector<HelpCase> cases = {
      {{"help"},
       0,
       {"usage: tollwick-session COMMAND [ARGS] | play FILE | help [AREA]\n",
        "\nstate: what the machine shows\n", "\ndevice: ", "\nfootprint: ",
        "\n  move DX DY [--reports N] [--hz HZ] [--device ID]  move the mouse",
        "\n  state" + std::string(21, ' ') + "devices, permissions", "\n  revoke accessibility"},
       {"help [AREA]  these lines"}},
      {{"help", "pointer"},
       0,
       {"pointer: the mouse moving and the pointer\n", "\n  gain COUNTS... [--device ID]",
        "\n  hand slow|normal|fast",
        "\n  pointer [--json]" + std::string(10, ' ') + "where the pointer is\n"},
       {"usage:", "\nstate:", "\n  scroll", "\nmeasurement:"}},
      {{"help", "button-key"}, 0, {"\n  key hold|release", "\n  layout NAME|--list"}, {"move"}},
      {{"help", "mouse"},
       2,
       {"unknown area 'mouse'; areas: state, settings, input, pointer, button-key, device, "
        "machine, menu, measurement, footprint"},
       {"\n"}},
      {{"help", "state", "taps"}, 2, {"usage: help [AREA]"}, {}},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    // `help` is static and needs no session.
    auto result = SessionController::help(c.args);
    EXPECT_EQ(result.status, c.status);
    // A refused request's text is checked on the error stream, where its message goes.
    const std::string& text = c.status == 0 ? result.out : result.err;
    if (c.status != 0) {
      EXPECT_EQ(result.out, "");
    }
    for (auto& s : c.shows) EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    // No line wraps in a terminal of 120 columns.
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      EXPECT_LE(end - at, 120u) << text.substr(at, end - at);
    for (auto& s : c.leavesOut) EXPECT_EQ(text.find(s), std::string::npos) << s << "\n" << text;
  }
}

// Every command appears in exactly one area, on one line of its own.
TEST(SessionControllerHelp, EveryCommandHasOneLineInOneArea) {
  std::string all;
  // Every area's help is joined, so each command's line can be counted across all of them.
  for (const auto& area : SessionController::areas()) {
    auto result = SessionController::help({"help", area});
    ASSERT_EQ(result.status, 0) << area;
    all += result.out;
  }
  // A command's line begins with two spaces; the lines a long one wraps onto, with more.
  std::size_t lines = 0;
  // A line that starts with two spaces and then text is a command; if a third space follows, it is
  // a wrapped line of the command above. For example, "\n  move" is counted and "\n    more" is
  // not.
  for (std::size_t at = all.find("\n  "); at != std::string::npos; at = all.find("\n  ", at + 1))
    lines += all[at + 3] != ' ';
  auto names = SessionController::commandList();
  // The list names every command and says where their arguments are.
  EXPECT_EQ(names.rfind("commands: ", 0), 0u);
  EXPECT_NE(names.find("'help'"), std::string::npos);
  // A list of n names has n - 1 commas, so the count is one more than the commas.
  std::size_t commandsNamed = 1 + std::count(names.begin(), names.end(), ',');
  // help itself belongs to no area.
  EXPECT_EQ(lines, commandsNamed - 1) << all;
  // These commands are checked by name to each have a line in some area.
  for (const char* name : {"button", "connect", "downloads", "footprint", "wake", "hid"}) {
    EXPECT_NE(all.find(std::string("\n  ") + name), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace tollwick::tools
