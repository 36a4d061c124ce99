#include "menubar/switch_row.h"

namespace tollwick {

namespace {
constexpr double kRowWidth = 220;
constexpr double kRowHeight = 28;
constexpr double kInset = 16;
constexpr double kMinGap = 20;
constexpr double kSwitchWidth = 32;
constexpr double kSwitchHeight = 18;
}  // namespace

SwitchRow::SwitchRow(platform::StatusBar& ui, const std::string& title, Action act)
    : platform::View({0, 0, kRowWidth, kRowHeight}),
      label(ui.makeLabel(title)),
      toggle(std::make_shared<AccentSwitch>()),
      action(std::move(act)) {
  setAutoresizingMask(platform::kViewWidthSizable);
  label->setFont(platform::Font::menuFont(0));
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  addSubview(label);
  toggle->setTranslatesAutoresizingMaskIntoConstraints(false);
  addSubview(toggle);

  using A = platform::LayoutAttribute;
  using R = platform::LayoutRelation;
  View* l = label.get();
  View* t = toggle.get();
  activateConstraints({
      {l, A::leading, R::equal, this, A::leading, 1, kInset},
      {l, A::centerY, R::equal, this, A::centerY, 1, 0},
      {t, A::leading, R::greaterOrEqual, l, A::trailing, 1, kMinGap},
      {t, A::trailing, R::equal, this, A::trailing, 1, -kInset},
      {t, A::centerY, R::equal, this, A::centerY, 1, 0},
      {t, A::width, R::equal, nullptr, A::width, 1, kSwitchWidth},
      {t, A::height, R::equal, nullptr, A::height, 1, kSwitchHeight},
  });

  setAccessibilityElement(true);
  setAccessibilityRole(platform::AccessibilityRole::checkBox);
  setAccessibilityLabel(title);
}

void SwitchRow::setState(bool isOn, bool isEnabled) {
  toggle->isOn = isOn;
  toggle->setNeedsDisplay();
  toggle->isEnabled = isEnabled;
  toggle->setNeedsDisplay();
  label->setTextColor(platform::Color::byRole(
      isEnabled ? platform::ColorRole::label : platform::ColorRole::disabledControlText));
  setAccessibilityValue(isOn);
  setAccessibilityEnabled(isEnabled);
}

bool SwitchRow::press() {
  if (!toggle->isEnabled) return false;
  toggle->isOn = !toggle->isOn;
  toggle->setNeedsDisplay();
  if (action) action(toggle->isOn);
  return true;
}

void SwitchRow::mouseUp(platform::Point) {
  press();
}

bool SwitchRow::accessibilityPerformPress() {
  return press();
}

}  // namespace tollwick
