// The switch row: its layout, clicks and accessibility press, and the
// switch's drawing, both as calls on the graphics context and as pixels.
#include "menubar/switch_row.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sim/ui/cairo_graphics_context.h"
#include "sim/ui/session_status_bar.h"
#include "sim/ui/view_layout.h"

namespace tollwick {
namespace {

using platform::Color;
using platform::ColorRole;
using platform::Path;
using ::testing::_;
using ::testing::InSequence;

// Stands in for the drawing target so a test can require exact drawing calls, their arguments and
// their order, with no pixels produced.
class MockGraphicsContext : public platform::GraphicsContext {
 public:
  MOCK_METHOD(platform::Appearance, appearance, (), (const, override));
  MOCK_METHOD(void, saveGState, (), (override));
  MOCK_METHOD(void, restoreGState, (), (override));
  MOCK_METHOD(void, translate, (double, double), (override));
  MOCK_METHOD(void, clipToRect, (const platform::Rect&), (override));
  MOCK_METHOD(void, setShadow, (const std::optional<platform::Shadow>&), (override));
  MOCK_METHOD(void, setLineWidth, (double), (override));
  MOCK_METHOD(void, fill, (const Path&, const Color&), (override));
  MOCK_METHOD(void, stroke, (const Path&, const Color&), (override));
  MOCK_METHOD(void, drawText,
              (const std::string&, const platform::Rect&, const platform::Font&, const Color&,
               platform::TextAlignment),
              (override));
  MOCK_METHOD(platform::Size, textSize, (const std::string&, const platform::Font&), (override));
};

// One switch state and what drawing it should produce: the track colour, the knob's left edge and
// the knob's white alpha.
struct DrawCase {
  bool on, enabled;
  Color track;
  double knobX;
  double knobAlpha;
};

class SwitchDrawing : public ::testing::TestWithParam<DrawCase> {};

TEST_P(SwitchDrawing, TrackThenKnobWithItsShadowOnly) {
  const auto& c = GetParam();
  AccentSwitch toggle;
  toggle.setFrame({0, 0, 32, 18});
  toggle.isOn = c.on;
  toggle.isEnabled = c.enabled;
  MockGraphicsContext g;
  // InSequence makes the expected calls ordered, so the shadow must be set after saveGState and
  // cleared by restoreGState around the knob fill only, leaving the track unshadowed.
  InSequence order;
  // The track is inset half a point from the 32x18 frame, giving 31x17 with radius 8.5, half its
  // height, so its ends are fully round.
  EXPECT_CALL(g, fill(Path::roundedRect({0.5, 0.5, 31, 17}, 8.5, 8.5), c.track));
  EXPECT_CALL(g, saveGState());
  EXPECT_CALL(g, setShadow(std::optional<platform::Shadow>(
                     platform::Shadow{Color::black(0.25), {0, -0.5}, 1})));
  // The 13-point knob sits 2.5 in from either end: 2.5 when off, 32 - 2.5 - 13 = 16.5 when on.
  EXPECT_CALL(g, fill(Path::oval({c.knobX, 2.5, 13, 13}), Color::white(c.knobAlpha)));
  EXPECT_CALL(g, restoreGState());
  toggle.drawRect(g, toggle.bounds());
}

// Off uses the quaternary label colour and on uses the accent; disabled scales the track alpha to
// 0.35 and the knob to 0.7.
INSTANTIATE_TEST_SUITE_P(
    States, SwitchDrawing,
    ::testing::Values(
        DrawCase{false, true, Color::byRole(ColorRole::quaternaryLabel), 2.5, 1.0},
        DrawCase{true, true, Color::byRole(ColorRole::controlAccent), 16.5, 1.0},
        DrawCase{false, false, Color::byRole(ColorRole::quaternaryLabel).withAlpha(0.35), 2.5, 0.7},
        DrawCase{true, false, Color::byRole(ColorRole::controlAccent).withAlpha(0.35), 16.5, 0.7}));

// Each value the row hands its callback is appended to actions, so tests can check how many times
// it fired and with what.
class SwitchRowTest : public ::testing::Test {
 protected:
  sim::SessionStatusBar ui;
  std::vector<bool> actions;
  std::shared_ptr<SwitchRow> row =
      std::make_shared<SwitchRow>(ui, "Scroll Wheel", [this](bool on) { actions.push_back(on); });
};

TEST_F(SwitchRowTest, LaysOutAtAnyWidthWithTheInsets) {
  EXPECT_EQ(row->frame(), (platform::Rect{0, 0, 220, 28}));
  EXPECT_EQ(row->autoresizingMask(), platform::kViewWidthSizable);
  for (double width : {220.0, 300.0}) {
    auto result = sim::layoutView(*row, width);
    EXPECT_EQ(result.unresolved + result.violated, 0);
    // Trailing inset 16 and toggle width 32: at width 220 the toggle starts at 172, and y 5
    // centres its 18 points in the 28-point row.
    EXPECT_EQ(row->toggle->frame(), (platform::Rect{width - 16 - 32, 5, 32, 18}));
    EXPECT_EQ(row->label->frame().x, 16);
    EXPECT_DOUBLE_EQ(row->label->frame().midY(), 14);
  }
  EXPECT_EQ(row->label->font(), platform::Font::menuFont(0));
  // Too narrow for the label and the gap: the one inequality is broken.
  EXPECT_EQ(sim::layoutView(*row, 100).violated, 1);
}

// Clicking the label at x 20 flips on to off and reports false; the press flips back and reports
// true. Disabled, a click at x 190, inside the toggle, changes nothing.
TEST_F(SwitchRowTest, ClicksAndPressesFlipBeforeTheActionUnlessDisabled) {
  row->setState(true, true);
  EXPECT_EQ(row->accessibilityValue(), true);
  row->mouseUp({20, 14});  // on the label
  EXPECT_FALSE(row->toggle->isOn);
  EXPECT_TRUE(row->accessibilityPerformPress());
  EXPECT_EQ(actions, (std::vector<bool>{false, true}));

  row->setState(false, false);
  EXPECT_FALSE(row->isAccessibilityEnabled());
  EXPECT_EQ(row->label->textColor(), Color::byRole(ColorRole::disabledControlText));
  row->mouseUp({190, 14});
  EXPECT_FALSE(row->accessibilityPerformPress());
  EXPECT_FALSE(row->toggle->isOn);
  EXPECT_EQ(actions.size(), 2u);
}

// Pixels of a drawn row: where the knob sits, and the fading when disabled.
TEST_F(SwitchRowTest, RenderedKnobSitsRightWhenOnAndFadesWhenDisabled) {
  sim::layoutView(*row, 220);
  auto render = [&](bool on, bool enabled) {
    row->setState(on, enabled);
    // Renders at scale 2 in the light appearance, so colours and alphas are fixed for the pixel
    // checks.
    auto g = std::make_unique<sim::CairoGraphicsContext>(platform::Size{220, 28}, 2,
                                                         platform::Appearance::light);
    sim::drawView(*row, *g);
    return g;
  };
  // Points relative to the toggle at x 172: knob centres are 2.5 + 6.5 = 9 when off and 16.5 + 6.5
  // = 23 when on; x 175 is track only while the knob is right.
  const platform::Point knobOff{172 + 9, 14}, knobOn{172 + 23, 14}, trackLeft{172 + 3, 14};
  auto on = render(true, true);
  EXPECT_EQ(on->pixelAt(knobOn), (platform::Rgba{1, 1, 1, 1}));
  EXPECT_LT(on->pixelAt(knobOff).red, 0.1);  // accent blue under the left end
  EXPECT_DOUBLE_EQ(on->pixelAt(trackLeft).alpha, 1);
  auto off = render(false, true);
  EXPECT_EQ(off->pixelAt(knobOff), (platform::Rgba{1, 1, 1, 1}));
  EXPECT_LT(off->pixelAt(knobOn).alpha, 0.2);  // a faint track
  auto disabled = render(true, false);
  EXPECT_NEAR(disabled->pixelAt(trackLeft).alpha, 0.35, 0.01);
  // A 0.7 knob over the 0.35 track composites to about 0.7 + 0.35 × 0.3 ≈ 0.8, hence the bounds.
  EXPECT_LT(disabled->pixelAt(knobOn).alpha, 0.9);
  EXPECT_GT(disabled->pixelAt(knobOn).alpha, 0.7);
  // The label is drawn too.
  int inked = 0;
  // Counts half-point samples along the row's midline from the label's left inset that are more
  // than half opaque.
  for (double x = 16; x < 120; x += 0.5) inked += on->pixelAt({x, 14}).alpha > 0.5;
  EXPECT_GT(inked, 5);
}

}  // namespace
}  // namespace tollwick
