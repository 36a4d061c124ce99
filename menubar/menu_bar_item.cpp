/*
 * Builds and maintains the status item and its menu. menuNeedsUpdate runs the app's apply step,
 * then rebuilds the whole menu each time it opens. refreshRows brings the existing rows, notes,
 * wheel items and permission item up to date with the stored defaults without rebuilding. Each row
 * or item writes one default and then asks the app to act, through switchesChanged for the switch
 * rows or applySwitches(false) for the others. The row and item pointers are replaced on each
 * rebuild, and a null loginRow_ means no menu has been built yet.
 */
#include "menubar/menu_bar_item.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "support/bundle_identifier.h"
#include "support/setting_keys.h"
#include "support/settings.h"

namespace tollwick {

namespace {
// "1 line", "5 lines".
std::string countText(int n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}
std::string notAppliedText(const std::string& product) {
  return "Pointer settings not applied to " + product;
}
}  // namespace

MenuBarItem::MenuBarItem(MenuBarApp& app, platform::Platform& os, std::string displayName)
    : app_(app),
      os_(os),
      displayName_(std::move(displayName)),
      item_(os.statusBar.makeStatusItem(platform::kSquareStatusItemLength)),
      menu_(std::make_shared<platform::Menu>()),
      scrollAmount_(std::make_shared<platform::Menu>()) {
  scrollAmount_->setAutoenablesItems(false);
  menu_->setDelegate(this);
  menu_->setAutoenablesItems(false);
  item_->setMenu(menu_);
  // The tooltip starts as the display name; showNotApplied later appends its lines.
  if (auto* button = item_->button()) button->setToolTip(displayName_);
}

void MenuBarItem::showNotApplied(const std::vector<std::string>& products) {
  // An unchanged list leaves the tooltip alone.
  if (products == notApplied_) return;
  notApplied_ = products;
  std::string toolTip = displayName_;
  for (const auto& product : products) toolTip += "\n" + notAppliedText(product);
  if (auto* button = item_->button()) button->setToolTip(toolTip);
}

void MenuBarItem::showEnabled(bool enabled) {
  // The image is swapped only when the state changes.
  if (shownOn_ == enabled) return;
  shownOn_ = enabled;
  auto image = os_.statusBar.symbolImage(enabled ? "computermouse.fill" : "computermouse",
                                         displayName_ + (enabled ? " on" : " off"));
  // A template image is tinted by the system to match the menu bar.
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
  // Applying first lets the rebuilt rows show what is in force.
  app_.applySwitches(false);
  // Every opening starts from an empty menu, so the stored row pointers below all point into the
  // new menu.
  menu_->removeAllItems();
  enabledRow_ = addRow("Motion", "Pointer like Windows. Off: macOS' own pointer.",
                       [this](bool) { toggleSetting(readEnabled, setting_key::enabled); });
  accelerationRow_ = addRow("Precision",
                            "Windows' Enhance pointer precision. Off: constant pointer speed. "
                            "Tracking speed stays in System Settings.",
                            [this](bool) { toggleAcceleration(); });
  const int lines = readScrollLines(os_.defaults);
  scrollRow_ = addRow("Scroll Wheel",
                      "Mouse wheel like Windows: " + countText(lines, "line", "lines") +
                          " a notch, Windows direction. Trackpad untouched.",
                      [this](bool) { toggleSetting(readScroll, setting_key::scroll); });
  buttonsRow_ = addRow("Buttons", "Back/forward mouse buttons.",
                       [this](bool) { toggleSetting(readButtons, setting_key::buttons); });
  // One disabled line is added per product passed to showNotApplied.
  for (const auto& product : notApplied_) {
    auto warning = platform::MenuItem::make(notAppliedText(product), nullptr, "");
    warning->isEnabled = false;
    warning->toolTip =
        "macOS refused them or did not keep them. " + displayName_ +
        " installs them again when the mouse is plugged in, after sleep, or when a row changes.";
    menu_->addItem(warning);
  }
  addWheelItems();

  // Clearing these lets placePermissionItem insert afresh without removing items that
  // removeAllItems already dropped. loginRow_ still holds the previous menu's row, which the new
  // items lack, so the permission item goes at the current end, before the separator added next.
  accessSeparator_ = accessItem_ = nullptr;
  shownMissing_ = MissingPermission::none;
  placePermissionItem(app_.missingPermission());
  menu_->addItem(platform::MenuItem::separator());
  loginRow_ = addRow("Open at Login", "", [this](bool) { toggleLoginItem(); });
  menu_->addItem(platform::MenuItem::separator());
  auto hideItem = platform::MenuItem::make(
      "Hide from Menu Bar", [this] { hide(); }, "");
  hideItem->toolTip = displayName_ + " keeps working. Open " + displayName_ + " again to show it.";
  menu_->addItem(hideItem);
  menu_->addItem(platform::MenuItem::make(
      "Quit " + displayName_, [this] { quit(); }, "q"));
  // The permission item is already placed, so this call only sets the switch states and notes.
  refreshRows();
}

void MenuBarItem::addWheelItems() {
  menu_->addItem(platform::MenuItem::separator());
  auto amount = platform::MenuItem::make("Scroll Amount", nullptr, "");
  fillScrollAmount(readScrollLines(os_.defaults), readScrollCharacters(os_.defaults));
  amount->submenu = scrollAmount_;
  menu_->addItem(amount);
  zoomItem_ = platform::MenuItem::make(
      "Zoom with Control and Wheel", [this] { toggleControlZoom(); }, "");
  zoomItem_->toolTip =
      "Control with the wheel zooms in browsers, Office, iWork, Preview, Finder, Mail, Notes and "
      "TextEdit, as on Windows.";
  menu_->addItem(zoomItem_);
  autoscrollItem_ = platform::MenuItem::make(
      "Autoscroll with the Wheel Button", [this] { toggleAutoscroll(); }, "");
  autoscrollItem_->toolTip =
      "Hold the wheel down and move to scroll in browsers, Office, iWork, Mail, Notes, Preview "
      "and TextEdit, as on Windows. A click still opens a link in a new tab.";
  menu_->addItem(autoscrollItem_);
  aloneItem_ = nullptr;
  aloneBundleId_.clear();
  auto app = os_.workspace.frontmostApplication();
  auto id = app ? app->bundleIdentifier() : std::nullopt;
  // Tollwick itself in front (its permission request) has nothing to leave alone.
  if (!id || *id == kBundleIdentifier) return;
  auto name = app->localizedName();
  const std::string shown = name ? *name : *id;
  aloneBundleId_ = *id;
  aloneItem_ = platform::MenuItem::make(
      "Leave " + shown + " Alone", [this, bundleId = *id] { toggleLeftAlone(bundleId); }, "");
  aloneItem_->toolTip = shown + " gets the wheel and the side buttons as they come.";
  menu_->addItem(aloneItem_);
}

void MenuBarItem::fillScrollAmount(int lines, int characters) {
  static constexpr int kChoices[] = {1, 2, 3, 5, 10, 20};
  // Recording the shown counts lets refreshWheelItems refill the submenu only when a count
  // changes.
  shownLines_ = lines;
  shownCharacters_ = characters;
  auto& sub = *scrollAmount_;
  sub.removeAllItems();
  struct Section {
    const char* heading;
    const char* key;
    const char* one;
    const char* many;
    int current;
  };
  const Section sections[] = {
      {"Lines per Notch", setting_key::scrollLines, "Line", "Lines", lines},
      {"Characters per Tilt", setting_key::scrollCharacters, "Character", "Characters", characters},
  };
  for (const auto& section : sections) {
    // A separator goes between the two sections, but not before the first.
    if (!sub.items().empty()) sub.addItem(platform::MenuItem::separator());
    auto heading = platform::MenuItem::make(section.heading, nullptr, "");
    heading->isEnabled = false;
    sub.addItem(heading);
    // A value set elsewhere is one more choice, in its place.
    std::vector<int> choices(std::begin(kChoices), std::end(kChoices));
    // Example: a stored 4 is not a choice, so upper_bound finds 5 and the list becomes 1, 2, 3, 4,
    // 5, 10, 20.
    if (std::find(choices.begin(), choices.end(), section.current) == choices.end())
      choices.insert(std::upper_bound(choices.begin(), choices.end(), section.current),
                     section.current);
    for (int n : choices) {
      auto choice = platform::MenuItem::make(
          countText(n, section.one, section.many),
          [this, key = std::string(section.key), n] { chooseScrollCount(key, n); }, "");
      choice->isChecked = n == section.current;
      sub.addItem(choice);
    }
  }
}

std::shared_ptr<platform::MenuItem> MenuBarItem::permissionItem(MissingPermission missing) {
  auto item = platform::MenuItem::make(
      missing == MissingPermission::inputMonitoring ? "Allow Input Monitoring\u2026"
                                                    : "Allow Accessibility Access\u2026",
      [this] { grantAccess(); }, "");
  // Marked as something to do, as the status icon's mark is.
  item->symbolName = platform::kWarningSymbol;
  return item;
}

bool MenuBarItem::placePermissionItem(MissingPermission missing) {
  // Returns whether the menu changed; the same permission again changes nothing.
  if (missing == shownMissing_) return false;
  if (accessItem_) {
    menu_->removeItem(accessSeparator_.get());
    menu_->removeItem(accessItem_.get());
    accessSeparator_ = accessItem_ = nullptr;
  }
  shownMissing_ = missing;
  if (missing == MissingPermission::none) return true;
  accessSeparator_ = platform::MenuItem::separator();
  accessItem_ = permissionItem(missing);
  // Above the separator before "Open at Login", or at the end while building.
  const auto& items = menu_->items();
  std::size_t at = items.size();
  // at becomes the index of the separator before the login row. With the login row at 12, the
  // result is the new separator at 11, the item at 12, then the old separator and the login row.
  for (std::size_t i = 1; i < items.size(); ++i)
    if (loginRow_ && items[i]->view == loginRow_) at = i - 1;
  menu_->insertItem(accessSeparator_, at);
  menu_->insertItem(accessItem_, at + 1);
  return true;
}

void MenuBarItem::chooseScrollCount(const std::string& key, int count) {
  os_.defaults.setObject(key, platform::Value(count));
  app_.applySwitches(false);
}

void MenuBarItem::toggleControlZoom() {
  os_.defaults.setBool(setting_key::controlZoom, !readControlZoom(os_.defaults));
  app_.applySwitches(false);
}

void MenuBarItem::toggleAutoscroll() {
  os_.defaults.setBool(setting_key::autoscroll, !readAutoscroll(os_.defaults));
  app_.applySwitches(false);
}

void MenuBarItem::toggleLeftAlone(const std::string& bundleId) {
  auto apps = readLeftAloneApps(os_.defaults).apps;
  auto at = std::find(apps.begin(), apps.end(), bundleId);
  // A present id is removed, and an absent one is added only below kMaxApps. The list is written
  // and applied either way.
  if (at != apps.end())
    apps.erase(at);
  else if (apps.size() < LeftAloneApps::kMaxApps)
    apps.push_back(bundleId);
  platform::Array stored(apps.begin(), apps.end());
  os_.defaults.setObject(setting_key::leftAloneApps, platform::Value(std::move(stored)));
  app_.applySwitches(false);
}

bool MenuBarItem::runsFromAppBundle() {
  return std::filesystem::path(os_.bundle.bundlePath()).extension() == ".app";
}

void MenuBarItem::refreshRows() {
  auto& d = os_.defaults;
  const bool enabled = readEnabled(d);
  if (enabledRow_) enabledRow_->setState(enabled, true);
  // The Precision row's second argument follows the Motion switch, and the login row's follows
  // whether the app runs from a .app bundle.
  if (accelerationRow_) accelerationRow_->setState(!readNoAcceleration(d), enabled);
  if (scrollRow_) scrollRow_->setState(readScroll(d), true);
  if (buttonsRow_) buttonsRow_->setState(readButtons(d), true);
  if (loginRow_)
    loginRow_->setState(os_.loginItems.status() == platform::LoginItemStatus::enabled,
                        runsFromAppBundle());
  // Changes are gathered so the menu is told once.
  bool changed = refreshNotes();
  changed |= refreshWheelItems();
  // Only a built menu has a place for the permission item.
  if (loginRow_) changed |= placePermissionItem(app_.missingPermission());
  if (changed) menu_->itemsChanged();
}

bool MenuBarItem::refreshNotes() {
  const RowNotes notes = rowNotes(readSwitchSettings(os_.defaults), app_.accessInForce());
  // The button's warning mark is set only when the warning changes.
  if (notes.warning() != shownWarning_) {
    shownWarning_ = notes.warning();
    if (auto* button = item_->button()) button->setWarningMark(shownWarning_);
  }
  bool resized = false;
  // Each note's setNote result is gathered and returned to refreshRows as a change.
  if (enabledRow_) resized |= enabledRow_->setNote(notes.motion);
  if (scrollRow_) resized |= scrollRow_->setNote(notes.scroll);
  if (buttonsRow_) resized |= buttonsRow_->setNote(notes.buttons);
  return resized;
}

bool MenuBarItem::refreshWheelItems() {
  auto& d = os_.defaults;
  bool changed = false;
  auto check = [&changed](const std::shared_ptr<platform::MenuItem>& item, bool on) {
    // Only items whose check actually flips count as a change.
    if (!item || item->isChecked == on) return;
    item->isChecked = on;
    changed = true;
  };
  check(zoomItem_, readControlZoom(d));
  check(autoscrollItem_, readAutoscroll(d));
  // The item exists only when another app was in front as the menu was built.
  if (aloneItem_) {
    auto list = readLeftAloneApps(d).apps;
    check(aloneItem_, std::find(list.begin(), list.end(), aloneBundleId_) != list.end());
  }
  const int lines = readScrollLines(d), characters = readScrollCharacters(d);
  if (lines != shownLines_ || characters != shownCharacters_) {
    fillScrollAmount(lines, characters);
    scrollAmount_->itemsChanged();
    changed = true;
  }
  return changed;
}

void MenuBarItem::toggleSetting(bool (*reader)(platform::UserDefaults&), const std::string& key) {
  os_.defaults.setBool(key, !reader(os_.defaults));
  app_.switchesChanged();
}

void MenuBarItem::toggleAcceleration() {
  // Stored inverted: the Precision row shows on when noAcceleration is false.
  os_.defaults.setBool(setting_key::noAcceleration, !readNoAcceleration(os_.defaults));
  app_.switchesChanged();
}

void MenuBarItem::toggleLoginItem() {
  auto& login = os_.loginItems;
  switch (login.status()) {
    // Waiting for approval opens System Settings, an enabled item is removed, and any other status
    // registers.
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
  // Refreshing shows the resulting status, including an unregister that failed.
  refreshRows();
}

void MenuBarItem::grantAccess() {
  MissingPermission missing = app_.missingPermission();
  // Nothing is requested when no permission is missing.
  if (missing != MissingPermission::none) app_.requestAccess(missing);
}

void MenuBarItem::hide() {
  os_.defaults.setBool(setting_key::hiddenFromMenuBar, true);
  // The item is only hidden; setVisible can show it again.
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
