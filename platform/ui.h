// The status bar and its status item. Main thread only. Menus and views
// arrive with the menu.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tollwick::platform {

inline constexpr double kSquareStatusItemLength = -2.0;

struct SymbolImage {
  std::string symbolName;
  std::string accessibilityDescription;
  bool isTemplate = false;
};

class StatusItemButton {
 public:
  virtual ~StatusItemButton() = default;
  virtual void setToolTip(const std::string& text) = 0;
  // None removes the image.
  virtual void setImage(const std::optional<SymbolImage>& image) = 0;
  virtual void setAppearsDisabled(bool disabled) = 0;
  // Opens the item's menu as a click would.
  virtual void performClick() = 0;
};

class StatusItem {
 public:
  virtual ~StatusItem() = default;
  virtual void setVisible(bool visible) = 0;
  virtual bool isVisible() const = 0;
  // None for an item without a button.
  virtual StatusItemButton* button() = 0;
  // Called when the item's menu is about to open (menuNeedsUpdate:).
  virtual void setMenuOpening(std::function<void()> handler) = 0;
};

class StatusBar {
 public:
  virtual ~StatusBar() = default;
  // System-symbol images that do not exist give none.
  virtual std::optional<SymbolImage> symbolImage(const std::string& name,
                                                 const std::string& accessibilityDescription) = 0;
  virtual std::shared_ptr<StatusItem> makeStatusItem(double length) = 0;
};

}  // namespace tollwick::platform
