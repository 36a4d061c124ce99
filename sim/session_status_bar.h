// The session's menu bar: status items with their button, image, tooltip and
// visibility. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace tollwick::sim {

// One object serves as both the item and its button, so button() returns this and the button lives
// exactly as long as the item.
class SessionStatusItem : public platform::StatusItem, public platform::StatusItemButton {
 public:
  explicit SessionStatusItem(double length) : length_(length) {}

  void setVisible(bool visible) override { visible_ = visible; }
  bool isVisible() const override { return visible_; }
  platform::StatusItemButton* button() override { return this; }
  void setMenuOpening(std::function<void()> handler) override { opening_ = std::move(handler); }

  void setToolTip(const std::string& text) override { toolTip_ = text; }
  void setImage(const std::optional<platform::SymbolImage>& image) override {
    image_ = image;
    // Counts every call, including one that sets the same image again or clears it.
    ++imageChanges_;
  }
  void setAppearsDisabled(bool disabled) override { appearsDisabled_ = disabled; }
  void performClick() override;

  double length() const { return length_; }
  const std::string& toolTip() const { return toolTip_; }
  const std::optional<platform::SymbolImage>& image() const { return image_; }
  bool appearsDisabled() const { return appearsDisabled_; }
  int imageChanges() const { return imageChanges_; }
  int menuOpenings() const { return menuOpenings_; }

 private:
  double length_;
  // Items start visible, so a click counts before any setVisible call.
  bool visible_ = true;
  std::string toolTip_;
  std::optional<platform::SymbolImage> image_;
  bool appearsDisabled_ = false;
  int imageChanges_ = 0;
  // Counts clicks made while visible, whether or not an opening handler is set.
  int menuOpenings_ = 0;
  std::function<void()> opening_;
};

class SessionStatusBar : public platform::StatusBar {
 public:
  std::optional<platform::SymbolImage> symbolImage(const std::string& name,
                                                   const std::string& description) override;
  std::shared_ptr<platform::StatusItem> makeStatusItem(double length) override;

  // The agent's item (the first made), or none before the launch.
  std::shared_ptr<SessionStatusItem> item() const {
    // Later items are kept but are reachable only through the pointers makeStatusItem returned.
    return items_.empty() ? nullptr : items_.front();
  }

 private:
  // Items are never removed, so each one the bar made stays alive while the bar does.
  std::vector<std::shared_ptr<SessionStatusItem>> items_;
};

}  // namespace tollwick::sim
