// The autoscroll decision as one table of scenarios: each a list of events
// with what the rule answers for each, on the copied switches, without threads.
#include "input/autoscroll_rule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input/autoscroll_apps.h"

namespace tollwick {
namespace {

namespace et = platform::event_type;
using Action = AutoscrollAction;
using Phase = AutoscrollState::Phase;

// The table's tick: in every scenario a tick passes. It is the step where a switch change shows up
// as an action, with no mouse or key event to carry it.
constexpr platform::EventType kTick = 0;

struct Step {
  AutoscrollInput input;
  // Whether the rule lets the event through; false means it is swallowed.
  bool pass;
  Action action = Action::none;
  // Applied to the switches before this step.
  bool scrollOff = false, autoscrollOff = false, otherApp = false, endFromOutside = false;
};

// Fields not given are zero. The autorepeat flag keeps its default unless set afterwards, as
// escape() does.
AutoscrollInput in(platform::EventType type, std::int64_t button = 0, platform::Point at = {},
                   std::uint16_t key = 0) {
  return {type, button, at, key};
}
// Button 2 is the middle button here. The default point (100, 100) is where most runs start.
AutoscrollInput press(double x = 100, double y = 100) {
  return in(et::otherMouseDown, 2, {x, y});
}
AutoscrollInput release(double x = 100, double y = 100) {
  return in(et::otherMouseUp, 2, {x, y});
}
AutoscrollInput drag(double x, double y) {
  return in(et::otherMouseDragged, 2, {x, y});
}
// The type picks key-down or key-up. The autorepeat flag marks the repeats of a held key, which
// the table expects to be swallowed with the press that ended a run.
AutoscrollInput escape(platform::EventType type = et::keyDown, bool autorepeat = false) {
  AutoscrollInput key = in(type, 0, {}, platform::key_code::escape);
  key.autorepeat = autorepeat;
  return key;
}
const AutoscrollInput kTickInput = in(kTick);

// app is the frontmost bundle id for the whole case unless a step sets otherApp. endPhase is the
// phase expected after the last step.
struct RuleCase {
  const char* name;
  std::vector<Step> steps;
  std::string app = "com.apple.Safari";
  bool leftAlone = false;
  Phase endPhase = Phase::idle;
};

const std::vector<RuleCase> kCases = {
    {"a release within a few points is a click, delivered as one",
     {{press(), false}, {drag(103, 102), false}, {release(103, 102), false, Action::click}}},
    {"moving past the distance scrolls; the press and release never come",
     {{press(), false},
      {drag(104, 100), false},
      {drag(105, 100), false, Action::begin},
      {drag(300, 400), false},
      {kTickInput, true},
      {release(300, 400), false, Action::end},
      {in(et::otherMouseDown, 3), true},
      {in(et::otherMouseUp, 3), true}}},
    {"another button's press ends the run and is swallowed with its release",
     {{press(), false},
      {drag(150, 100), false, Action::begin},
      {in(et::leftMouseDown), false, Action::end},
      {in(et::leftMouseUp), false},
      {release(), false},
      {in(et::leftMouseDown), true},
      {in(et::leftMouseUp), true}}},
    {"another button while held drops the click",
     {{press(), false},
      {in(et::rightMouseDown), false},
      {in(et::rightMouseUp), false},
      {release(), false}}},
    {"Escape ends the run and is swallowed with its repeats and key-up; other keys pass",
     {{press(), false},
      {drag(150, 100), false, Action::begin},
      {in(et::keyDown), true},
      {in(et::keyUp), true},
      {escape(), false, Action::end},
      {escape(et::keyDown, true), false},
      {release(), false},
      {escape(et::keyUp), false},
      {escape(), true},
      {escape(et::keyUp), true}}},
    {"Escape's key-up is swallowed even when a new run has begun",
     {{press(), false},
      {drag(150, 100), false, Action::begin},
      {escape(), false, Action::end},
      {release(), false},
      {press(), false},
      {drag(150, 100), false, Action::begin},
      {escape(et::keyUp), false},
      {release(), false, Action::end}}},
    {"an Escape key-up that never came: the next press is the application's",
     {{press(), false},
      {drag(150, 100), false, Action::begin},
      {escape(), false, Action::end},
      {release(), false},
      {escape(), true},
      {escape(et::keyUp), true}}},
    {"another frontmost application ends the run on the next tick",
     {{press(), false},
      {drag(150, 100), false, Action::begin},
      {kTickInput, true, Action::end, false, false, true},
      {release(), false}}},
    {"Scroll off ends the run",
     {{press(), false},
      {drag(150, 100), false, Action::begin},
      {kTickInput, true, Action::end, true},
      {release(), false}}},
    {"Autoscroll off ends a hold: no click comes",
     {{press(), false}, {kTickInput, true, Action::none, false, true}, {release(), false}}},
    {"an end from outside (sleep, quit) ends the run",
     {{press(), false},
      {drag(150, 100), false, Action::begin},
      {kTickInput, true, Action::end, false, false, false, true},
      {release(), false}}},
    {"a press without a release between starts afresh",
     {{press(), false},
      {drag(150, 100), false, Action::begin},
      {press(200, 200), false, Action::end},
      {release(201, 200), false, Action::click}}},
    {"still scrolling after the ticks",
     {{press(), false}, {drag(100, 300), false, Action::begin}, {kTickInput, true}},
     "com.apple.Safari",
     false,
     Phase::scrolling},
    {"an application that drags with the middle button gets the raw press",
     {{press(), true}, {drag(300, 300), true}, {release(), true}},
     "com.blender.blender"},
    {"an application left alone gets the raw press",
     {{press(), true}, {drag(300, 300), true}, {release(), true}},
     "com.apple.Safari",
     true},
    {"other buttons and idle keys pass",
     {{in(et::otherMouseDown, 3), true},
      {in(et::otherMouseUp, 3), true},
      {in(et::leftMouseDown), true},
      {escape(), true},
      {escape(et::keyUp), true}}},
};

TEST(AutoscrollRuleTest, Scenarios) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case starts from default switches and an idle state, so no case sees another's
    // leftovers.
    Switches switches;
    switches.frontmostApp = std::make_shared<const std::string>(c.app);
    switches.leftAlone = c.leftAlone;
    AutoscrollState state;
    std::uint64_t now = 1000;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const Step& step = c.steps[i];
      // Switch changes are applied before the step's decision. The rule must notice them on the
      // very event that follows, which in the table is a tick.
      if (step.scrollOff) switches.scroll = false;
      if (step.autoscrollOff) switches.autoscroll = false;
      // Finder is not in the autoscroll table, so from here autoscrollsIn also answers false.
      if (step.otherApp)
        switches.frontmostApp = std::make_shared<const std::string>("com.apple.finder");
      // Only the count changes. The rule is expected to read a changed count as an end from
      // outside.
      if (step.endFromOutside) ++switches.autoscrollEnds;
      // The time moves 10 each step, 1010, 1020 and so on, so every decision sees a later moment.
      // autoscrollsIn is asked afresh for the current frontmost app.
      auto result = decideAutoscroll(state, step.input, switches,
                                     autoscrollsIn(*switches.frontmostApp), now += 10);
      EXPECT_EQ(result.pass, step.pass);
      EXPECT_EQ(result.action, step.action);
      // The next state is threaded through, so each step decides on what the earlier steps left.
      state = result.next;
    }
    EXPECT_EQ(state.phase, c.endPhase);
    // Nothing is left to drop once every button is up again.
    if (c.endPhase == Phase::idle) {
      EXPECT_EQ(state.dropRelease, 0u);
      EXPECT_FALSE(state.dropEscapeUp);
    }
  }
}

TEST(AutoscrollRuleTest, TheTableHoldsReadersAndLeavesDraggingAppsOut) {
  for (const char* app :
       {"com.apple.Safari", "com.google.Chrome", "com.microsoft.Word", "com.apple.iWork.Pages",
        "com.apple.mail", "com.apple.Notes", "com.apple.Preview", "com.apple.TextEdit"})
    EXPECT_TRUE(autoscrollsIn(app)) << app;
  // The lookup is case-sensitive: "com.apple.safari" fails where "com.apple.Safari" passes.
  for (const char* app : {"com.blender.blender", "com.autodesk.fusion360",
                          "com.microsoft.rdc.macos", "com.apple.finder", "com.apple.safari", ""})
    EXPECT_FALSE(autoscrollsIn(app)) << app;
}

// The tap skips the rule for the events autoscrollLeavesAlone names: for each
// of them the rule must indeed pass and keep its state, under any switches.
TEST(AutoscrollRuleTest, WhatTheTapSkipsTheRuleWouldHaveLeftAlone) {
  // States 0 to 4 each wait to drop the release of one button. States 5 and 6 are held and
  // scrolling, and all seven are tied to Safari. The two pushed after have no app: one idle and
  // one waiting for an Escape key-up.
  std::vector<AutoscrollState> states(7);
  // One bit per button, so states[3].dropRelease is 8.
  for (std::uint32_t b = 0; b < 5; ++b) states[b].dropRelease = 1u << b;
  states[5].phase = Phase::held;
  states[6].phase = Phase::scrolling;
  Switches switches;
  switches.frontmostApp = std::make_shared<const std::string>("com.apple.Safari");
  for (auto& state : states) state.app = switches.frontmostApp;
  states.push_back(AutoscrollState{});
  AutoscrollState escapeStillDown;
  escapeStillDown.dropEscapeUp = true;
  states.push_back(escapeStillDown);
  // The count proves the skip list was not empty, so the checks below ran at least once.
  int skipped = 0;
  for (const AutoscrollState& state : states)
    for (platform::EventType type :
         {et::leftMouseDown, et::leftMouseUp, et::rightMouseDown, et::rightMouseUp,
          et::otherMouseDown, et::otherMouseUp, et::otherMouseDragged, et::keyDown, et::keyUp})
      for (std::int64_t button = 0; button < 5; ++button) {
        if (!autoscrollLeavesAlone(state, type, button)) continue;
        ++skipped;
        // Every input carries the Escape key code and the autorepeat flag. A skipped key event is
        // thus checked as if it were an Escape repeat.
        const AutoscrollInput input{type, button, {50, 50}, platform::key_code::escape, true};
        const AutoscrollStep step = decideAutoscroll(state, input, switches, true, 1000);
        SCOPED_TRACE(testing::Message()
                     << "type " << type << " button " << button << " drop " << state.dropRelease);
        EXPECT_TRUE(step.pass);
        EXPECT_EQ(step.action, Action::none);
        EXPECT_EQ(step.next.phase, state.phase);
        EXPECT_EQ(step.next.dropRelease, state.dropRelease);
        EXPECT_EQ(step.next.app, state.app);
        EXPECT_EQ(step.next.dropEscapeUp, state.dropEscapeUp);
      }
  EXPECT_GT(skipped, 0);
  // What it must not skip: a middle press, and a release still to be dropped.
  EXPECT_FALSE(autoscrollLeavesAlone(AutoscrollState{}, et::otherMouseDown, kMiddleButton));
  // states[3] still has button 3's release to drop; skipping it would let that release through.
  EXPECT_FALSE(autoscrollLeavesAlone(states[3], et::otherMouseUp, 3));
  // autoscrollLeavesAlone sees no key code, so while scrolling it cannot tell Escape from other
  // keys. A key-down must reach the rule.
  EXPECT_FALSE(autoscrollLeavesAlone(states[6], et::keyDown, 0));
}

}  // namespace
}  // namespace tollwick
