// The wheel's own settings through the real tap: lines a notch, characters a
// tilt, Control with a notch zooming, the system's zoom standing first, and
// the applications left alone.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "input/mouse_tap.h"
#include "input/zoom_apps.h"
#include "input/zoom_keys.h"
#include "tests/helpers/tap_session.h"
#include "tests/helpers/tap_switches.h"

namespace tollwick {
namespace {

namespace et = platform::event_type;
constexpr platform::EventFlags kCmd = platform::flag::command;
constexpr platform::EventFlags kCtrl = platform::flag::control;
constexpr const char* kSafari = "com.apple.Safari";

using testing::Key;

// Lines and points of each axis, as the application got one wheel event.
using Wheel = std::array<std::int64_t, 4>;

// Command-= and Command-- while the user holds Control.
const std::vector<Key> kZoomIn{
    {55, true, kCtrl | kCmd}, {24, true, kCmd}, {24, false, kCmd}, {55, false, kCtrl}};
// The same as kZoomIn around key 27, the zoom-out key of the default ZoomKeys.
const std::vector<Key> kZoomOut{
    {55, true, kCtrl | kCmd}, {27, true, kCmd}, {27, false, kCmd}, {55, false, kCtrl}};

// The defaults describe Safari at 3 lines and 3 characters, Control zoom on, no system zoom
// modifiers, nothing left alone, default zoom keys, natural scrolling off and nothing held, so
// each case names only what differs. dy is the notch and dx the tilt; wheel and keys are what the
// application must receive.
struct WheelCase {
  const char* name;
  std::string app = kSafari;
  int lines = 3, characters = 3;
  bool controlZoom = true;
  platform::EventFlags systemZoom = 0;
  std::vector<std::string> leftAlone = {};
  std::optional<ZoomKeys> zoomKeys = ZoomKeys{};
  bool natural = false;
  platform::EventFlags held = 0;
  int dy = 0, dx = 0;
  std::vector<Wheel> wheel = {};
  std::vector<Key> keys = {};
};

struct WheelSettingsTest : ::testing::Test {
  WheelSettingsTest() {
    // The server's received log asks this lambda for the frontmost application, so setting front
    // per case files that case's events under its application.
    s.server.received().setFrontmost([this] { return front; });
  }
  void TearDown() override { mouseTap.stop(); }

  testing::TapSession s;
  std::string front = kSafari;
  // Declared after the session and front, so MouseTap is built from an existing TapSession.
  MouseTap mouseTap{s.server, s.threads, s.textInput, s.timeBase, s.logger};
};

TEST_F(WheelSettingsTest, NotchesTiltsZoomAndAppsLeftAlone) {
  // Lines multiply the notch and points are 10 a line: 5 lines give {5, 50}, and with natural on a
  // notch of -1 at 100 lines gives {-100, -1000}. With Control, dy 1 zooms in and -1 zooms out
  // whether natural scrolling is on or not. A Safari left alone gets the raw notch, {1, 10} though
  // lines is 5, and Control scrolls there instead of zooming. A system zoom on Control alone gives
  // a scaled scroll.
  const WheelCase cases[] = {
      {.name = "defaults: 3 lines", .dy = 1, .wheel = {{3, 30, 0, 0}}},
      {.name = "5 lines a notch", .lines = 5, .dy = 1, .wheel = {{5, 50, 0, 0}}},
      {.name = "100 lines, natural on",
       .lines = 100,
       .natural = true,
       .dy = -1,
       .wheel = {{-100, -1000, 0, 0}}},
      {.name = "characters a tilt", .characters = 10, .dx = -1, .wheel = {{0, 0, -10, -100}}},
      {.name = "both axes take their own count",
       .lines = 1,
       .characters = 20,
       .dy = 1,
       .dx = 1,
       .wheel = {{1, 10, 20, 200}}},
      {.name = "Control, wheel away: zoom in", .held = kCtrl, .dy = 1, .keys = kZoomIn},
      {.name = "Control, toward: zoom out", .held = kCtrl, .dy = -1, .keys = kZoomOut},
      {.name = "natural on, wheel away still zooms in",
       .natural = true,
       .held = kCtrl,
       .dy = 1,
       .keys = kZoomIn},
      {.name = "Dvorak's zoom keys",
       .zoomKeys = ZoomKeys{30, 39},
       .held = kCtrl,
       .dy = 1,
       .keys = {{55, true, kCtrl | kCmd}, {30, true, kCmd}, {30, false, kCmd}, {55, false, kCtrl}}},
      {.name = "a layout without zoom keys scrolls",
       .zoomKeys = std::nullopt,
       .held = kCtrl,
       .dy = 1,
       .wheel = {{3, 30, 0, 0}}},
      {.name = "Control outside the zoom table scrolls",
       .app = "com.example.Game",
       .held = kCtrl,
       .dy = 1,
       .wheel = {{3, 30, 0, 0}}},
      {.name = "an editor with its own buttons is not in the zoom table",
       .app = "com.microsoft.VSCode",
       .held = kCtrl,
       .dy = 1,
       .wheel = {{3, 30, 0, 0}}},
      {.name = "ControlZoom off scrolls",
       .controlZoom = false,
       .held = kCtrl,
       .dy = 1,
       .wheel = {{3, 30, 0, 0}}},
      {.name = "Control with Command is not a zoom",
       .held = kCtrl | kCmd,
       .dy = 1,
       .wheel = {{3, 30, 0, 0}}},
      {.name = "a Control tilt is not a zoom", .held = kCtrl, .dx = 1, .wheel = {{0, 0, 3, 30}}},
      {.name = "the system zooms the screen with Control: Tollwick stands back",
       .systemZoom = kCtrl,
       .held = kCtrl,
       .dy = 1,
       .wheel = {{3, 30, 0, 0}}},
      {.name = "the system zooms with Command: Control still zooms Safari",
       .systemZoom = kCmd,
       .held = kCtrl,
       .dy = 1,
       .keys = kZoomIn},
      {.name = "the system zooms with Control and Option: Control alone zooms Safari",
       .systemZoom = kCtrl | platform::flag::alternate,
       .held = kCtrl,
       .dy = -1,
       .keys = kZoomOut},
      {.name = "left alone: the raw notch",
       .lines = 5,
       .leftAlone = {"com.example.Game", kSafari},
       .dy = 1,
       .wheel = {{1, 10, 0, 0}}},
      {.name = "left alone: Control with the raw notch",
       .leftAlone = {kSafari},
       .held = kCtrl,
       .dy = -1,
       .wheel = {{-1, -10, 0, 0}}},
      {.name = "another app left alone changes nothing here",
       .lines = 5,
       .leftAlone = {"com.example.Game"},
       .dy = 1,
       .wheel = {{5, 50, 0, 0}}},
  };
  // The tap is updated once; every case then sets each switch the cases vary, so its outcome does
  // not hang on the case before.
  mouseTap.update();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    front = c.app;
    testing::setFrontmostApp(mouseTap, c.app);
    testing::setNaturalScrolling(mouseTap, c.natural);
    // The simulated devices keep a natural-scrolling setting of their own, set to the case's value
    // as well.
    s.server.devices().setNaturalScrolling([natural = c.natural] { return natural; });
    testing::setScrollCounts(mouseTap, c.lines, c.characters);
    testing::setControlZoom(mouseTap, c.controlZoom);
    testing::setSystemZoomModifiers(mouseTap, c.systemZoom);
    testing::setLeftAloneApps(mouseTap, c.leftAlone);
    testing::setZoomKeys(mouseTap, c.zoomKeys);
    s.server.devices().setHeldModifiers(c.held);
    // Cleared just before the wheel turns, so only this case's events are compared.
    s.server.received().clear();
    s.server.devices().scrollWheel(c.dy, c.dx);
    std::vector<Wheel> wheel;
    auto got = s.server.received().events(c.app);
    // Only scrollWheel events go into wheel; key events are compared apart, so a zoom case expects
    // no wheel event at all.
    for (const auto& e : got)
      if (e.type == et::scrollWheel)
        wheel.push_back({e.deltaAxis1, e.pointDeltaAxis1, e.deltaAxis2, e.pointDeltaAxis2});
    EXPECT_EQ(wheel, c.wheel);
    EXPECT_EQ(testing::keysIn(got), c.keys);
    // Control is let go before the next case sets its own modifiers.
    s.server.devices().setHeldModifiers(0);
  }
}

TEST_F(WheelSettingsTest, TrackpadsAndSideButtonsOfAnAppLeftAlonePassAsTheyCame) {
  mouseTap.update();
  testing::setFrontmostApp(mouseTap, std::string(kSafari));
  testing::setScrollCounts(mouseTap, 20, 20);
  s.server.devices().setHeldModifiers(kCtrl);
  // A trackpad's continuous scroll with Control held and 20 lines set must reach Safari as
  // continuous wheel events only.
  s.server.devices().scrollTrackpad(100, 0);
  std::int64_t points = 0;
  for (const auto& e : s.received()) {
    EXPECT_EQ(e.type, et::scrollWheel);
    EXPECT_EQ(e.isContinuous, 1);
    points += e.pointDeltaAxis1;
  }
  EXPECT_EQ(points, 100);  // the pad's own points, not 20 lines

  // Left alone, the back button is no longer Command-[; taken off the list, it is again.
  testing::setLeftAloneApps(mouseTap, {kSafari});
  s.server.devices().setHeldModifiers(0);
  s.server.received().clear();
  // Left alone, button 3 arrives as its own down and up.
  s.server.devices().pressButton(3);
  auto got = s.received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].type, et::otherMouseDown);
  EXPECT_EQ(got[1].type, et::otherMouseUp);
  testing::setLeftAloneApps(mouseTap, {});
  s.server.received().clear();
  s.server.devices().pressButton(3);
  // Off the list again, the press becomes four keys, the second of them 33, Safari's back key.
  ASSERT_EQ(s.received().size(), 4u);
  EXPECT_EQ(s.received()[1].keyCode, 33);
}

TEST_F(WheelSettingsTest, TheZoomKeysFollowTheLayout) {
  for (auto [layout, keys] :
       {std::pair<const char*, std::optional<ZoomKeys>>{"Dvorak", ZoomKeys{30, 39}},
        {"Italian", std::nullopt},
        {"U.S.", ZoomKeys{24, 27}}}) {
    ASSERT_TRUE(s.textInput.selectLayout(layout));
    // refreshBrackets reads the selected layout again, and the zoom keys in the copied switches
    // follow it, none for Italian.
    mouseTap.refreshBrackets();
    EXPECT_EQ(mouseTap.copySwitches().zoomKeys, keys) << layout;
  }
}

// A layout that types "+" but no "=" zooms in with the "+" key.
struct PlusWithoutEqual : sim::SessionTextInput {
  platform::KeyTranslation translate(const platform::Data& layout, std::uint16_t keyCode,
                                     platform::KeyAction action, std::uint32_t modifiers,
                                     std::uint32_t keyboardType, std::uint32_t options,
                                     std::uint32_t& dead, std::size_t maxLength) override {
    // Only key codes 24 and 30 are overridden: 24 types a character that is neither '=' nor '+',
    // 30 types '+', and every other key falls through to the session's own translation.
    if (keyCode == 24) return {0, u"\u00EC"};
    if (keyCode == 30) return {0, u"+"};
    return SessionTextInput::translate(layout, keyCode, action, modifiers, keyboardType, options,
                                       dead, maxLength);
  }
};

TEST(ZoomKeysTest, PlusWhereNoKeyTypesEqual) {
  PlusWithoutEqual text;
  auto source = text.copyCurrentKeyboardLayoutInputSource();
  // With no key typing '=', zoom-in falls to the '+' key 30, while zoom-out keeps 27 from the
  // session's layout.
  EXPECT_EQ(zoomKeys(text, *source), (ZoomKeys{30, 27}));
}

TEST(ZoomKeysTest, EverySessionLayoutWithCommandHeldAndTheTable) {
  struct Case {
    const char* layout;
    std::optional<ZoomKeys> keys;
  } cases[] = {
      {"U.S.", ZoomKeys{24, 27}},
      {"Dvorak", ZoomKeys{30, 39}},
      {"Dvorak - QWERTY ⌘", ZoomKeys{24, 27}},  // Command switches to QWERTY
      {"Italian", std::nullopt},                // "+" but no "-"
      {"Russian", ZoomKeys{24, 27}},
  };
  sim::SessionTextInput text;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    // Each layout is selected and then read back through the current input source that zoomKeys is
    // given.
    ASSERT_TRUE(text.selectLayout(c.layout));
    auto source = text.copyCurrentKeyboardLayoutInputSource();
    EXPECT_EQ(zoomKeys(text, *source), c.keys);
  }
  for (const char* id : {"com.apple.Safari", "com.google.Chrome", "com.microsoft.Word",
                         "com.apple.iWork.Pages", "com.apple.Preview", "com.apple.finder",
                         "com.apple.mail", "com.apple.Notes", "com.apple.TextEdit"})
    EXPECT_TRUE(zoomsWithCommandKeys(id)) << id;
  // The zoom table matches identifiers exactly: lowercase Safari, an unknown game, Xcode and the
  // empty string are outside it.
  for (const char* id : {"com.apple.safari", "com.example.Game", "com.apple.dt.Xcode", ""})
    EXPECT_FALSE(zoomsWithCommandKeys(id)) << id;
}

}  // namespace
}  // namespace tollwick
