/*
 * These tests cover how the back/forward keys are found as the key codes that type '[' and ']'
 * with Command held. bracketKeys is checked over every layout the session offers. findKeyCode and
 * translateKey are checked against a layout that puts the brackets on several codes.
 * MouseTap::refreshBrackets stores the answer in the switches, falls back to the ASCII-capable
 * layout when the current one has none, and logs only when the answer changes.
 */
#include "input/bracket_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/mouse_tap.h"
#include "tests/helpers/tap_session.h"

namespace tollwick {
namespace {

TEST(BracketKeysTest, EverySessionLayoutWithCommandHeld) {
  struct Case {
    const char* layout;
    std::optional<Brackets> brackets;
  } cases[] = {
      {"U.S.", Brackets{33, 30}},
      {"Dvorak", Brackets{27, 24}},
      {"Dvorak - QWERTY ⌘", Brackets{33, 30}},  // Command switches to QWERTY
      {"Italian", std::nullopt},
      {"Russian", std::nullopt},
  };
  sim::SessionTextInput text;
  // This fails as soon as the session offers a layout without a case here.
  ASSERT_EQ(text.layouts().size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    ASSERT_TRUE(text.selectLayout(c.layout));
    auto source = text.copyCurrentKeyboardLayoutInputSource();
    EXPECT_EQ(bracketKeys(text, *source), c.brackets);
  }
}

// A layout table whose bracket keys sit on several codes, to see which wins.
struct TwoBrackets : sim::SessionTextInput {
  // '[' sits on codes 10, 33 and 40 and ']' on 5 and 50. Code 7 types two units. Every other code
  // is left to the session's layouts.
  platform::KeyTranslation translate(const platform::Data& layout, std::uint16_t keyCode,
                                     platform::KeyAction action, std::uint32_t modifiers,
                                     std::uint32_t keyboardType, std::uint32_t options,
                                     std::uint32_t& dead, std::size_t maxLength) override {
    if (keyCode == 10 || keyCode == 33 || keyCode == 40) return {0, u"["};
    if (keyCode == 5 || keyCode == 50) return {0, u"]"};
    if (keyCode == 7) return {0, u"]]"};
    return SessionTextInput::translate(layout, keyCode, action, modifiers, keyboardType, options,
                                       dead, maxLength);
  }
};

TEST(BracketKeysTest, PreferredCodeFirstThenTheLowestAndOnlySingleUnits) {
  TwoBrackets text;
  auto source = text.copyCurrentKeyboardLayoutInputSource();
  auto layout = *text.unicodeKeyLayoutData(*source);
  // The preferred code wins when it types the character. Otherwise the lowest code that does wins:
  // '[' with 30 preferred gives 10, and ']' with 31 preferred gives 5, not 50.
  EXPECT_EQ(findKeyCode(text, u'[', 33, layout, 40), 33);
  EXPECT_EQ(findKeyCode(text, u'[', 30, layout, 40), 10);
  EXPECT_EQ(findKeyCode(text, u']', 31, layout, 40), 5);
  // Only a single UTF-16 unit counts, so "]]" gives nothing.
  EXPECT_EQ(translateKey(text, 7, layout, 40), std::nullopt);  // two units
  EXPECT_EQ(findKeyCode(text, u'§', 30, layout, 40), std::nullopt);
  platform::Data garbage{1, 2, 3};
  EXPECT_EQ(translateKey(text, 0, garbage, 40), std::nullopt);
}

struct RefreshBracketsTest : ::testing::Test {
  // This switches the layout, refreshes, and reads the brackets back from a copy of the switches
  // in force.
  std::optional<Brackets> select(const std::string& layout) {
    EXPECT_TRUE(s.textInput.selectLayout(layout));
    mouseTap.refreshBrackets();
    return mouseTap.copySwitches().brackets;
  }
  testing::TapSession s;
  MouseTap mouseTap{s.server, s.threads, s.textInput, s.timeBase, s.logger};
};

TEST_F(RefreshBracketsTest, FallsBackToTheAsciiLayoutAndLogsOnlyChanges) {
  struct Step {
    const char* layout;
    std::optional<Brackets> brackets;
    const char* logged;  // null: nothing
  } steps[] = {
      {"U.S.", Brackets{33, 30}, nullptr},  // as at start
      {"Dvorak", Brackets{27, 24}, "back/forward keys: 27 24"},
      {"Dvorak", Brackets{27, 24}, nullptr},
      {"Russian", Brackets{27, 24}, nullptr},  // the ASCII-capable Dvorak
      {"Dvorak - QWERTY ⌘", Brackets{33, 30}, "back/forward keys: 33 30"},
      {"Russian", Brackets{33, 30}, nullptr},
      {"Italian", std::nullopt, "back/forward keys: none in this layout"},
      {"Russian", std::nullopt, nullptr},  // Italian has none either
      {"U.S.", Brackets{33, 30}, "back/forward keys: 33 30"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.layout);
    // The log is cleared every step, so each step sees only its own refresh's message. Russian
    // after Dvorak keeps 27 24 without a message, and Russian after Italian stays none.
    s.log.clear();
    EXPECT_EQ(select(step.layout), step.brackets);
    auto want = step.logged ? std::vector<std::string>{step.logged} : std::vector<std::string>{};
    EXPECT_EQ(s.log.messages(), want);
  }
}

}  // namespace
}  // namespace tollwick
