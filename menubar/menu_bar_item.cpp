#include "menubar/menu_bar_item.h"

#include <filesystem>

#include "support/setting_keys.h"
#include "support/settings.h"

namespace tollwick {

MenuBarItem::MenuBarItem(MenuBarApp& app, platform::Platform& os, std::string displayName)
    : app_(app),
      os_(os),
      displayName_(std::move(displayName)),
      item_(os.statusBar.makeStatusItem(platform::kSquareStatusItemLength)),
      menu_(std::make_shared<platform::Menu>()) {
  menu_->setDelegate(this);
  menu_->setAutoenablesItems(false);
  item_->setMenu(menu_);
  if (auto* button = item_->button()) button->setToolTip(displayName_);
}

void MenuBarItem::showEnabled(bool enabled) {
  if (shownOn_ == enabled) return;
  shownOn_ = enabled;
  auto image = os_.statusBar.symbolImage(enabled ? "computermouse.fill" : "computermouse",
                                         displayName_ + (enabled ? " on" : " off"));
  if (image) image->isTemplate = true;
  if (auto* button = item_->button()) {
    button->setImage(image);
    button->setAppearsDisabled(!enabled);
  }
}

std::shared_ptr<SwitchRow> MenuBarItem::addRow(const std::string& title, const std::string& toolTip,
                                               SwitchRow::Action action) {
  auto row = std::make_shared<SwitchRow>(os_.statusBar, title, std::move(action));
  auto entry = std::make_shared<platform::MenuItem>();
  entry->title = title;
  entry->toolTip = toolTip;
  entry->view = row;
  menu_->addItem(entry);
  return row;
}

void MenuBarItem::menuNeedsUpdate(platform::Menu&) {
  app_.applySwitches(false);
  menu_->removeAllItems();
  enabledRow_ = addRow("Motion", "Pointer like Windows. Off: macOS' own pointer.",
                       [this](bool) { toggleSetting(readEnabled, setting_key::enabled); });
  accelerationRow_ = addRow("Precision",
                            "Windows' Enhance pointer precision. Off: constant pointer speed. "
                            "Tracking speed stays in System Settings.",
                            [this](bool) { toggleAcceleration(); });
  scrollRow_ = addRow("Scroll Wheel",
                      "Mouse wheel like Windows: 3 lines a notch, Windows direction. Trackpad "
                      "untouched.",
                      [this](bool) { toggleSetting(readScroll, setting_key::scroll); });
  buttonsRow_ = addRow("Buttons", "Back/forward mouse buttons.",
                       [this](bool) { toggleSetting(readButtons, setting_key::buttons); });

  MissingPermission missing = app_.missingPermission();
  if (missing != MissingPermission::none) {
    menu_->addItem(platform::MenuItem::separator());
    menu_->addItem(platform::MenuItem::make(
        missing == MissingPermission::inputMonitoring ? "Allow Input Monitoring\u2026"
                                                      : "Allow Accessibility Access\u2026",
        [this] { grantAccess(); }, ""));
  }
  menu_->addItem(platform::MenuItem::separator());
  loginRow_ = addRow("Open at Login", "", [this](bool) { toggleLoginItem(); });
  menu_->addItem(platform::MenuItem::separator());
  auto hideItem = platform::MenuItem::make(
      "Hide from Menu Bar", [this] { hide(); }, "");
  hideItem->toolTip = displayName_ + " keeps working. Open " + displayName_ + " again to show it.";
  menu_->addItem(hideItem);
  menu_->addItem(platform::MenuItem::make(
      "Quit " + displayName_, [this] { quit(); }, "q"));
  refreshRows();
}

bool MenuBarItem::runsFromAppBundle() {
  return std::filesystem::path(os_.bundle.bundlePath()).extension() == ".app";
}

void MenuBarItem::refreshRows() {
  auto& d = os_.defaults;
  const bool enabled = readEnabled(d);
  if (enabledRow_) enabledRow_->setState(enabled, true);
  if (accelerationRow_) accelerationRow_->setState(!readNoAcceleration(d), enabled);
  if (scrollRow_) scrollRow_->setState(readScroll(d), true);
  if (buttonsRow_) buttonsRow_->setState(readButtons(d), true);
  if (loginRow_)
    loginRow_->setState(os_.loginItems.status() == platform::LoginItemStatus::enabled,
                        runsFromAppBundle());
}

void MenuBarItem::toggleSetting(bool (*reader)(platform::UserDefaults&), const std::string& key) {
  os_.defaults.setBool(key, !reader(os_.defaults));
  app_.switchesChanged();
}

void MenuBarItem::toggleAcceleration() {
  os_.defaults.setBool(setting_key::noAcceleration, !readNoAcceleration(os_.defaults));
  app_.switchesChanged();
}

void MenuBarItem::toggleLoginItem() {
  auto& login = os_.loginItems;
  switch (login.status()) {
    case platform::LoginItemStatus::requiresApproval:
      login.openSystemSettingsLoginItems();
      break;
    case platform::LoginItemStatus::enabled:
      login.unregisterMainApp();  // a failure shows in the row's state
      break;
    default:
      login.registerMainApp();
      break;
  }
  refreshRows();
}

void MenuBarItem::grantAccess() {
  MissingPermission missing = app_.missingPermission();
  if (missing != MissingPermission::none) app_.requestAccess(missing);
}

void MenuBarItem::hide() {
  os_.defaults.setBool(setting_key::hiddenFromMenuBar, true);
  item_->setVisible(false);
}

void MenuBarItem::quit() {
  os_.application.terminate();
}

void MenuBarItem::setVisible(bool visible) {
  item_->setVisible(visible);
}

void MenuBarItem::click() {
  if (auto* button = item_->button()) button->performClick();
}

}  // namespace tollwick
