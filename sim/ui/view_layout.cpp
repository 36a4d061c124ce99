/*
 * Lays out a view tree from its constraints and draws it. layoutView sets a view's width, solves
 * that view's constraints over its direct subviews in layoutSubviews, then recurses into each
 * subview, resizing width-sizable autoresizing ones by the same change, and sums the problem
 * counts. The solver keeps a top-down Box per view whose fields start unknown, places with
 * equalities only, checks inequalities afterwards, and writes frames back in the bottom-up
 * coordinates drawView uses. drawView translates to each frame, clips to bounds and draws a parent
 * before its children.
 */
#include "sim/ui/view_layout.h"

#include <cmath>
#include <map>
#include <optional>

namespace tollwick::sim {

using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::LayoutRelation;
using platform::View;

namespace {

// Frames in a top-down space while solving: x, top, width, height.
struct Box {
  // Each field stays empty until a constraint, the content size or the frame fills it.
  std::optional<double> x, top, width, height;
};

bool horizontal(LayoutAttribute a) {
  return a == LayoutAttribute::leading || a == LayoutAttribute::trailing ||
         a == LayoutAttribute::centerX || a == LayoutAttribute::width;
}

// Derived attributes need both position and size: trailing is x + width, centreX x + width/2; with
// either missing the result is none.
std::optional<double> valueOf(const Box& b, LayoutAttribute a) {
  auto sum = [](std::optional<double> p, std::optional<double> s,
                double k) -> std::optional<double> {
    if (!p || !s) return std::nullopt;
    return *p + *s * k;
  };
  switch (a) {
    case LayoutAttribute::leading:
      return b.x;
    case LayoutAttribute::trailing:
      return sum(b.x, b.width, 1);
    case LayoutAttribute::centerX:
      return sum(b.x, b.width, 0.5);
    case LayoutAttribute::width:
      return b.width;
    case LayoutAttribute::top:
      return b.top;
    case LayoutAttribute::bottom:
      return sum(b.top, b.height, 1);
    case LayoutAttribute::centerY:
      return sum(b.top, b.height, 0.5);
    case LayoutAttribute::height:
      return b.height;
  }
  return std::nullopt;
}

// Sets one attribute; a position needs the size on its axis. False: not yet.
bool assign(Box& b, LayoutAttribute a, double v) {
  switch (a) {
    case LayoutAttribute::width:
      b.width = v;
      return true;
    case LayoutAttribute::height:
      b.height = v;
      return true;
    case LayoutAttribute::leading:
      b.x = v;
      return true;
    case LayoutAttribute::top:
      b.top = v;
      return true;
    case LayoutAttribute::trailing:
      if (!b.width) return false;
      // Trailing 100 with width 30 puts x at 70.
      b.x = v - *b.width;
      return true;
    case LayoutAttribute::centerX:
      if (!b.width) return false;
      b.x = v - *b.width / 2;
      return true;
    case LayoutAttribute::bottom:
      if (!b.height) return false;
      b.top = v - *b.height;
      return true;
    case LayoutAttribute::centerY:
      if (!b.height) return false;
      b.top = v - *b.height / 2;
      return true;
  }
  return false;
}

// Whether the field this attribute would set is filled: the size for width or height, else the
// position on its axis.
bool known(const Box& b, LayoutAttribute a) {
  return horizontal(a) ? (a == LayoutAttribute::width ? bool(b.width) : bool(b.x))
                       : (a == LayoutAttribute::height ? bool(b.height) : bool(b.top));
}

// The view's own box is fixed at its bounds with x and top 0, so constraints naming it resolve
// against its edges.
LayoutResult layoutSubviews(View& view) {
  LayoutResult result;
  const auto bounds = view.bounds();
  std::map<const View*, Box> boxes;
  boxes[&view] = Box{0.0, 0.0, bounds.width, bounds.height};
  for (auto& sub : view.subviews()) {
    // Autoresizing subviews get no box, so constraints naming them are skipped and their frames
    // are kept.
    if (sub->translatesAutoresizingMaskIntoConstraints()) continue;
    boxes[sub.get()] = Box{};
  }
  const auto& constraints = view.constraints();
  // A constraint counts only if its first item is a boxed subview, not the view itself, and its
  // second is absent or boxed; the rest are neither applied nor counted as problems.
  auto solvable = [&](const LayoutConstraint& c) {
    return c.first && c.first != &view && boxes.count(c.first) &&
           (!c.second || boxes.count(c.second));
  };
  // Sizes the constraints do not fix come from the content, else the frame.
  auto fillSizes = [&] {
    // Content size wins over the current frame, and fills only what constant size equalities left
    // empty.
    for (auto& [v, box] : boxes) {
      if (v == &view) continue;
      auto intrinsic = v->intrinsicContentSize();
      if (!box.width) box.width = intrinsic ? intrinsic->width : v->frame().width;
      if (!box.height) box.height = intrinsic ? intrinsic->height : v->frame().height;
    }
  };
  // Fixed sizes first, so that positions can use them.
  for (auto& c : constraints)
    if (solvable(c) && c.relation == LayoutRelation::equal && !c.second &&
        (c.firstAttribute == LayoutAttribute::width || c.firstAttribute == LayoutAttribute::height))
      assign(boxes[c.first], c.firstAttribute, c.constant);
  // Every subview box now has a size, so position equalities on trailing, centre or bottom can set
  // the position.
  fillSizes();
  std::vector<bool> done(constraints.size(), false);
  // Each pass applies constraints whose second side is known; a chain of links in the worst order
  // needs one pass per link, hence one pass more than there are constraints. It stops once a pass
  // applies nothing.
  for (std::size_t pass = 0; pass <= constraints.size(); ++pass) {
    bool progress = false;
    for (std::size_t i = 0; i < constraints.size(); ++i) {
      const auto& c = constraints[i];
      if (done[i] || !solvable(c) || c.relation != LayoutRelation::equal) continue;
      // Second attribute times multiplier plus constant: leading = label.trailing × 1 + 8, with
      // the label at x 16 and width 40, gives 64.
      std::optional<double> other = c.constant;
      if (c.second) {
        auto v = valueOf(boxes[c.second], c.secondAttribute);
        if (!v) continue;
        other = *v * c.multiplier + c.constant;
      }
      // Sizes are always overwritten, so a width equality replaces the content size; a position
      // already set keeps the first equality's value, and later ones are marked done unchecked.
      if (!known(boxes[c.first], c.firstAttribute) || c.firstAttribute == LayoutAttribute::width ||
          c.firstAttribute == LayoutAttribute::height)
        done[i] = assign(boxes[c.first], c.firstAttribute, *other);
      else
        done[i] = true;  // already placed by an earlier equality
      progress |= done[i];
    }
    if (!progress) break;
  }
  // Unapplied equalities count as unresolved; inequalities are checked on the final boxes within
  // 1e-9, as violated, or unresolved if a side is missing.
  for (std::size_t i = 0; i < constraints.size(); ++i) {
    const auto& c = constraints[i];
    if (!solvable(c)) continue;
    if (c.relation == LayoutRelation::equal) {
      result.unresolved += !done[i];
      continue;
    }
    auto first = valueOf(boxes[c.first], c.firstAttribute);
    std::optional<double> other = c.constant;
    if (c.second) {
      auto v = valueOf(boxes[c.second], c.secondAttribute);
      other = v ? std::optional<double>(*v * c.multiplier + c.constant) : std::nullopt;
    }
    if (!first || !other) {
      ++result.unresolved;
      continue;
    }
    constexpr double eps = 1e-9;
    bool ok = c.relation == LayoutRelation::greaterOrEqual ? *first >= *other - eps
                                                           : *first <= *other + eps;
    result.violated += !ok;
  }
  // Converts to bottom-up frames, missing values as 0: top 4 and height 16 in a 24-high view gives
  // y 4.
  for (auto& [v, box] : boxes) {
    if (v == &view) continue;
    double w = box.width.value_or(0), h = box.height.value_or(0);
    const_cast<View*>(v)->setFrame(
        {box.x.value_or(0), bounds.height - box.top.value_or(0) - h, w, h});
  }
  return result;
}

}  // namespace

// The width goes on the frame before solving so layoutSubviews works from the new size; the height
// is kept.
LayoutResult layoutView(View& view, double width) {
  auto frame = view.frame();
  const double old = frame.width;
  frame.width = width;
  view.setFrame(frame);
  LayoutResult result = layoutSubviews(view);
  // Each subview is laid out at its width as now set, but a width-sizable autoresizing one follows
  // the parent's change: 100 wide in a parent widened from 200 to 260 becomes 160.
  for (auto& sub : view.subviews()) {
    double w = sub->frame().width;
    if (sub->translatesAutoresizingMaskIntoConstraints() &&
        (sub->autoresizingMask() & platform::kViewWidthSizable))
      w += width - old;
    auto inner = layoutView(*sub, w);
    result.unresolved += inner.unresolved;
    result.violated += inner.violated;
  }
  return result;
}

// Frames are in the parent's space, so each level shifts by its frame and clips to its bounds;
// save and restore keep that from reaching siblings.
void drawView(View& view, platform::GraphicsContext& g) {
  const auto f = view.frame();
  g.saveGState();
  g.translate(f.x, f.y);
  g.clipToRect(view.bounds());
  view.drawRect(g, view.bounds());
  for (auto& sub : view.subviews()) drawView(*sub, g);
  g.restoreGState();
}

}  // namespace tollwick::sim
