#include "menubar/menu_bar_item.h"

namespace tollwick {

MenuBarItem::MenuBarItem(AppDelegate& app, platform::StatusBar& statusBar, std::string displayName)
    : app_(app),
      statusBar_(statusBar),
      displayName_(std::move(displayName)),
      item_(statusBar.makeStatusItem(platform::kSquareStatusItemLength)) {
  if (auto* button = item_->button()) button->setToolTip(displayName_);
}

void MenuBarItem::showEnabled(bool enabled) {
  if (shownOn == enabled) return;
  shownOn = enabled;
  auto image = statusBar_.symbolImage(enabled ? "computermouse.fill" : "computermouse",
                                      displayName_ + (enabled ? " on" : " off"));
  if (image) image->isTemplate = true;
  if (auto* button = item_->button()) {
    button->setImage(image);
    button->setAppearsDisabled(!enabled);
  }
}

void MenuBarItem::setVisible(bool visible) {
  item_->setVisible(visible);
}

void MenuBarItem::click() {
  if (auto* button = item_->button()) button->performClick();
}

}  // namespace tollwick
