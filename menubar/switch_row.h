// A menu row: a title on the left and an AccentSwitch on the right. A click
// anywhere on it, or the accessibility press, flips the switch and runs the
// action without closing the menu. A note, when set, is a short second line
// under the title. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "menubar/accent_switch.h"
#include "platform/ui.h"

namespace tollwick {

class SwitchRow : public platform::View {
 public:
  using Action = std::function<void(bool isOn)>;

  // ui makes the label; the row owns the action.
  SwitchRow(platform::StatusBar& ui, const std::string& title, Action action);

  void setState(bool isOn, bool isEnabled);
  // Empty removes the second line and gives the row its one-line height.
  // True when the row's height changed.
  bool setNote(const std::string& text);
  const std::string& noteText() const { return noteText_; }
  void mouseUp(platform::Point location) override;
  bool accessibilityPerformPress() override;

  std::shared_ptr<platform::TextField> label;
  std::shared_ptr<AccentSwitch> toggle;
  Action action;
  // Shown only while there is a note.
  std::shared_ptr<platform::TextField> note;

 private:
  bool press();
  void layOut();

  std::string noteText_;
};

}  // namespace tollwick
