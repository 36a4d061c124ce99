// The machine exists without Tollwick: a person grants permissions, plugs a
// mouse, brings an application to the front, switches natural scrolling and
// writes preferences before the agent ever starts, and the agent finds it so.
#include <functional>
#include <set>

#include "tests/e2e/session_folder_fixture.h"

namespace tollwick::e2e {
namespace {

using MachineWithoutAgent = SessionFolderFixture;

// The agent is started only after every change below has been saved. Its log lines therefore show
// what it found on disk, and the scroll at the end checks the saved frontmost app.
TEST_F(MachineWithoutAgent, ChangesAreSavedAndTheNextAgentFindsThem) {
  // The first element names the vector type so that the braced list deduces as an initializer_list
  // of vectors. `change[0]` then labels whichever command failed.
  for (std::vector<std::string> change : {
           std::vector<std::string>{"grant", "accessibility"},
           {"grant", "input-monitoring"},
           {"connect", "mouse", "--product", "Travel Mouse"},
           {"app", "com.apple.Safari"},
           {"natural-scrolling", "off"},
           {"pref", "write", "com.apple.mouse.doubleClickThreshold", "-float", "0.3"},
           {"login-item", "require-approval"},
           {"timebase", "125/3"},
       }) {
    // Exit status 0 here shows that each of these commands works with no agent running. The
    // commands in the last test of this file exit 2 instead.
    auto r = client(change);
    EXPECT_EQ(r.status, 0) << change[0] << ": " << r.err;
  }
  auto state = clientJson({"state", "--json"});
  EXPECT_EQ(state["permissions"]["accessibility"], true) << state.dump();
  EXPECT_EQ(state["frontmost"], "com.apple.Safari") << state.dump();
  EXPECT_EQ(client({"login-item", "status"}).out, "login item: requires approval\n");
  EXPECT_EQ(client({"timebase"}).out, "125/3\n");

  auto agent = startAgent();
  // Only the permissions line is polled for. The two log checks that follow look once, without
  // waiting, so they expect their lines to be written by the time this one appears.
  ASSERT_TRUE(eventually([&] {
    return logged(*agent, "permissions: tap=true inputMonitoring=true");
  })) << agent->err();
  EXPECT_TRUE(logged(*agent, "set event system HIDClickTime = 328571429 accepted=true"));
  EXPECT_TRUE(logged(*agent,
                     "set Travel Mouse UserPointerAccelCurvesKey (points per count at 1/4/16/64 "
                     "counts a report, at the slider's position: 0.28 0.39 0.68 1.18) "
                     "accepted=true inPlace=true"))
      << agent->err();
  // Natural scrolling off and Safari in front: a notch toward the user is -3.
  ASSERT_EQ(client({"scroll", "-1"}).status, 0);
  // Filled inside the polled lambda, so after eventually() it holds the last answer read.
  nlohmann::json events;
  EXPECT_TRUE(eventually([&] {
    events = clientJson({"events", "com.apple.Safari", "--json"});
    return !events.empty();
  }));
  // At least one event ended the wait, but exactly one is required, so a repeated delivery fails
  // here.
  ASSERT_EQ(events.size(), 1u) << events.dump(2);
  EXPECT_EQ(events[0]["fields"]["11"], -3);
  ASSERT_EQ(client({"quit"}).status, 0);
  // wait() returns no status if the agent is still running at kDeadline, and that fails the
  // comparison with 0.
  EXPECT_EQ(agent->wait(kDeadline), 0) << agent->err();
}

// Changes made at once by clients without an agent are all kept: each holds
// the machine file from its read to its write, so none overwrites another's
// and no two devices get one id.
TEST_F(MachineWithoutAgent, ChangesMadeAtOnceAreAllKept) {
  using Commands = std::vector<std::vector<std::string>>;
  // Twenty connects with distinct product names. A lost write shows up as a missing product, and a
  // repeated id shows up as fewer distinct outputs.
  Commands mice;
  for (int i = 0; i < 20; ++i)
    mice.push_back({"connect", "mouse", "--product", "P" + std::to_string(i)});
  // Each case pairs commands that are run together with a check of the state that results.
  struct Case {
    const char* name;
    Commands commands;
    std::function<void(const nlohmann::json& state)> check;
  };
  const Case cases[] = {
      {"20 mice", mice,
       [](const nlohmann::json& state) {
         std::set<std::string> products;
         for (auto& d : state["devices"]) products.insert(d["product"].get<std::string>());
         for (int i = 0; i < 20; ++i) EXPECT_EQ(products.count("P" + std::to_string(i)), 1u) << i;
       }},
      {"two grants",
       {{"grant", "accessibility"}, {"grant", "input-monitoring"}},
       [](const nlohmann::json& state) {
         EXPECT_EQ(state["permissions"]["accessibility"], true);
         EXPECT_EQ(state["permissions"]["inputMonitoring"], true);
       }},
      {"layout, grant and time base",
       {{"layout", "Dvorak"}, {"grant", "accessibility"}, {"timebase", "125/3"}},
       [&](const nlohmann::json& state) {
         EXPECT_EQ(state["permissions"]["accessibility"], true);
         EXPECT_EQ(client({"timebase"}).out, "125/3\n");
         EXPECT_NE(client({"layout", "--list"}).out.find("* Dvorak"), std::string::npos);
       }},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own session folder, so a previous case's state cannot satisfy this case's
    // check. `row` keeps the folders apart.
    useHome(scratchFolder() + "/parallel-" + std::to_string(row++));
    std::vector<std::unique_ptr<Process>> running;
    // Every client is started before any is waited on, so their reads and writes of the machine
    // file overlap.
    for (const auto& command : c.commands) running.push_back(startClient(command));
    std::set<std::string> ids;
    for (auto& p : running) {
      EXPECT_EQ(p->wait(kClientDeadline), 0) << p->err();
      // The set counts each distinct stdout once. For connect commands the test treats that stdout
      // as the new device's id.
      ids.insert(p->out());
    }
    // Only the connect case is checked for unique outputs. The other cases' outputs may be equal.
    if (c.commands[0][0] == "connect") {
      EXPECT_EQ(ids.size(), c.commands.size()) << "ids repeated";
    }
    auto state = clientJson({"state", "--json"});
    c.check(state);
  }
}

// Unlike the first test's `login-item require-approval`, `login-item fail-next` needs a live
// agent. Each command here must exit 2 and say so, rather than act on the saved machine.
TEST_F(MachineWithoutAgent, InputAndAgentControlsStillNeedTheAgent) {
  for (std::vector<std::string> command : {
           std::vector<std::string>{"scroll", "-1"},
           {"reopen"},
           {"quit"},
           {"login-item", "fail-next"},
       }) {
    auto r = client(command);
    EXPECT_EQ(r.status, 2) << command[0];
    EXPECT_NE(r.err.find("no agent is running"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace tollwick::e2e
