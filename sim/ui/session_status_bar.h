// The session's menu bar: status items with their button, image, tooltip and
// visibility, their menus opened, clicked and closed as a user's hand would,
// and drawn into PNG files. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace tollwick::sim {

// A label: draws its text in its font and colour, as wide as the text.
class SessionTextField : public platform::TextField {
 public:
  explicit SessionTextField(std::string text);
  const std::string& text() const override { return text_; }
  void setText(std::string text) override { text_ = std::move(text); }
  const platform::Font& font() const override { return font_; }
  void setFont(const platform::Font& font) override { font_ = font; }
  const platform::Color& textColor() const override { return color_; }
  void setTextColor(const platform::Color& color) override { color_ = color; }
  std::optional<platform::Size> intrinsicContentSize() const override;
  void drawRect(platform::GraphicsContext& context, const platform::Rect& dirty) override;

 private:
  std::string text_;
  platform::Font font_ = platform::Font::systemFont(0);
  platform::Color color_ = platform::Color::byRole(platform::ColorRole::label);
};

// Where an open menu's entries sit: points from the menu's top edge.
struct MenuEntryFrame {
  std::shared_ptr<platform::MenuItem> item;
  double top = 0;
  double height = 0;
};

class SessionStatusItem : public platform::StatusItem, public platform::StatusItemButton {
 public:
  enum class Outcome { done, notOpen, noSuchEntry, disabled };

  explicit SessionStatusItem(double length) : length_(length) {}
  ~SessionStatusItem() override;
  SessionStatusItem(const SessionStatusItem&) = delete;
  SessionStatusItem& operator=(const SessionStatusItem&) = delete;

  void setVisible(bool visible) override;
  bool isVisible() const override { return visible_; }
  platform::StatusItemButton* button() override { return this; }
  // An open menu is laid out again whenever its items say they changed.
  void setMenu(std::shared_ptr<platform::Menu> menu) override;

  void setToolTip(const std::string& text) override { toolTip_ = text; }
  void setImage(const std::optional<platform::SymbolImage>& image) override {
    image_ = image;
    ++imageChanges_;
  }
  void setAppearsDisabled(bool disabled) override { appearsDisabled_ = disabled; }
  void setWarningMark(bool shown) override { warningMark_ = shown; }
  // Opens the menu: menuNeedsUpdate: first, then the layout at the menu's width.
  void performClick() override;

  // --- The user's hand on the open menu ---
  void closeMenu() { open_ = false; }
  // A mouse-up on a row, on its label or on its switch.
  Outcome clickRow(const std::string& title, bool onSwitch);
  // The accessibility press of a row; pressed tells whether it acted.
  Outcome pressRow(const std::string& title, bool& pressed);
  // Choosing a plain item closes the menu, then runs its action; an item of a
  // submenu is found by its title as well.
  Outcome chooseItem(const std::string& title);
  // Whether chooseItem would act, without acting.
  Outcome canChoose(const std::string& title) const;

  // --- Inspection ---
  double length() const { return length_; }
  const std::string& toolTip() const { return toolTip_; }
  const std::optional<platform::SymbolImage>& image() const { return image_; }
  bool appearsDisabled() const { return appearsDisabled_; }
  bool warningMark() const { return warningMark_; }
  int imageChanges() const { return imageChanges_; }
  int menuOpenings() const { return menuOpenings_; }
  bool isMenuOpen() const { return open_; }
  const std::shared_ptr<platform::Menu>& menu() const { return menu_; }
  double menuWidth() const { return menuWidth_; }
  const std::vector<MenuEntryFrame>& entryFrames() const { return frames_; }
  // Layout problems of the last opening: unresolved or broken constraints.
  int layoutProblems() const { return layoutProblems_; }

  // False when the file cannot be written, with the reason in why. With a
  // submenu's title, draws that submenu as it opens beside its item.
  bool renderMenu(const std::string& path, platform::Appearance appearance,
                  const std::string& submenu = "", std::string* why = nullptr) const;
  // The submenu of the plain item with that title; none without one.
  std::shared_ptr<platform::Menu> submenu(const std::string& title) const;
  bool renderButton(const std::string& path, platform::Appearance appearance,
                    std::string* why = nullptr) const;

 private:
  void layoutMenu();
  platform::View* rowView(const std::string& title) const;
  // The plain item with that title in the menu or one of its submenus.
  std::shared_ptr<platform::MenuItem> plainItem(const std::string& title) const;

  double length_;
  bool visible_ = true;
  std::string toolTip_;
  std::optional<platform::SymbolImage> image_;
  bool appearsDisabled_ = false;
  bool warningMark_ = false;
  int imageChanges_ = 0;
  int menuOpenings_ = 0;
  bool open_ = false;
  std::shared_ptr<platform::Menu> menu_;
  double menuWidth_ = 0;
  double menuHeight_ = 0;
  std::vector<MenuEntryFrame> frames_;
  int layoutProblems_ = 0;
};

class SessionStatusBar : public platform::StatusBar {
 public:
  std::optional<platform::SymbolImage> symbolImage(const std::string& name,
                                                   const std::string& description) override;
  std::shared_ptr<platform::StatusItem> makeStatusItem(double length) override;
  std::shared_ptr<platform::TextField> makeLabel(const std::string& text) override;

  // The agent's item (the first made), or none before the launch.
  std::shared_ptr<SessionStatusItem> item() const {
    return items_.empty() ? nullptr : items_.front();
  }

 private:
  std::vector<std::shared_ptr<SessionStatusItem>> items_;
};

}  // namespace tollwick::sim
