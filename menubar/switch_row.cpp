/*
 * Builds one menu row as a view holding a title label and a switch, placed by layout constraints
 * that are rebuilt whenever the note appears or goes. setNote changes the text and, only when the
 * row gains or loses its second line, resizes the frame, adds or removes the note label, and lays
 * out again. A mouse-up anywhere on the row and the accessibility press both go through press,
 * which flips the switch and calls the action.
 */
#include "menubar/switch_row.h"

namespace tollwick {

namespace {
constexpr double kRowWidth = 220;
constexpr double kRowHeight = 28;
constexpr double kInset = 16;
constexpr double kMinGap = 20;
constexpr double kSwitchWidth = 32;
constexpr double kSwitchHeight = 18;
// With a note: the title and the note one under the other, centred together.
constexpr double kTwoLineHeight = 40;
constexpr double kTitleTop = 4;
constexpr double kNoteFontSize = 11;
}  // namespace

SwitchRow::SwitchRow(platform::StatusBar& ui, const std::string& title, Action act)
    : platform::View({0, 0, kRowWidth, kRowHeight}),
      label(ui.makeLabel(title)),
      toggle(std::make_shared<AccentSwitch>()),
      action(std::move(act)),
      note(ui.makeLabel("")) {
  // The row's width follows the menu it sits in, while the constraints keep the switch pinned to
  // the right inset.
  setAutoresizingMask(platform::kViewWidthSizable);
  label->setFont(platform::Font::menuFont(0));
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  addSubview(label);
  toggle->setTranslatesAutoresizingMaskIntoConstraints(false);
  addSubview(toggle);

  note->setFont(platform::Font::systemFont(kNoteFontSize));
  note->setTextColor(platform::Color::byRole(platform::ColorRole::secondaryLabel));
  note->setTranslatesAutoresizingMaskIntoConstraints(false);
  // The note label is not a subview yet, and the empty note text keeps layOut from constraining
  // it.
  layOut();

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

void SwitchRow::layOut() {
  using A = platform::LayoutAttribute;
  using R = platform::LayoutRelation;
  View* l = label.get();
  View* t = toggle.get();
  View* n = note.get();
  const bool noted = !noteText_.empty();
  // Clearing every constraint first keeps the label's centred and top-anchored positions from both
  // staying active when the note comes or goes.
  deactivateAllConstraints();
  activateConstraints({
      {l, A::leading, R::equal, this, A::leading, 1, kInset},
      noted ? platform::LayoutConstraint{l, A::top, R::equal, this, A::top, 1, kTitleTop}
            : platform::LayoutConstraint{l, A::centerY, R::equal, this, A::centerY, 1, 0},
      {t, A::leading, R::greaterOrEqual, l, A::trailing, 1, kMinGap},
      {t, A::trailing, R::equal, this, A::trailing, 1, -kInset},
      {t, A::centerY, R::equal, this, A::centerY, 1, 0},
      {t, A::width, R::equal, nullptr, A::width, 1, kSwitchWidth},
      {t, A::height, R::equal, nullptr, A::height, 1, kSwitchHeight},
  });
  if (noted)
    activateConstraints({
        {n, A::leading, R::equal, l, A::leading, 1, 0},
        {n, A::top, R::equal, l, A::bottom, 1, 0},
        {t, A::leading, R::greaterOrEqual, n, A::trailing, 1, kMinGap},
    });
}

bool SwitchRow::setNote(const std::string& text) {
  if (text == noteText_) return false;
  const bool hadNote = !noteText_.empty();
  noteText_ = text;
  note->setText(text);
  note->setNeedsDisplay();
  // Only a change between no note and some note moves the height; replacing one note with another
  // returns false.
  if (hadNote == !text.empty()) return false;
  auto f = frame();
  const double height = text.empty() ? kRowHeight : kTwoLineHeight;
  // With y growing upward, this keeps the top edge still: y 100 and height 28 become y 88 and
  // height 40, top 128 either way.
  setFrame({f.x, f.y + f.height - height, f.width, height});
  if (text.empty())
    removeSubview(note.get());
  else
    addSubview(note);
  layOut();
  return true;
}

bool SwitchRow::press() {
  // A disabled row neither flips nor calls the action.
  if (!toggle->isEnabled) return false;
  toggle->isOn = !toggle->isOn;
  toggle->setNeedsDisplay();
  // The action receives the new state; without an action the switch just flips.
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
