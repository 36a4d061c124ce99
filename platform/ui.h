// The user interface: the graphics context that views draw through, views,
// menus, the status bar and its status item. Main thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace tollwick::platform {

// --- Drawing ---

enum class Appearance { light, dark };

// Colours the system resolves for the current appearance (NSColor's
// semantic colours).
enum class ColorRole {
  label,
  secondaryLabel,
  tertiaryLabel,
  quaternaryLabel,
  disabledControlText,
  controlAccent,
  controlBackground,
  windowBackground,
  menuBackground,
  selectedMenuItem,
  separator,
};

struct Rgba {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// A colour by role or by value, with an opacity applied on top of what the
// role resolves to (colorWithAlphaComponent: fades a role, it never makes a
// faint role stronger).
struct Color {
  std::optional<ColorRole> role;
  Rgba value;  // when there is no role
  double alpha = 1;

  static Color byRole(ColorRole r) { return {r, {}, 1}; }
  static Color rgb(double r, double g, double b, double a = 1) {
    return {std::nullopt, {r, g, b, 1}, a};
  }
  static Color white(double a = 1) { return rgb(1, 1, 1, a); }
  static Color black(double a = 1) { return rgb(0, 0, 0, a); }
  Color withAlpha(double a) const { return {role, value, a}; }
  friend bool operator==(const Color&, const Color&) = default;
};

enum class FontKind { system, boldSystem, menu };

struct Font {
  FontKind kind = FontKind::system;
  double size = 13;

  // A size of 0 gives the standard size of that font (NSFont's convention).
  static Font systemFont(double size) { return {FontKind::system, size > 0 ? size : 13}; }
  static Font boldSystemFont(double size) { return {FontKind::boldSystem, size > 0 ? size : 13}; }
  static Font menuFont(double size) { return {FontKind::menu, size > 0 ? size : 14}; }
  friend bool operator==(const Font&, const Font&) = default;
};

enum class TextAlignment { left, center, right };

struct Shadow {
  Color color;
  Size offset;  // y up: a negative height drops the shadow below the shape
  double blurRadius = 0;
  friend bool operator==(const Shadow&, const Shadow&) = default;
};

// A figure to fill or stroke, built from shapes and lines (NSBezierPath).
class Path {
 public:
  enum class Op { moveTo, lineTo, curveTo, close, rect, roundedRect, oval };
  struct Element {
    Op op = Op::moveTo;
    Rect rect;                    // rect, roundedRect, oval
    double radiusX = 0;           // roundedRect
    double radiusY = 0;           // roundedRect
    std::vector<Point> points{};  // moveTo/lineTo: 1; curveTo: control 1, control 2, end
    friend bool operator==(const Element&, const Element&) = default;
  };

  static Path rect(const Rect& r) { return Path().add(Op::rect, r); }
  static Path roundedRect(const Rect& r, double radiusX, double radiusY) {
    return Path().add(Op::roundedRect, r, radiusX, radiusY);
  }
  static Path oval(const Rect& r) { return Path().add(Op::oval, r); }

  Path& moveTo(Point p) { return add(Op::moveTo, {}, 0, 0, {p}); }
  Path& lineTo(Point p) { return add(Op::lineTo, {}, 0, 0, {p}); }
  Path& curveTo(Point c1, Point c2, Point end) { return add(Op::curveTo, {}, 0, 0, {c1, c2, end}); }
  Path& close() { return add(Op::close); }
  // Appends the shapes and lines of another path.
  Path& append(const Path& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    return *this;
  }

  const std::vector<Element>& elements() const { return elements_; }
  friend bool operator==(const Path&, const Path&) = default;

 private:
  Path& add(Op op, Rect r = {}, double rx = 0, double ry = 0, std::vector<Point> points = {}) {
    Element e;
    e.op = op;
    e.rect = r;
    e.radiusX = rx;
    e.radiusY = ry;
    e.points = std::move(points);
    elements_.push_back(std::move(e));
    return *this;
  }

  std::vector<Element> elements_;
};

// Where a view draws. Coordinates are points with the origin at the lower
// left (unflipped). The state (translation, clip, shadow, line width) is
// saved and restored as a stack.
class GraphicsContext {
 public:
  virtual ~GraphicsContext() = default;
  virtual Appearance appearance() const = 0;
  virtual void saveGState() = 0;
  virtual void restoreGState() = 0;
  virtual void translate(double dx, double dy) = 0;
  virtual void clipToRect(const Rect& rect) = 0;
  // None removes the shadow; it applies to every later fill, stroke and text.
  virtual void setShadow(const std::optional<Shadow>& shadow) = 0;
  virtual void setLineWidth(double width) = 0;
  virtual void fill(const Path& path, const Color& color) = 0;
  virtual void stroke(const Path& path, const Color& color) = 0;
  // One line of text at the top of frame, clipped to it.
  virtual void drawText(const std::string& text, const Rect& frame, const Font& font,
                        const Color& color, TextAlignment alignment) = 0;
  // Width and line height of one line of text.
  virtual Size textSize(const std::string& text, const Font& font) = 0;
};

// --- Views ---

class View;

// One linear relation between two views' attributes (NSLayoutConstraint):
// first.attribute  relation  second.attribute * multiplier + constant. No
// second view: first.attribute relation constant.
enum class LayoutAttribute { leading, trailing, top, bottom, width, height, centerX, centerY };
enum class LayoutRelation { equal, greaterOrEqual, lessOrEqual };

struct LayoutConstraint {
  View* first = nullptr;
  LayoutAttribute firstAttribute = LayoutAttribute::leading;
  LayoutRelation relation = LayoutRelation::equal;
  View* second = nullptr;
  LayoutAttribute secondAttribute = LayoutAttribute::leading;
  double multiplier = 1;
  double constant = 0;
};

inline constexpr unsigned kViewWidthSizable = 2;

enum class AccessibilityRole { none, checkBox, staticText, button };

// A rectangle of a window that draws itself and takes mouse-ups (NSView).
// The view tree: a view owns its subviews; frames are in the superview's
// coordinates, origin at the lower left. Main thread only.
class View {
 public:
  explicit View(Rect frame = {}) : frame_(frame) {}
  virtual ~View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  const Rect& frame() const { return frame_; }
  void setFrame(const Rect& frame) { frame_ = frame; }
  Rect bounds() const { return {0, 0, frame_.width, frame_.height}; }
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool translatesAutoresizingMaskIntoConstraints() const { return translates_; }
  void setTranslatesAutoresizingMaskIntoConstraints(bool on) { translates_ = on; }

  void addSubview(std::shared_ptr<View> view) {
    view->superview_ = this;
    subviews_.push_back(std::move(view));
  }
  // Takes the subview out with every constraint of this view that names it.
  void removeSubview(const View* view) {
    std::erase_if(constraints_, [view](const LayoutConstraint& c) {
      return c.first == view || c.second == view;
    });
    std::erase_if(subviews_, [view](const std::shared_ptr<View>& v) { return v.get() == view; });
  }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  View* superview() const { return superview_; }

  // Kept by the view for the layout of its subviews (activateConstraints:).
  void activateConstraints(std::vector<LayoutConstraint> constraints) {
    constraints_.insert(constraints_.end(), constraints.begin(), constraints.end());
  }
  void deactivateAllConstraints() { constraints_.clear(); }
  const std::vector<LayoutConstraint>& constraints() const { return constraints_; }
  // The size the content wants (a label's text); none: no preference.
  virtual std::optional<Size> intrinsicContentSize() const { return std::nullopt; }

  void setNeedsDisplay() { needsDisplay_ = true; }
  bool needsDisplay() const { return needsDisplay_; }
  // Called by the window with the graphics state set to the view's bounds.
  virtual void drawRect(GraphicsContext& context, const Rect& dirty) {
    (void)context;
    (void)dirty;
    needsDisplay_ = false;
  }
  // A mouse-up at a point of the view's bounds.
  virtual void mouseUp(Point location) { (void)location; }

  // Accessibility: role, label, value, enabled; the press action reports
  // whether it acted.
  virtual bool accessibilityPerformPress() { return false; }
  bool isAccessibilityElement() const { return accessibilityElement_; }
  void setAccessibilityElement(bool on) { accessibilityElement_ = on; }
  AccessibilityRole accessibilityRole() const { return role_; }
  void setAccessibilityRole(AccessibilityRole role) { role_ = role; }
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
  std::optional<bool> accessibilityValue() const { return accessibilityValue_; }
  void setAccessibilityValue(std::optional<bool> value) { accessibilityValue_ = value; }
  bool isAccessibilityEnabled() const { return accessibilityEnabled_; }
  void setAccessibilityEnabled(bool on) { accessibilityEnabled_ = on; }

 protected:
  bool needsDisplay_ = true;

 private:
  Rect frame_;
  unsigned autoresizingMask_ = 0;
  bool translates_ = true;
  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  std::vector<LayoutConstraint> constraints_;
  bool accessibilityElement_ = false;
  AccessibilityRole role_ = AccessibilityRole::none;
  std::string accessibilityLabel_;
  std::optional<bool> accessibilityValue_;
  bool accessibilityEnabled_ = true;
};

// A non-editable label (NSTextField labelWithString:); the system draws it.
class TextField : public View {
 public:
  virtual const std::string& text() const = 0;
  virtual void setText(std::string text) = 0;
  virtual const Font& font() const = 0;
  virtual void setFont(const Font& font) = 0;
  virtual const Color& textColor() const = 0;
  virtual void setTextColor(const Color& color) = 0;
};

// --- Menus ---

class Menu;

// One entry of a menu: a titled item with an action, a separator, or an
// item that shows a view of its own.
class MenuItem {
 public:
  static std::shared_ptr<MenuItem> separator() {
    auto item = std::make_shared<MenuItem>();
    item->isSeparator = true;
    return item;
  }
  static std::shared_ptr<MenuItem> make(std::string title, std::function<void()> action,
                                        std::string keyEquivalent) {
    auto item = std::make_shared<MenuItem>();
    item->title = std::move(title);
    item->action = std::move(action);
    item->keyEquivalent = std::move(keyEquivalent);
    return item;
  }

  std::string title;
  std::string keyEquivalent;
  std::string toolTip;
  // Target-action: the target is whoever the closure refers to.
  std::function<void()> action;
  bool isSeparator = false;
  bool isEnabled = true;
  // Shows a check mark (NSControlStateValueOn).
  bool isChecked = false;
  // A system symbol shown before the title (NSMenuItem.image); empty: none.
  std::string symbolName;
  std::shared_ptr<View> view;
  // Opens beside the item; the item itself has no action then.
  std::shared_ptr<Menu> submenu;
};

// The symbol that marks an item as something the user has to do.
inline constexpr const char* kWarningSymbol = "exclamationmark.triangle.fill";

class MenuDelegate {
 public:
  virtual ~MenuDelegate() = default;
  // Just before the menu opens.
  virtual void menuNeedsUpdate(Menu& menu) = 0;
};

class Menu {
 public:
  void setDelegate(MenuDelegate* delegate) { delegate_ = delegate; }
  MenuDelegate* delegate() const { return delegate_; }
  void setAutoenablesItems(bool on) { autoenables_ = on; }
  bool autoenablesItems() const { return autoenables_; }
  void addItem(std::shared_ptr<MenuItem> item) { items_.push_back(std::move(item)); }
  // At index, or at the end past it.
  void insertItem(std::shared_ptr<MenuItem> item, std::size_t index) {
    items_.insert(items_.begin() + std::ptrdiff_t(std::min(index, items_.size())), std::move(item));
  }
  void removeItem(const MenuItem* item) {
    std::erase_if(items_, [item](const std::shared_ptr<MenuItem>& i) { return i.get() == item; });
  }
  void removeAllItems() { items_.clear(); }
  const std::vector<std::shared_ptr<MenuItem>>& items() const { return items_; }

  // Whoever shows the menu learns here that its items, their states or their
  // views changed, so that an open menu shows them; one handler at a time.
  void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }
  void itemsChanged() {
    if (changed_) changed_();
  }

 private:
  MenuDelegate* delegate_ = nullptr;
  std::function<void()> changed_;
  bool autoenables_ = true;
  std::vector<std::shared_ptr<MenuItem>> items_;
};

// --- The status bar ---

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
  // A small warning mark on the image's lower trailing corner: something the
  // menu offers is not in force.
  virtual void setWarningMark(bool shown) = 0;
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
  // The menu opened by a click on the button.
  virtual void setMenu(std::shared_ptr<Menu> menu) = 0;
};

class StatusBar {
 public:
  virtual ~StatusBar() = default;
  // System-symbol images that do not exist give none.
  virtual std::optional<SymbolImage> symbolImage(const std::string& name,
                                                 const std::string& accessibilityDescription) = 0;
  virtual std::shared_ptr<StatusItem> makeStatusItem(double length) = 0;
  // A label showing text, in the system font, coloured labelColor.
  virtual std::shared_ptr<TextField> makeLabel(const std::string& text) = 0;
};

}  // namespace tollwick::platform
