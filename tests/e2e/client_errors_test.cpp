// The client's refusals, and inspection from the saved machine state when no
// agent runs.
#include <algorithm>

#include "tests/e2e/session_folder_fixture.h"

namespace tollwick::e2e {
namespace {

// One client invocation that must be refused; its name becomes the instance's test name through
// the generator below.
struct ClientErrorCase {
  const char* name;
  std::vector<std::string> args;
  // When true, an agent is started and made ready first, so the same refusal is checked when the
  // agent answers and when the client answers alone.
  bool withAgent;
  std::string says;  // part of the one line on stderr
};

class ClientError : public SessionFolderFixture,
                    public ::testing::WithParamInterface<ClientErrorCase> {};

TEST_P(ClientError, OneLineOnStderrAndStatusTwo) {
  const auto& c = GetParam();
  std::unique_ptr<Process> agent;
  if (c.withAgent) {
    agent = startAgent();
    ASSERT_TRUE(waitUntilReady(*agent));
  }
  // Snapshot of every default, compared after the refused command to show that it wrote nothing.
  auto defaultsBefore = clientJson({"defaults", "read", "--json"});

  auto r = client(c.args);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.out, "");
  // Exactly one newline in stderr means the refusal is a single line.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // rfind with position 0 checks only whether stderr starts with the prefix.
  EXPECT_EQ(r.err.rfind("tollwick-session: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  EXPECT_EQ(clientJson({"defaults", "read", "--json"}), defaultsBefore);
  // A bad request must not end a running agent.
  if (agent) {
    EXPECT_TRUE(agent->running());
  }
}

// Unknown commands and unknown types appear once with an agent and once without, so both paths
// must give the same words and status.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClientError,
    ::testing::Values(
        ClientErrorCase{"UnknownCommandToAgent",
                        {"frobnicate"},
                        true,
                        "unknown command 'frobnicate'; commands: "},
        ClientErrorCase{"UnknownCommandWithoutAgent",
                        {"frobnicate"},
                        false,
                        "unknown command 'frobnicate'; commands: "},
        ClientErrorCase{"UnknownHelpArea",
                        {"help", "mouse"},
                        false,
                        "unknown area 'mouse'; areas: state, settings, "},
        ClientErrorCase{"MalformedScrollToAgent", {"scroll", "down"}, true, "DY and DX"},
        ClientErrorCase{
            "UnknownTypeToAgent", {"defaults", "write", "K", "-date", "x"}, true, "-date x"},
        ClientErrorCase{
            "UnknownTypeWithoutAgent", {"defaults", "write", "K", "-date", "x"}, false, "-date x"},
        ClientErrorCase{"MalformedWithoutAgent", {"pref", "write", "K"}, false, "usage: pref"},
        ClientErrorCase{"UnknownZoomModifier",
                        {"system-zoom", "on", "fn"},
                        false,
                        "modifiers are control, option, command and shift"},
        ClientErrorCase{"ZoomOffTakesNoModifier",
                        {"system-zoom", "off", "control"},
                        false,
                        "usage: system-zoom"},
        ClientErrorCase{"QuitWithoutAgent", {"quit"}, false, "no agent is running"},
        ClientErrorCase{"PlayWithoutFile", {"play"}, false, "usage: play FILE"},
        ClientErrorCase{"PlayMissingFile", {"play", "/nonexistent.play"}, false, "cannot read"}),
    [](const ::testing::TestParamInfo<ClientErrorCase>& tested) {
      // The case names are plain CamelCase, which gtest accepts as parameter names.
      return std::string(tested.param.name);
    });

using Help = SessionFolderFixture;

// Help needs neither an agent nor a session folder.
TEST_F(Help, ListsTheAreasOrOneArea) {
  // The flag form and the command form must both print the full listing on stdout with nothing on
  // stderr.
  for (const char* flag : {"--help", "help"}) {
    auto all = client({flag});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.err, "");
    EXPECT_EQ(all.out.rfind("usage: tollwick-session COMMAND", 0), 0u) << all.out;
    EXPECT_NE(all.out.find("\nmeasurement: "), std::string::npos) << all.out;
  }
  auto one = client({"help", "measurement"});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out.rfind("measurement: ", 0), 0u) << one.out;
  // One area prints only its own section: the measurement command is present, and the absence of
  // "scroll" shows that other areas were left out.
  EXPECT_NE(one.out.find("\n  downloads [--json]"), std::string::npos) << one.out;
  EXPECT_EQ(one.out.find("scroll"), std::string::npos) << one.out;
}

using Inspection = SessionFolderFixture;

// No agent is started here, so every answer comes from the state saved in the session folder.
TEST_F(Inspection, WorksFromTheSavedStateWithoutAgent) {
  auto state = clientJson({"state", "--json"});
  ASSERT_TRUE(state.is_object()) << state.dump();
  std::vector<std::string> kinds;
  for (auto& d : state["devices"]) kinds.push_back(d["kind"]);
  // Compared as a vector, so the order of the devices matters as well as their kinds.
  EXPECT_EQ(kinds, (std::vector<std::string>{"trackpad", "keyboard", "mouse"}));
  EXPECT_EQ(state["statusItem"], "none");
  EXPECT_EQ(state["permissions"]["accessibility"], false);

  auto hid = clientJson({"hid", "--json"});
  ASSERT_TRUE(hid.is_object()) << hid.dump();
  EXPECT_EQ(hid["services"].size(), 3u);
  // With nothing run yet, taps and events are empty arrays and defaults an empty object.
  EXPECT_EQ(clientJson({"taps", "--json"}), nlohmann::json::array());
  EXPECT_EQ(clientJson({"events", "com.apple.Safari", "--json"}), nlohmann::json::array());
  EXPECT_EQ(clientJson({"defaults", "read", "--json"}), nlohmann::json::object());
}

}  // namespace
}  // namespace tollwick::e2e
