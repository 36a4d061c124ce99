// The launch, the apply step and termination, on a fresh simulated session.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/helpers/agent_fixture.h"
#include "tests/helpers/hostile_plists.h"
#include "tests/helpers/temp_folder.h"

namespace tollwick {
namespace {

using platform::Value;

class LaunchTest : public testing::AgentFixture {};

// On an empty store the launch logs the switches and permissions lines once each. It runs as an
// accessory with a visible item showing the filled symbol and the default tooltip.
TEST_F(LaunchTest, FirstStartOnAnEmptyStoreLogsBothLinesAndWritesOnlyTheAskedRequest) {
  launch();
  EXPECT_EQ(count("switches: Precision on, Scroll Wheel on, Buttons on"), 1);
  EXPECT_EQ(count("permissions: tap=false inputMonitoring=false"), 1);
  EXPECT_EQ(session->application.activationPolicy(), platform::ActivationPolicy::accessory);
  ASSERT_TRUE(session->statusBar.item());
  EXPECT_TRUE(session->statusBar.item()->isVisible());
  EXPECT_EQ(session->statusBar.item()->image()->symbolName, "computermouse.fill");
  EXPECT_EQ(session->statusBar.item()->toolTip(), "Tollwick");
  // The one write: the Accessibility request was shown once.
  auto stored = session->defaults.snapshot();
  EXPECT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.count("AskedAccessibility"), 1u);
}

// Two unforced applies with nothing changed leave the cleared log empty, so an apply writes and
// logs only on a change.
TEST_F(LaunchTest, AnUnforcedApplyWithNothingChangedLogsAndInstallsNothing) {
  launch();
  clearLog();
  agent->applySwitches(false);
  agent->applySwitches(false);
  EXPECT_TRUE(messages().empty());
}

// Two outside writes and two applies give exactly one switches line, because the second apply sees
// no change. Enabled off is logged as "Motion off", and the item shows the unfilled symbol and
// appears disabled.
TEST_F(LaunchTest, ChangedSwitchesAreLoggedOnceByTheNextApply) {
  launch();
  session->writeDefaultFromOutside("Buttons", Value(false));
  session->writeDefaultFromOutside("Enabled", Value(false));
  clearLog();
  agent->applySwitches(false);
  agent->applySwitches(false);
  EXPECT_EQ(messages(),
            std::vector<std::string>{"switches: Motion off, Scroll Wheel on, Buttons off"});
  EXPECT_EQ(session->statusBar.item()->image()->symbolName, "computermouse");
  EXPECT_TRUE(session->statusBar.item()->appearsDisabled());
}

// A login-item launch keeps a hidden item hidden and the stored flag true. After a restart, a
// normal launch shows the item and writes false back.
TEST_F(LaunchTest, HiddenStatusItemStaysHiddenOnlyForALoginItemLaunch) {
  session->writeDefaultFromOutside("HiddenFromMenuBar", Value(true));
  launch(/*loginItem=*/true);
  EXPECT_FALSE(session->statusBar.item()->isVisible());
  EXPECT_EQ(session->defaults.objectForKey("HiddenFromMenuBar"), Value(true));

  quitAndRestartSession();
  launch(/*loginItem=*/false);
  EXPECT_TRUE(session->statusBar.item()->isVisible());
  EXPECT_EQ(session->defaults.objectForKey("HiddenFromMenuBar"), Value(false));
}

// The session is dropped before the garbage is written, so the new session reads that file. The
// file ends up as .corrupt-1 and the defaults apply.
TEST_F(LaunchTest, ACorruptSettingsFileIsKeptAsideAndTheDefaultsApply) {
  session.reset();
  std::ofstream(home.file("Library/Preferences/org.tollwick.Tollwick.plist")) << "not a plist";
  makeSession();
  launch();
  EXPECT_EQ(count("switches: Precision on, Scroll Wheel on, Buttons on"), 1);
  EXPECT_TRUE(std::filesystem::exists(
      home.file("Library/Preferences/org.tollwick.Tollwick.plist.corrupt-1")));
}

// For each hostile file, the agent and session are dropped and the old .corrupt-1 is removed, so
// each iteration checks its own copy. Stderr is captured to hold back parser output. Writing
// Scroll and rereading it through a fresh SessionDefaults shows the store can save to the same
// path again.
TEST_F(LaunchTest, EveryHostileSettingsFileStartsTheAgentOnTheDefaults) {
  for (const auto& hostile : testutil::hostilePlists()) {
    SCOPED_TRACE(hostile.name);
    agent.reset();
    session.reset();
    std::string prefs = home.file("Library/Preferences/org.tollwick.Tollwick.plist");
    std::filesystem::remove(prefs + ".corrupt-1");
    testutil::writeBytes(prefs, hostile.bytes);
    ::testing::internal::CaptureStderr();
    makeSession();
    launch();
    session->defaults.setBool("Scroll", true);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count("switches: Precision on, Scroll Wheel on, Buttons on"), 1);
    EXPECT_EQ(testutil::readBytes(prefs + ".corrupt-1"), hostile.bytes);
    EXPECT_EQ(sim::SessionDefaults(prefs).objectForKey("Scroll"), Value(true));
  }
}

// A reopen shows a hidden item, writes the hidden flag back as false and opens the menu. A second
// reopen opens it again, so the count reaches 2.
TEST_F(LaunchTest, ReopenShowsAHiddenItemAndOpensItsMenu) {
  launch();
  session->statusBar.item()->setVisible(false);
  session->writeDefaultFromOutside("HiddenFromMenuBar", Value(true));
  session->reopen();
  session->drain();
  EXPECT_TRUE(session->statusBar.item()->isVisible());
  EXPECT_EQ(session->defaults.objectForKey("HiddenFromMenuBar"), Value(false));
  EXPECT_EQ(session->statusBar.item()->menuOpenings(), 1);

  session->reopen();
  session->drain();
  EXPECT_EQ(session->statusBar.item()->menuOpenings(), 2);
}

// The display name comes from CFBundleDisplayName only when it is a string. An integer value, or
// only CFBundleName, falls back to "Tollwick". The name feeds the tooltip and the image's
// accessibility description, which adds " on".
TEST(DisplayNameTest, ComesFromTheBundleWhenItIsText) {
  struct Case {
    const char* infoPlist;
    const char* name;
  } cases[] = {
      {"<plist><dict><key>CFBundleDisplayName</key><string>Mausi</string></dict></plist>", "Mausi"},
      {"<plist><dict><key>CFBundleDisplayName</key><integer>7</integer></dict></plist>",
       "Tollwick"},
      {"<plist><dict><key>CFBundleName</key><string>Other</string></dict></plist>", "Tollwick"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh temporary folder, so one bundle's Info.plist never leaks into the
    // next case.
    testutil::TempFolder folder;
    std::filesystem::create_directories(folder.file("Mausi.app/Contents"));
    std::ofstream(folder.file("Mausi.app/Contents/Info.plist")) << c.infoPlist;
    auto options = sim::SessionOptions::scripted(folder.file("home"));
    options.bundlePath = folder.file("Mausi.app");
    sim::Session session(options);
    auto agent = runTollwick(session.platform());
    EXPECT_EQ(agent->displayName(), c.name);
    EXPECT_EQ(session.statusBar.item()->toolTip(), c.name);
    EXPECT_EQ(session.statusBar.item()->image()->accessibilityDescription,
              std::string(c.name) + " on");
  }
}

// With Accessibility granted, launch makes exactly one tap. Terminating removes it, logs the
// restore and sets exit status 0.
TEST_F(LaunchTest, QuitStopsTheTapRestoresThePointerAndExitsZero) {
  session->setPermission(sim::Permission::accessibility, true);
  launch();
  ASSERT_EQ(session->windowServer.taps().size(), 1u);
  session->application.terminate();
  EXPECT_TRUE(session->windowServer.taps().empty());
  EXPECT_EQ(count("quit: macOS' own pointer settings back=true"), 1);
  EXPECT_EQ(exitStatus, 0);
}

}  // namespace
}  // namespace tollwick
