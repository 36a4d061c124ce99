// Writes that do not happen are errors, and requests that could not be
// stored faithfully are refused.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>

#include "sim/session.h"
#include "tests/helpers/temp_folder.h"
#include "tools/play_harness.h"
#include "tools/session_controller.h"

namespace tollwick::tools {
namespace {

class WriteFailureTest : public ::testing::Test {
 protected:
  testutil::TempFolder home;
  sim::Session session{sim::SessionOptions::scripted(home.path().string())};
  SessionController controller{session};
};

// Files of this process may not grow: every write fails as on a full disk.
class NoRoom {
 public:
  NoRoom() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = saved_;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~NoRoom() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST_F(WriteFailureTest, AWriteOnAFullDiskIsOneLineAndStatusOne) {
  const std::vector<std::vector<std::string>> writes = {
      {"defaults", "write", "Scroll", "-bool", "NO"},
      {"defaults", "delete", "Scroll"},
      {"pref", "write", "com.apple.mouse.scaling", "-float", "2"},
      {"pref", "delete", "com.apple.mouse.scaling"},
  };
  for (const auto& args : writes) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    CommandResult result;
    {
      NoRoom full;
      result = controller.run(args);
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.find('\n'), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("cannot write"), std::string::npos) << result.err;
  }
  EXPECT_EQ(controller.run({"defaults", "write", "Scroll", "-bool", "NO"}).status, 0);
}

// A change to the machine that could not be written would be lost at the
// next start: the command says so instead of succeeding.
TEST_F(WriteFailureTest, AMachineChangeOnAFullDiskFails) {
  const std::vector<std::vector<std::string>> changes = {
      {"grant", "accessibility"}, {"layout", "Dvorak"},        {"connect", "mouse"},
      {"timebase", "125/3"},      {"app", "com.apple.Safari"},
  };
  for (const auto& args : changes) {
    SCOPED_TRACE(args[0]);
    CommandResult result;
    {
      NoRoom full;
      result = controller.run(args);
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("the change could not be kept"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('\n'), std::string::npos) << result.err;
  }
  EXPECT_EQ(controller.run({"grant", "accessibility"}).status, 0);
  // Inspection writes nothing, so a full disk does not fail it.
  NoRoom full;
  EXPECT_EQ(controller.run({"state"}).status, 0);
}

struct UnsavedChangeCase {
  const char* what;
  std::function<void(sim::Session&, SessionController&)> change;
  std::function<bool(sim::Session&)> kept;
};

// A machine change that could not be saved stays to be saved: the next
// request, even one that changes nothing, writes it.
TEST(WriteFailure, AMachineChangeThatCouldNotBeSavedIsSavedByTheNextRequest) {
  const std::vector<UnsavedChangeCase> cases = {
      {"a request",
       [](sim::Session&, SessionController& c) {
         EXPECT_EQ(c.run({"app", "com.apple.Safari"}).status, 1);
       },
       [](sim::Session& s) { return s.workspace.frontmost() == "com.apple.Safari"; }},
      {"a HID write the journal could not take",
       [](sim::Session& s, SessionController&) {
         // As the agent writes it, through a client of the event system.
         auto client = s.platform().hid.createSimpleClient();
         ASSERT_TRUE(client);
         EXPECT_TRUE(client->setProperty("HIDClickTime", platform::Value(std::int64_t{123})));
       },
       [](sim::Session& s) {
         const auto properties = s.hid.eventSystemProperties();
         auto* t = platform::find(properties, "HIDClickTime");
         return t && *t == platform::Value(std::int64_t{123});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testutil::TempFolder home;
    sim::Session session{sim::SessionOptions::scripted(home.path().string())};
    SessionController controller{session};
    {
      NoRoom full;
      c.change(session, controller);
      // Still full: a request that changes nothing cannot save it either, and
      // is not failed for it.
      EXPECT_EQ(controller.run({"scroll", "-1"}).status, 0);
    }
    const auto saves = session.machineSaves();
    EXPECT_EQ(controller.run({"scroll", "-1"}).status, 0);
    EXPECT_EQ(session.machineSaves() - saves, 1u);
    EXPECT_EQ(controller.run({"scroll", "-1"}).status, 0);
    EXPECT_EQ(session.machineSaves() - saves, 1u);
    sim::SessionOptions options = sim::SessionOptions::scripted(home.path().string());
    options.readOnly = true;
    sim::Session saved{options};
    EXPECT_TRUE(c.kept(saved));
  }
}

// A change that would pass the machine file's limit is refused alone: the
// machine goes back to what was saved, the limit is said with what takes the
// room, and every later change is kept as before.
TEST_F(WriteFailureTest, AChangeRefusedAtTheMachineFilesLimitCostsOnlyItself) {
  auto name = [](int i) { return "com.example." + std::to_string(i) + std::string(30000, 'x'); };
  CommandResult refused;
  int last = 0;
  for (int i = 0; i < 140 && refused.status == 0; ++i) {
    refused = controller.run({"app", name(i)});
    if (refused.status == 0) last = i;
  }
  ASSERT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("the change could not be kept"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("running applications"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.err.find('\n'), std::string::npos) << refused.err;
  EXPECT_EQ(session.workspace.frontmost(), name(last));
  EXPECT_EQ(session.workspace.runningApplications().size(), std::size_t(last) + 2);

  // Nothing is wedged: each later change is kept, and so are HID writes.
  const std::vector<std::vector<std::string>> later = {
      {"grant", "accessibility"},  {"connect", "mouse"}, {"app", "com.apple.Safari"},
      {"revoke", "accessibility"}, {"layout", "Dvorak"},
  };
  for (const auto& args : later) {
    SCOPED_TRACE(args[0]);
    CommandResult result = controller.run(args);
    EXPECT_EQ(result.status, 0) << result.err;
  }
  auto client = session.platform().hid.createSimpleClient();
  for (std::int64_t t = 1; t <= 20; ++t)
    EXPECT_TRUE(client->setProperty("HIDClickTime", platform::Value(t)));
  std::string why;
  EXPECT_TRUE(session.saveMachine(&why)) << why;
  EXPECT_EQ(std::filesystem::file_size(sim::SessionFolder(home.path().string()).hidJournal), 0u);

  sim::SessionOptions options = sim::SessionOptions::scripted(home.path().string());
  options.readOnly = true;
  sim::Session saved{options};
  EXPECT_EQ(saved.workspace.frontmost(), "com.apple.Safari");
  EXPECT_FALSE(saved.permissions.accessibility());
  EXPECT_EQ(saved.textInput.currentLayout(), "Dvorak");
}

TEST_F(WriteFailureTest, AKeyThatIsNotTextIsRefusedNotCut) {
  for (std::string key : {std::string("Scroll\0Evil", 11), std::string("\xC0\x80")}) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"defaults", "write", key, "-bool", "NO"}, {"pref", "write", key, "-bool", "NO"}}) {
      auto result = controller.run(args);
      EXPECT_EQ(result.status, 2);
      EXPECT_NE(result.err.find("not valid text"), std::string::npos) << result.err;
    }
  }
  EXPECT_TRUE(session.defaults.snapshot().empty());
}

TEST(PlayLineTest, NoLineEndsPlayWithoutAnErrorNamingIt) {
  testutil::TempFolder home;
  const std::string file = home.file("hostile.play");
  testutil::writeBytes(
      file, "launch \nwait \nsignal \nexpect \n" + std::string(70000, 'x') + "\n\"\nquit\n");
  std::ostringstream out, err;
  int status = 0;
  {
    PlayHarness harness(home.file("session"), "", out, err);
    status = harness.runFile(file);
  }
  EXPECT_EQ(status, 2);
  EXPECT_NE(err.str().find("line 5: longer than"), std::string::npos) << err.str();
  EXPECT_NE(out.str().find("agent exited with status 0"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace tollwick::tools
