// A menu row: a title on the left and an AccentSwitch on the right. A click
// anywhere on it, or the accessibility press, flips the switch and runs the
// action without closing the menu. Main thread only.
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
  void mouseUp(platform::Point location) override;
  bool accessibilityPerformPress() override;

  std::shared_ptr<platform::TextField> label;
  std::shared_ptr<AccentSwitch> toggle;
  Action action;

 private:
  bool press();
};

}  // namespace tollwick
