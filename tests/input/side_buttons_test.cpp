/*
 * Checks that MouseTap turns side buttons 3 and 4 into the frontmost application's back and
 * forward shortcut: the button events are dropped and the shortcut's key events are posted
 * instead. Other buttons, applications that take the raw buttons, applications outside the table
 * and no frontmost application get the buttons as they came. The fixture feeds SessionEvents to
 * handleEvent and reads the posted keys back from the TapSession's server. It also checks that the
 * system's modifier state ends as the held modifiers. Further tests cover the buttons switch with
 * its debug line, an up lost while switched off, and the whole path from the simulated devices.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "input/mouse_tap.h"
#include "input/shortcut.h"
#include "sim/events/session_event.h"
#include "tests/helpers/tap_session.h"
#include "tests/helpers/tap_switches.h"

namespace tollwick {
namespace {

namespace et = platform::event_type;
namespace fld = platform::field;

using testing::Key;

// One event to feed the tap: its type and the value written into mouseEventButtonNumber.
struct Press {
  platform::EventType type;
  std::int64_t button;
};

// Side buttons arrive as other-mouse events, so both helpers build those types for any button
// number, 0 and 1 included.
constexpr Press down(std::int64_t b) {
  return {et::otherMouseDown, b};
}
constexpr Press up(std::int64_t b) {
  return {et::otherMouseUp, b};
}

constexpr platform::EventFlags kCmd = platform::flag::command;
constexpr platform::EventFlags kCtrl = platform::flag::control;
// Back on 33, forward on 30, the pair the table test expects in Safari's shortcut; std::nullopt in
// a case stands for a layout with no bracket keys.
const std::optional<Brackets> kUS = Brackets{33, 30};

// One scenario: the frontmost application (none when empty), the modifiers held throughout, the
// layout's brackets, the presses in order, whether each press was dropped, and the key events the
// application received, in order.
struct ButtonCase {
  const char* name;
  std::optional<std::string> app;
  platform::EventFlags held;
  std::optional<Brackets> brackets;
  std::vector<Press> presses;
  std::vector<bool> dropped;
  std::vector<Key> posted;
};

// Through handleButton an identifier outside both tables passes anyway, so
// the browsers' list is checked on its own.
TEST(ShortcutTablesTest, WhoGetsTheRawButtonsAndWhoAShortcut) {
  // Every identifier here must both take the raw buttons and have no shortcut, so neither table
  // can claim it.
  for (const char* id :
       {"com.google.Chrome", "com.google.Chrome.canary", "org.chromium.Chromium",
        "com.microsoft.edgemac", "com.brave.Browser", "com.vivaldi.Vivaldi",
        "com.operasoftware.Opera", "company.thebrowser.Browser", "org.mozilla.firefox",
        "org.mozilla.firefoxdeveloperedition", "app.zen-browser.zen", "com.microsoft.VSCode",
        "com.todesktop.230313mzl4w4u92", "com.jetbrains.intellij", "com.jetbrains.pycharm.ce"}) {
    EXPECT_TRUE(handlesOwnButtons(id)) << id;
    EXPECT_EQ(shortcutFor(id), nullptr) << id;
  }
  // Matching is exact: a shorter prefix, another case, a longer identifier and the empty string
  // all fall outside.
  for (const char* id : {"com.jetbrains", "com.google.chrome", "org.mozilla.firefox.nightly", ""})
    EXPECT_FALSE(handlesOwnButtons(id)) << id;
  // Counts the entries that type brackets, back 33 and forward 30, with Command alone; 8 means
  // every one of the eight.
  int brackets = 0;
  for (const char* id : {"com.apple.Safari", "com.apple.SafariTechnologyPreview",
                         "com.apple.finder", "com.apple.AppStore", "com.apple.systempreferences",
                         "com.apple.helpviewer", "com.apple.Music", "com.apple.TV"}) {
    const Shortcut* s = shortcutFor(id);
    ASSERT_NE(s, nullptr) << id;
    brackets += s->typesBrackets && s->back == 33 && s->forward == 30 && s->flags == kCmd;
  }
  EXPECT_EQ(brackets, 8);
  // Xcode's entry types no brackets and carries the flag value 0xB40000, so its keys do not depend
  // on the layout.
  const Shortcut* xcode = shortcutFor("com.apple.dt.Xcode");
  ASSERT_NE(xcode, nullptr);
  EXPECT_FALSE(xcode->typesBrackets);
  EXPECT_EQ(xcode->flags, 0xB40000u);
}

// Members initialize in declaration order, so the TapSession exists before MouseTap is built from
// its server, threads, text input, time base and logger.
struct SideButtonsTest : ::testing::Test {
  // The key events the frontmost application received, in order.
  std::vector<Key> keys() { return testing::keysIn(s.received()); }

  testing::TapSession s;
  MouseTap mouseTap{s.server, s.threads, s.textInput, s.timeBase, s.logger};
};

TEST_F(SideButtonsTest, ButtonsBecomeTheFrontmostApplicationsShortcut) {
  const std::string safari = "com.apple.Safari", xcode = "com.apple.dt.Xcode";
  // With Command already held, only the bracket is posted, with no key 55 around it. Xcode wraps
  // its keys 123 and 124 in key 55, and in key 59 as well when Control is not already held. A
  // second down without an up posts the whole sequence again, and only the first of the two ups is
  // dropped. An up of button 4 while 3 is down passes.
  const ButtonCase cases[] = {
      // Button 2 is autoscroll's in Safari.
      {"buttons 0, 1 and 5+ pass",
       safari,
       0,
       kUS,
       {down(0), up(0), down(1), up(1), down(5), up(5), down(7), up(7)},
       {false, false, false, false, false, false, false, false},
       {}},
      {"Safari back",
       safari,
       0,
       kUS,
       {down(3), up(3)},
       {true, true},
       {{55, true, kCmd}, {33, true, kCmd}, {33, false, kCmd}, {55, false, 0}}},
      {"Safari forward with Command held",
       safari,
       kCmd,
       kUS,
       {down(4), up(4)},
       {true, true},
       {{30, true, kCmd}, {30, false, kCmd}}},
      {"Safari forward on Dvorak",
       safari,
       0,
       Brackets{27, 24},
       {down(4), up(4)},
       {true, true},
       {{55, true, kCmd}, {24, true, kCmd}, {24, false, kCmd}, {55, false, 0}}},
      {"Safari, layout without brackets",
       safari,
       0,
       std::nullopt,
       {down(3), up(3)},
       {false, false},
       {}},
      {"Chrome gets the raw buttons",
       "com.google.Chrome",
       0,
       kUS,
       {down(3), up(3)},
       {false, false},
       {}},
      {"JetBrains gets the raw buttons",
       "com.jetbrains.intellij",
       0,
       kUS,
       {down(4), up(4)},
       {false, false},
       {}},
      {"an application outside the table",
       "com.example.Notes",
       0,
       kUS,
       {down(3), up(3)},
       {false, false},
       {}},
      {"no frontmost application", std::nullopt, 0, kUS, {down(3), up(3)}, {false, false}, {}},
      {"a table identifier is case-sensitive",
       "com.apple.safari",
       0,
       kUS,
       {down(3), up(3)},
       {false, false},
       {}},
      {"Xcode forward",
       xcode,
       0,
       kUS,
       {down(4), up(4)},
       {true, true},
       {{59, true, kCtrl},
        {55, true, kCtrl | kCmd},
        {124, true, 0xB40000},
        {124, false, 0xB40000},
        {55, false, kCtrl},
        {59, false, 0}}},
      {"Xcode back with Control and Shift held",
       xcode,
       kCtrl | platform::flag::shift,
       std::nullopt,  // Xcode does not type brackets
       {down(3), up(3)},
       {true, true},
       {{55, true, kCtrl | kCmd | platform::flag::shift},
        {123, true, 0xB40000},
        {123, false, 0xB40000},
        {55, false, kCtrl | platform::flag::shift}}},
      {"an up without a down", safari, 0, kUS, {up(3)}, {false}, {}},
      {"a second down without an up starts afresh",
       safari,
       0,
       kUS,
       {down(3), down(3), up(3), up(3)},
       {true, true, true, false},
       {{55, true, kCmd},
        {33, true, kCmd},
        {33, false, kCmd},
        {55, false, 0},
        {55, true, kCmd},
        {33, true, kCmd},
        {33, false, kCmd},
        {55, false, 0}}},
      {"the up of the other button passes",
       safari,
       0,
       kUS,
       {down(3), up(4), up(3)},
       {true, false, true},
       {{55, true, kCmd}, {33, true, kCmd}, {33, false, kCmd}, {55, false, 0}}},
  };
  // One MouseTap serves every case, so each case clears what the server received and sets its held
  // modifiers, frontmost application and brackets before its presses.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s.server.received().clear();
    s.server.devices().setHeldModifiers(c.held);
    testing::setFrontmostApp(mouseTap, c.app);
    testing::setBrackets(mouseTap, c.brackets);
    std::vector<bool> dropped;
    for (const auto& p : c.presses) {
      sim::SessionEvent e(p.type, 0);
      e.setIntegerField(fld::mouseEventButtonNumber, p.button);
      // handleEvent returns true to let the event through, so the negation records a drop.
      dropped.push_back(!mouseTap.handleEvent(p.type, e));
    }
    EXPECT_EQ(dropped, c.dropped);
    EXPECT_EQ(keys(), c.posted);
    // The posted keys must leave the HID system's flags as they were: in Safari back with nothing
    // held they end at 0, though key 55 went down with Command.
    EXPECT_EQ(s.server.flagsState(platform::EventSourceState::hidSystem), c.held);
  }
}

TEST_F(SideButtonsTest, ButtonsSwitchOffPassesEverythingAndTheLineIsDebugOnly) {
  // With the switch off, a button the Safari entry would convert passes and nothing is posted;
  // switched on again, the same event is dropped.
  testing::setFrontmostApp(mouseTap, "com.apple.Safari");
  testing::setButtons(mouseTap, false);
  sim::SessionEvent e(et::otherMouseDown, 0);
  e.setIntegerField(fld::mouseEventButtonNumber, 3);
  EXPECT_TRUE(mouseTap.handleEvent(et::otherMouseDown, e));
  EXPECT_TRUE(keys().empty());

  testing::setButtons(mouseTap, true);
  EXPECT_FALSE(mouseTap.handleEvent(et::otherMouseDown, e));
  EXPECT_TRUE(s.log.messages().empty());  // info level hides the debug line
  s.log.setDebugEnabled(true);
  EXPECT_FALSE(mouseTap.handleEvent(et::otherMouseDown, e));
  EXPECT_EQ(s.log.messages(), std::vector<std::string>{"back in com.apple.Safari"});
}

// Buttons switched off mid-press lose the converted button's up; a later
// press in a browser must not have its up swallowed for it.
TEST_F(SideButtonsTest, AnUpLostWhileSwitchedOffLeavesNoButtonStuck) {
  // Every press is button 3; the lambda returns the tap's verdict, true for passed.
  auto press = [&](platform::EventType type) {
    sim::SessionEvent e(type, 0);
    e.setIntegerField(fld::mouseEventButtonNumber, 3);
    return mouseTap.handleEvent(type, e);
  };
  testing::setFrontmostApp(mouseTap, "com.apple.Safari");
  EXPECT_FALSE(press(et::otherMouseDown));  // converted
  testing::setButtons(mouseTap, false);
  EXPECT_TRUE(press(et::otherMouseUp));  // passes unseen
  testing::setButtons(mouseTap, true);
  testing::setFrontmostApp(mouseTap, "com.google.Chrome");
  // Chrome takes the raw buttons, so both its down and its up must pass; neither may be taken for
  // the Safari press whose up was lost.
  EXPECT_TRUE(press(et::otherMouseDown));
  EXPECT_TRUE(press(et::otherMouseUp));
}

TEST_F(SideButtonsTest, ThroughTheTapSafariGetsTheShortcutAndChromeTheRawButton) {
  mouseTap.update();
  testing::setFrontmostApp(mouseTap, "com.apple.Safari");
  // Button 3 stays held between the down and the up, and since the tap drops both, Safari receives
  // only the four keys.
  ASSERT_TRUE(s.server.devices().buttonDown(3));
  EXPECT_TRUE(s.server.devices().buttonHeld(3));
  ASSERT_TRUE(s.server.devices().buttonUp(3));
  EXPECT_FALSE(s.server.devices().buttonHeld(3));
  EXPECT_EQ(keys(), (std::vector<Key>{
                        {55, true, kCmd}, {33, true, kCmd}, {33, false, kCmd}, {55, false, 0}}));
  EXPECT_EQ(s.received().size(), 4u);  // the button itself was dropped

  s.server.received().clear();
  testing::setFrontmostApp(mouseTap, "com.google.Chrome");
  // In Chrome the press arrives as a down and an up, with button number 3 kept.
  s.server.devices().pressButton(3);
  auto got = s.received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].type, et::otherMouseDown);
  EXPECT_EQ(got[1].type, et::otherMouseUp);
  EXPECT_EQ(got[1].buttonNumber, 3);
  mouseTap.stop();
}

}  // namespace
}  // namespace tollwick
