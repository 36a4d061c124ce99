// The side-button rule as a table: state, event and switches in, verdict and
// state out, with no tap and no thread.
#include "input/side_button_rule.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "sim/events/session_event.h"

namespace tollwick {
namespace {

namespace et = platform::event_type;
namespace flag = platform::flag;
using Kind = RuleVerdict::Kind;

// Bits of the swallowed mask: a handled press of button 3 or 4 sets the bit of that number.
constexpr std::uint32_t kBackBit = 1u << 3;
constexpr std::uint32_t kForwardBit = 1u << 4;

// The brackets {33, 30} are the key codes posted with command for back and forward. A null app
// leaves both frontmost fields unset, modelling no frontmost application.
SwitchesInForce inApp(const char* app) {
  SwitchesInForce in;
  in.switches.brackets = Brackets{33, 30};
  if (app) {
    in.switches.frontmostApp = std::make_shared<const std::string>(app);
    in.app = FrontmostEntry::of(app);
  }
  return in;
}

// swallowedBefore and swallowedAfter are the rule's state on either side of the event; the three
// flags alter the switches built by inApp.
struct Case {
  const char* name;
  const char* app;
  platform::EventType type;
  std::int64_t button;
  std::uint32_t swallowedBefore;
  // Changes to the switches of `app`.
  bool buttonsOff = false;
  bool leftAlone = false;
  bool noBrackets = false;
  RuleVerdict verdict;
  std::uint32_t swallowedAfter;
};

TEST(SideButtonRuleTest, EventsAndSwitchesToVerdicts) {
  const Keystroke safariBack{33, flag::command};
  const Keystroke safariForward{30, flag::command};
  // The left arrow with these flags is the posted shortcut for the application that needs no
  // brackets.
  const Keystroke xcodeBack{platform::key_code::leftArrow,
                            flag::control | flag::command | flag::numericPad | flag::secondaryFn};
  // As the table shows, a handled press posts its keystroke and sets its bit. A release with its
  // bit set is dropped and clears only that bit, so back plus forward leaves forward. A press that
  // passes clears its button's bit. With buttons off, a release passes and its bit is kept.
  // Missing brackets make a press pass unless the shortcut uses none.
  const Case cases[] = {
      {"back in Safari types its bracket", "com.apple.Safari", et::otherMouseDown, 3, 0, false,
       false, false, RuleVerdict::post(safariBack), kBackBit},
      {"forward in Safari", "com.apple.Safari", et::otherMouseDown, 4, 0, false, false, false,
       RuleVerdict::post(safariForward), kForwardBit},
      {"the release of a swallowed press is dropped", "com.apple.Safari", et::otherMouseUp, 3,
       kBackBit | kForwardBit, false, false, false, RuleVerdict::drop(), kForwardBit},
      {"a release never swallowed passes", "com.apple.Safari", et::otherMouseUp, 3, kForwardBit,
       false, false, false, RuleVerdict::pass(), kForwardBit},
      {"Xcode's own shortcut", "com.apple.dt.Xcode", et::otherMouseDown, 3, 0, false, false, false,
       RuleVerdict::post(xcodeBack), kBackBit},
      {"a browser with its own buttons gets them", "com.google.Chrome", et::otherMouseDown, 3, 0,
       false, false, false, RuleVerdict::pass(), 0},
      {"outside the table", "com.apple.TextEdit", et::otherMouseDown, 4, 0, false, false, false,
       RuleVerdict::pass(), 0},
      {"no frontmost application", nullptr, et::otherMouseDown, 3, 0, false, false, false,
       RuleVerdict::pass(), 0},
      {"a press forgets a release that never came", "com.apple.TextEdit", et::otherMouseDown, 3,
       kBackBit, false, false, false, RuleVerdict::pass(), 0},
      {"the middle button is not the rule's", "com.apple.Safari", et::otherMouseDown, 2, 0, false,
       false, false, RuleVerdict::pass(), 0},
      {"buttons switched off", "com.apple.Safari", et::otherMouseDown, 3, 0, true, false, false,
       RuleVerdict::pass(), 0},
      {"switched off, a swallowed release is kept for later", "com.apple.Safari", et::otherMouseUp,
       3, kBackBit, true, false, false, RuleVerdict::pass(), kBackBit},
      {"an application left alone", "com.apple.Safari", et::otherMouseDown, 3, 0, false, true,
       false, RuleVerdict::pass(), 0},
      {"a layout without brackets", "com.apple.Safari", et::otherMouseDown, 3, 0, false, false,
       true, RuleVerdict::pass(), 0},
      {"Xcode needs no brackets", "com.apple.dt.Xcode", et::otherMouseDown, 3, 0, false, false,
       true, RuleVerdict::post(xcodeBack), kBackBit},
      {"not a button event", "com.apple.Safari", et::scrollWheel, 3, 0, false, false, false,
       RuleVerdict::pass(), 0},
  };
  for (const Case& c : cases) {
    SwitchesInForce in = inApp(c.app);
    // Buttons are on unless the case switches them off, and the brackets are removed only for
    // noBrackets.
    in.switches.buttons = !c.buttonsOff;
    in.switches.leftAlone = c.leftAlone;
    if (c.noBrackets) in.switches.brackets.reset();
    // Timestamp 0 and only the button number set: the rule reads no other field of the event.
    sim::SessionEvent event(c.type, 0);
    event.setIntegerField(platform::field::mouseEventButtonNumber, c.button);
    // decide is pure, returning the verdict together with the next state, and both are checked.
    const SideButtonStep step =
        SideButtonRule::decide(SideButtonState{c.swallowedBefore}, c.type, event, in);
    EXPECT_EQ(step.verdict, c.verdict) << c.name;
    EXPECT_EQ(step.next.swallowed, c.swallowedAfter) << c.name;
  }
}

}  // namespace
}  // namespace tollwick
