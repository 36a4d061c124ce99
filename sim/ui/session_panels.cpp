/*
 * Records the panels and labels the program asks for, so they can be listed and drawn instead of
 * shown on a real screen. makePanel and makeLabel hand out SimPanel and SimLabel objects whose
 * setters only store values into PanelInfo and LabelInfo. The caller owns them and SessionPanels
 * keeps only weak pointers, so a panel the caller drops vanishes from visiblePanels. A label added
 * through addToContentView sits in one panel's list at a time, tracked by its owner pointer.
 * renderPanel and renderOriginMark read that stored state and draw it with cairo into a PNG file.
 */
#include "sim/ui/session_panels.h"

#include <algorithm>

#include "sim/ui/cairo_graphics_context.h"

namespace tollwick::sim {

// Keeps what the platform label is told in info, for visiblePanels to copy; it draws nothing
// itself.
class SessionPanels::SimLabel : public platform::Label {
 public:
  void setText(const std::string& text) override { info.text = text; }
  std::string text() const override { return info.text; }
  void setFont(platform::Font font) override { info.font = font; }
  void setFrame(platform::Rect frame) override { info.frame = frame; }
  LabelInfo info;
  // Raw and non-owning; the panel's destructor clears it, since the shared label can outlive its
  // panel.
  SimPanel* owner = nullptr;  // the panel whose content view holds it
};

class SessionPanels::SimPanel : public platform::Panel {
 public:
  // Clears the back pointer of each label still listed here, so a label kept alive elsewhere does
  // not point at a destroyed panel.
  ~SimPanel() override {
    for (auto& label : labels)
      if (label->owner == this) label->owner = nullptr;
  }
  void setTitle(const std::string& title) override { info.title = title; }
  void setLevel(int level) override { info.level = level; }
  // Panels are owned through shared_ptr here, so the flag has nothing to act on.
  void setReleasedWhenClosed(bool) override {}
  // Labels of any other type are ignored. A label taken from another panel is first erased from
  // that panel's list, and adding it again to this panel does not list it twice.
  void addToContentView(std::shared_ptr<platform::Label> label) override {
    auto ours = std::dynamic_pointer_cast<SimLabel>(label);
    if (!ours) return;
    if (ours->owner && ours->owner != this) ours->owner->remove(ours.get());
    if (ours->owner != this) labels.push_back(ours);
    ours->owner = this;
  }
  void center() override { info.centered = true; }
  void orderFrontRegardless() override { info.visible = true; }
  void close() override { info.visible = false; }
  // Erases every entry for that label; another panel calls it when taking the label over.
  void remove(SimLabel* label) {
    std::erase_if(labels, [label](const auto& l) { return l.get() == label; });
  }
  PanelInfo info;
  // Keeps the labels alive in the order added, which is the order renderPanel draws them in.
  std::vector<std::shared_ptr<SimLabel>> labels;
};

std::shared_ptr<platform::Label> SessionPanels::makeLabel() {
  return std::make_shared<SimLabel>();
}

// backing and defer are ignored. Expired entries are swept before each push, so panels_ holds only
// panels some caller still had at the last creation.
std::shared_ptr<platform::Panel> SessionPanels::makePanel(platform::Rect contentRect,
                                                          std::uint64_t styleMask, int, bool) {
  auto panel = std::make_shared<SimPanel>();
  panel->info.contentRect = contentRect;
  panel->info.styleMask = styleMask;
  std::erase_if(panels_, [](const auto& weak) { return weak.expired(); });
  panels_.push_back(panel);
  return panel;
}

// Labels are copied from the label objects into each copy, since the stored info's own label list
// is never filled.
std::vector<PanelInfo> SessionPanels::visiblePanels() const {
  std::vector<PanelInfo> out;
  for (const auto& weak : panels_)
    if (auto panel = weak.lock(); panel && panel->info.visible) {
      PanelInfo info = panel->info;
      for (const auto& label : panel->labels) info.labels.push_back(label->info);
      out.push_back(std::move(info));
    }
  return out;
}

bool SessionPanels::renderPanel(const std::string& path, platform::Appearance appearance,
                                std::string* why) const {
  // The last visible entry is the most recently made panel that shows, not the most recently shown
  // one.
  auto shown = visiblePanels();
  if (shown.empty()) return false;
  const PanelInfo& panel = shown.back();
  const double width = panel.contentRect.width, height = panel.contentRect.height;
  // The canvas is the content plus a title bar at scale 2; y grows upward, so for a 200-high panel
  // the separator lies at y 200 and the bar spans 200 to 228.
  CairoGraphicsContext context({width, height + kTitleBarHeight}, 2, appearance);
  using platform::Color;
  using platform::ColorRole;
  context.fill(platform::Path::roundedRect({0, 0, width, height + kTitleBarHeight}, 10, 10),
               Color::byRole(ColorRole::windowBackground));
  context.fill(platform::Path::rect({0, height, width, 1}), Color::byRole(ColorRole::separator));
  context.drawText(panel.title, {0, height + 7, width, kTitleBarHeight - 7},
                   platform::Font::boldSystemFont(13), Color::byRole(ColorRole::label),
                   platform::TextAlignment::center);
  // Label frames are used as given, in content coordinates, with no shift for the title bar.
  for (const LabelInfo& label : panel.labels)
    context.drawText(label.text, label.frame, label.font, Color::byRole(ColorRole::label),
                     platform::TextAlignment::left);
  return context.writePng(path, why);
}

bool SessionPanels::renderOriginMark(const std::string& path, platform::Appearance appearance,
                                     std::string* why) const {
  // Nothing is drawn while the mark is hidden, since hide() clears at.
  if (!mark_.at) return false;
  constexpr double side = platform::OriginMark::kSize;
  // A square canvas of the mark's size at scale 2; the position the mark shows at plays no part in
  // drawing.
  CairoGraphicsContext context({side, side}, 2, appearance);
  platform::OriginMark::draw(context);
  return context.writePng(path, why);
}

}  // namespace tollwick::sim
