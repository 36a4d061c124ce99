/*
 * Simulates a menu-bar status item: it stores what the program sets on it, opens its menu on
 * performClick, and lets a caller click, press or choose entries as a user would. Opening asks the
 * menu's delegate to update, then layoutEntries stacks the entries into frames_ measured from the
 * menu's top, laying out each custom row view at the menu's width. frames_ is what the row lookups
 * and renderMenu use, and a change handler on the menu redoes the layout while it is open.
 * drawMenu and renderButton draw with cairo into PNG files, and SessionStatusBar makes and keeps
 * the items.
 */
#include "sim/ui/session_status_bar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "platform/warning_mark.h"
#include "sim/ui/cairo_graphics_context.h"
#include "sim/ui/view_layout.h"

namespace tollwick::sim {

using platform::Color;
using platform::ColorRole;
using platform::Path;

namespace {

// Sizes are in points; menus are drawn at kPngScale pixels per point and the button at twice that.
constexpr double kMenuMinWidth = 120;
constexpr double kMenuPadding = 5;  // above the first and below the last entry
constexpr double kItemHeight = 22;
constexpr double kSeparatorHeight = 11;
constexpr double kItemInset = 16;
constexpr double kMenuBarHeight = 24;
constexpr double kPngScale = 2;

// Upper-cases each byte and prefixes the command sign, so "q" becomes ⌘Q.
std::string keyLabel(const std::string& key) {
  std::string upper = key;
  for (auto& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  return "\u2318" + upper;
}

// A mouse drawn as the system symbol is: a rounded body with the buttons'
// seam; the filled variant is solid.
void drawMouseSymbol(platform::GraphicsContext& g, const platform::Rect& box, bool filled,
                     const Color& color) {
  // The body follows the box height only: a 24-point box gives a 13.2 by 20.4 body centred in it,
  // its radius of half the width rounding both ends.
  const double w = box.height * 0.55, h = box.height * 0.85;
  const platform::Rect body{box.midX() - w / 2, box.midY() - h / 2, w, h};
  const auto shape = Path::roundedRect(body, w / 2, w / 2);
  g.setLineWidth(1.4);
  if (filled) {
    g.fill(shape, color);
    Path seam;
    // With y upward maxY is the top, so the seam runs down the top 38% of the body; the cross line
    // marks the buttons' lower edge, both stroked in the menu background to cut into the solid
    // shape.
    seam.moveTo({body.midX(), body.maxY()}).lineTo({body.midX(), body.maxY() - h * 0.38});
    seam.moveTo({body.minX(), body.maxY() - h * 0.38})
        .lineTo({body.maxX(), body.maxY() - h * 0.38});
    g.stroke(seam, Color::byRole(ColorRole::menuBackground));
  } else {
    // The outline is inset by half the 1.4 line width so the stroke stays inside the body.
    g.stroke(Path::roundedRect(body.insetBy(0.7, 0.7), w / 2 - 0.7, w / 2 - 0.7), color);
    Path seam;
    seam.moveTo({body.midX(), body.maxY()}).lineTo({body.midX(), body.maxY() - h * 0.38});
    g.stroke(seam, color);
  }
}

struct MenuLayout {
  std::vector<MenuEntryFrame> frames;
  double width = 0;
  double height = 0;
  // Sum of unresolved and violated constraints over every row view laid out.
  int problems = 0;
};

// Entries one under the other at the width of the widest; a check mark sits
// in the left inset, a submenu's arrow on the right.
MenuLayout layoutEntries(const platform::Menu& menu) {
  MenuLayout out;
  double width = kMenuMinWidth;
  auto font = platform::Font::menuFont(0);
  // First pass finds the width: a view row counts at its frame width, a text row at its title plus
  // both insets and 4, plus 40 for a key or submenu arrow; a 60-point title with a key needs
  // 60+32+4+40 = 136, over the 120 minimum.
  for (auto& item : menu.items()) {
    if (item->view)
      width = std::max(width, item->view->frame().width);
    else if (!item->isSeparator)
      width = std::max(width, measureText(item->title, font).width + 2 * kItemInset + 4 +
                                  (item->keyEquivalent.empty() && !item->submenu ? 0 : 40));
  }
  // Rounded up so row views are laid out at a whole-point width.
  width = std::ceil(width);
  double top = kMenuPadding;
  for (auto& item : menu.items()) {
    double height = item->isSeparator ? kSeparatorHeight : kItemHeight;
    // A view row is laid out at the menu width but keeps the height its frame already has, instead
    // of the fixed 22.
    if (item->view) {
      auto result = layoutView(*item->view, width);
      out.problems += result.unresolved + result.violated;
      height = item->view->frame().height;
    }
    out.frames.push_back({item, top, height});
    top += height;
  }
  out.width = width;
  // Two items and a separator give 5+22+22+11+5 = 65.
  out.height = top + kMenuPadding;
  return out;
}

bool drawMenu(const MenuLayout& layout, const std::string& path, platform::Appearance appearance,
              std::string* why) {
  const double menuWidth = layout.width, menuHeight = layout.height;
  CairoGraphicsContext g({menuWidth, menuHeight}, kPngScale, appearance);
  const platform::Rect all{0, 0, menuWidth, menuHeight};
  g.fill(Path::roundedRect(all, 6, 6), Color::byRole(ColorRole::menuBackground));
  g.setLineWidth(0.5);
  // The half-point outline is inset a quarter point so it lies wholly on the canvas.
  g.stroke(Path::roundedRect(all.insetBy(0.25, 0.25), 6, 6), Color::byRole(ColorRole::separator));
  const auto font = platform::Font::menuFont(0);
  for (auto& f : layout.frames) {
    // Frames count down from the top, the canvas up from the bottom: an entry with top 5 and
    // height 22 in a 65-high menu is drawn at y 38.
    const double y = menuHeight - f.top - f.height;  // unflipped
    if (f.item->view) {
      g.saveGState();
      // drawView adds the view's frame y back, so subtracting it here puts the view's bottom at
      // the entry's y.
      g.translate(0, y - f.item->view->frame().y);
      drawView(*f.item->view, g);
      g.restoreGState();
    } else if (f.item->isSeparator) {
      g.fill(Path::rect({kItemInset / 2, y + f.height / 2, menuWidth - kItemInset, 1}),
             Color::byRole(ColorRole::separator));
    } else {
      auto color =
          Color::byRole(f.item->isEnabled ? ColorRole::label : ColorRole::disabledControlText);
      // The title is centred vertically by its measured line height.
      double lineHeight = measureText(f.item->title, font).height;
      platform::Rect box{kItemInset + 2, y + (f.height - lineHeight) / 2,
                         menuWidth - 2 * kItemInset - 2, lineHeight};
      g.drawText(f.item->title, box, font, color, platform::TextAlignment::left);
      if (f.item->isChecked)
        g.drawText("\u2713", {4, box.y, kItemInset, lineHeight}, font, color,
                   platform::TextAlignment::left);
      // The warning mark shares the left inset with the check mark, centred there and shifted 2
      // points right.
      if (f.item->symbolName == platform::kWarningSymbol) {
        g.saveGState();
        g.translate(kItemInset / 2 - platform::WarningMark::kSize / 2 + 2,
                    y + (f.height - platform::WarningMark::kSize) / 2);
        platform::WarningMark::draw(g);
        g.restoreGState();
      }
      // The arrow takes the right side; a key equivalent shows there only when there is no
      // submenu.
      if (f.item->submenu)
        g.drawText("\u203A", box, font, color, platform::TextAlignment::right);
      else if (!f.item->keyEquivalent.empty())
        g.drawText(keyLabel(f.item->keyEquivalent), box, font,
                   Color::byRole(ColorRole::secondaryLabel), platform::TextAlignment::right);
    }
  }
  return g.writePng(path, why);
}

}  // namespace

SessionTextField::SessionTextField(std::string text) : text_(std::move(text)) {}

// Measured text rounded up, plus 4 for the 2-point inset on each side that drawRect uses.
std::optional<platform::Size> SessionTextField::intrinsicContentSize() const {
  auto size = measureText(text_, font_);
  return platform::Size{std::ceil(size.width) + 4, std::ceil(size.height)};
}

void SessionTextField::drawRect(platform::GraphicsContext& g, const platform::Rect&) {
  g.drawText(text_, bounds().insetBy(2, 0), font_, color_, platform::TextAlignment::left);
  needsDisplay_ = false;
}

// The handler captures this and the menu is shared, so it is cleared before the item goes away.
SessionStatusItem::~SessionStatusItem() {
  if (menu_) menu_->setChangeHandler(nullptr);
}

void SessionStatusItem::setMenu(std::shared_ptr<platform::Menu> menu) {
  // The old menu's handler is dropped first so that menu no longer lays out this item.
  if (menu_) menu_->setChangeHandler(nullptr);
  menu_ = std::move(menu);
  if (menu_)
    menu_->setChangeHandler([this] {
      // Changes while closed are ignored; the next performClick lays out afresh.
      if (open_) layoutMenu();
    });
}

void SessionStatusItem::setVisible(bool visible) {
  visible_ = visible;
  // Hiding closes the menu; showing again does not reopen it.
  if (!visible) open_ = false;
}

// A click on a hidden item does nothing and is not counted; a click with no menu still counts as
// an opening.
void SessionStatusItem::performClick() {
  if (!visible_) return;
  ++menuOpenings_;
  if (!menu_) return;
  // The delegate fills the menu first so the layout sees its final items.
  if (auto* delegate = menu_->delegate()) delegate->menuNeedsUpdate(*menu_);
  layoutMenu();
  open_ = true;
}

void SessionStatusItem::layoutMenu() {
  auto layout = layoutEntries(*menu_);
  frames_ = std::move(layout.frames);
  layoutProblems_ = layout.problems;
  menuWidth_ = layout.width;
  menuHeight_ = layout.height;
}

// Only view rows of the top menu are searched, and the first with that title wins.
platform::View* SessionStatusItem::rowView(const std::string& title) const {
  for (auto& f : frames_)
    if (f.item->view && f.item->title == title) return f.item->view.get();
  return nullptr;
}

SessionStatusItem::Outcome SessionStatusItem::clickRow(const std::string& title, bool onSwitch) {
  if (!open_) return Outcome::notOpen;
  auto* row = rowView(title);
  if (!row) return Outcome::noSuchEntry;
  // The label comes first, the switch after it; a mouse-up goes to the view
  // under the point and, unhandled, on to the row.
  const auto& subs = row->subviews();
  // Aims at the label (index 0) or switch (index 1) centre, in the row's coordinates, falling back
  // to the row's centre when it has too few subviews.
  platform::Point at{row->bounds().midX(), row->bounds().midY()};
  std::size_t index = onSwitch ? 1 : 0;
  if (index < subs.size()) at = {subs[index]->frame().midX(), subs[index]->frame().midY()};
  // Neither the label nor the switch takes mouse-ups: they go on to the row.
  row->mouseUp(at);
  return Outcome::done;
}

SessionStatusItem::Outcome SessionStatusItem::pressRow(const std::string& title, bool& pressed) {
  if (!open_) return Outcome::notOpen;
  auto* row = rowView(title);
  if (!row) return Outcome::noSuchEntry;
  // pressed is written only when the row is found in an open menu.
  pressed = row->accessibilityPerformPress();
  return Outcome::done;
}

// Plain means neither a view row nor a separator. The top level is searched before submenus, so a
// top-level title shadows a same-titled submenu item; only one submenu level is searched.
std::shared_ptr<platform::MenuItem> SessionStatusItem::plainItem(const std::string& title) const {
  auto plain = [&](const std::shared_ptr<platform::MenuItem>& item) {
    return !item->view && !item->isSeparator && item->title == title;
  };
  for (auto& f : frames_)
    if (plain(f.item)) return f.item;
  for (auto& f : frames_)
    if (f.item->submenu)
      for (auto& sub : f.item->submenu->items())
        if (plain(sub)) return sub;
  return nullptr;
}

std::shared_ptr<platform::Menu> SessionStatusItem::submenu(const std::string& title) const {
  // A closed menu offers no submenus.
  auto item = open_ ? plainItem(title) : nullptr;
  return item ? item->submenu : nullptr;
}

SessionStatusItem::Outcome SessionStatusItem::canChoose(const std::string& title) const {
  if (!open_) return Outcome::notOpen;
  auto item = plainItem(title);
  if (!item) return Outcome::noSuchEntry;
  return item->isEnabled ? Outcome::done : Outcome::disabled;
}

SessionStatusItem::Outcome SessionStatusItem::chooseItem(const std::string& title) {
  Outcome o = canChoose(title);
  if (o != Outcome::done) return o;
  auto action = plainItem(title)->action;  // the menu may be rebuilt by the action
  // Marked closed before the action runs, so an action that reopens the menu leaves it open.
  open_ = false;
  if (action) action();
  return Outcome::done;
}

bool SessionStatusItem::renderMenu(const std::string& path, platform::Appearance appearance,
                                   const std::string& submenuTitle, std::string* why) const {
  // The top menu is drawn from the last opening's layout; a submenu is laid out now, without its
  // delegate being asked to update.
  if (submenuTitle.empty())
    return drawMenu({frames_, menuWidth_, menuHeight_, layoutProblems_}, path, appearance, why);
  auto sub = submenu(submenuTitle);
  if (!sub) {
    if (why) *why = "no submenu '" + submenuTitle + "'";
    return false;
  }
  return drawMenu(layoutEntries(*sub), path, appearance, why);
}

bool SessionStatusItem::renderButton(const std::string& path, platform::Appearance appearance,
                                     std::string* why) const {
  // A square item is as wide as the bar is high, otherwise its length but at least 1 point; the
  // canvas adds 4 points each side.
  const double width =
      length_ == platform::kSquareStatusItemLength ? kMenuBarHeight : std::max(length_, 1.0);
  CairoGraphicsContext g({width + 8, kMenuBarHeight}, kPngScale * 2, appearance);
  g.fill(Path::rect({0, 0, width + 8, kMenuBarHeight}), Color::byRole(ColorRole::menuBackground));
  if (visible_ && image_) {
    // Template images take the menu bar's text colour; a disabled look fades them.
    auto color = Color::byRole(ColorRole::label).withAlpha(appearsDisabled_ ? 0.35 : 1.0);
    // A name ending in ".fill" after at least one other character draws the solid form; the mouse
    // is drawn whatever the symbol's name.
    bool filled = image_->symbolName.size() > 5 &&
                  image_->symbolName.compare(image_->symbolName.size() - 5, 5, ".fill") == 0;
    drawMouseSymbol(g, {4, 0, width, kMenuBarHeight}, filled, color);
    if (warningMark_) {
      g.saveGState();
      // Places the mark 2 points inside the right end of the button area and 2 points off the
      // canvas's y origin.
      g.translate(4 + width - platform::WarningMark::kSize - 2, 2);
      platform::WarningMark::draw(g);
      g.restoreGState();
    }
  }
  return g.writePng(path, why);
}

std::optional<platform::SymbolImage> SessionStatusBar::symbolImage(const std::string& name,
                                                                   const std::string& description) {
  static constexpr std::array<std::string_view, 5> known{"computermouse", "computermouse.fill",
                                                         "cursorarrow", "cursorarrow.rays",
                                                         platform::kWarningSymbol};
  // Any name outside this list yields none.
  for (auto k : known)
    if (k == name) return platform::SymbolImage{name, description, false};
  return std::nullopt;
}

std::shared_ptr<platform::StatusItem> SessionStatusBar::makeStatusItem(double length) {
  auto item = std::make_shared<SessionStatusItem>(length);
  // Each item is kept for the bar's lifetime, so item() returns the first even after the caller
  // drops it.
  items_.push_back(item);
  return item;
}

std::shared_ptr<platform::TextField> SessionStatusBar::makeLabel(const std::string& text) {
  return std::make_shared<SessionTextField>(text);
}

}  // namespace tollwick::sim
