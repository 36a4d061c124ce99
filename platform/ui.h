// The user interface: the graphics context that views draw through, the
// status bar and its status item. Main thread only.
#pragma once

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
