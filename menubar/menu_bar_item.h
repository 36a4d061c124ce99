// The status item in the menu bar: its icon follows the "Enabled" setting.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui.h"

namespace tollwick {

class AppDelegate;

class MenuBarItem {
 public:
  // The application delegate owns this item; app is not owned.
  MenuBarItem(AppDelegate& app, platform::StatusBar& statusBar, std::string displayName);

  // Updates the icon when the enabled state differs from what it last showed.
  void showEnabled(bool enabled);
  void setVisible(bool visible);
  // Clicks the status item's button, which opens its menu; an item without a
  // button is not clicked.
  void click();

  // The enabled state the icon last showed; none until the first showEnabled.
  std::optional<bool> shownOn;

 private:
  AppDelegate& app_;
  platform::StatusBar& statusBar_;
  std::string displayName_;
  std::shared_ptr<platform::StatusItem> item_;
};

}  // namespace tollwick
