// The status item in the menu bar and its menu, rebuilt each time it opens:
// the feature rows, the wheel's own items, the permission item, Open at
// Login, Hide and Quit. Between openings refreshRows keeps an open menu, its
// submenu included, in step with the settings and permissions in force.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menubar/menu_bar_app.h"
#include "menubar/switch_row.h"
#include "platform/platform.h"

namespace tollwick {

class MenuBarItem : public platform::MenuDelegate {
 public:
  // The application owns this item; app is not owned.
  MenuBarItem(MenuBarApp& app, platform::Platform& os, std::string displayName);

  // Updates the icon when the enabled state differs from what it last showed.
  void showEnabled(bool enabled);
  // The mice (by product name) that do not keep Tollwick's pointer settings:
  // a disabled row each under the switch rows, and a line each in the status
  // item's tooltip. Empty clears them.
  void showNotApplied(const std::vector<std::string>& products);
  void menuNeedsUpdate(platform::Menu& menu) override;
  // Every row's and item's state, the rows' second lines, the permission item
  // and the icon's warning mark, from the settings and the access in force.
  void refreshRows();

  void toggleSetting(bool (*reader)(platform::UserDefaults&), const std::string& key);
  void toggleAcceleration();
  void toggleLoginItem();
  // The wheel's own items: a count ("ScrollLines" or "ScrollCharacters"),
  // Control-wheel zoom, and the frontmost application left alone.
  void chooseScrollCount(const std::string& key, int count);
  void toggleControlZoom();
  void toggleAutoscroll();
  void toggleLeftAlone(const std::string& bundleId);
  void grantAccess();
  void hide();
  void quit();

  void setVisible(bool visible);
  // Clicks the status item's button, which opens its menu; an item without a
  // button is not clicked.
  void click();

 private:
  std::shared_ptr<SwitchRow> addRow(const std::string& title, const std::string& toolTip,
                                    SwitchRow::Action action);
  bool runsFromAppBundle();
  void addWheelItems();
  void fillScrollAmount(int lines, int characters);
  std::shared_ptr<platform::MenuItem> permissionItem(MissingPermission missing);
  // Puts the permission item (and its separator) in or out; true on a change.
  bool placePermissionItem(MissingPermission missing);
  bool refreshWheelItems();
  bool refreshNotes();

  MenuBarApp& app_;
  platform::Platform& os_;
  std::string displayName_;
  std::shared_ptr<platform::StatusItem> item_;
  std::shared_ptr<platform::Menu> menu_;
  // Made again each time the menu opens.
  std::shared_ptr<SwitchRow> enabledRow_;
  std::shared_ptr<SwitchRow> accelerationRow_;
  std::shared_ptr<SwitchRow> scrollRow_;
  std::shared_ptr<SwitchRow> buttonsRow_;
  std::shared_ptr<SwitchRow> loginRow_;
  std::shared_ptr<platform::MenuItem> zoomItem_;
  std::shared_ptr<platform::MenuItem> autoscrollItem_;
  std::shared_ptr<platform::MenuItem> aloneItem_;
  std::string aloneBundleId_;
  // The same submenu for the item's life, filled again when a count changes.
  std::shared_ptr<platform::Menu> scrollAmount_;
  int shownLines_ = 0;
  int shownCharacters_ = 0;
  // The permission item of the current menu and its separator; none without.
  std::shared_ptr<platform::MenuItem> accessSeparator_;
  std::shared_ptr<platform::MenuItem> accessItem_;
  MissingPermission shownMissing_ = MissingPermission::none;
  bool shownWarning_ = false;
  // The enabled state the icon last showed; none until the first showEnabled.
  std::optional<bool> shownOn_;
  // What the last showNotApplied gave.
  std::vector<std::string> notApplied_;
};

}  // namespace tollwick
