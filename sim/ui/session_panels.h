// The session's floating panels and their labels, kept so that a person can
// see what shows on the screen. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/panel.h"
#include "platform/ui.h"

namespace tollwick::sim {

struct LabelInfo {
  std::string text;
  platform::Rect frame;
  platform::Font font;
};

struct PanelInfo {
  std::string title;
  platform::Rect contentRect;
  std::uint64_t styleMask = 0;
  int level = 0;
  bool centered = false;
  bool visible = false;
  bool key = false;
  std::vector<LabelInfo> labels;  // in the order added
};

class SessionPanels : public platform::Panels {
 public:
  std::shared_ptr<platform::Label> makeLabel() override;
  std::shared_ptr<platform::Panel> makePanel(platform::Rect contentRect, std::uint64_t styleMask,
                                             int backing, bool defer) override;

  // Panels on the screen now, oldest first.
  std::vector<PanelInfo> visiblePanels() const;
  // Draws the newest panel on the screen, with its title bar, into a PNG
  // file. False when none shows or the file cannot be written (the reason in why).
  bool renderPanel(const std::string& path, platform::Appearance appearance,
                   std::string* why = nullptr) const;
  static constexpr double kTitleBarHeight = 28;

  platform::OriginMark& originMark() override { return mark_; }
  // Where the origin mark shows now; none while it is hidden.
  std::optional<platform::Point> markShownAt() const { return mark_.at; }
  // Draws the origin mark into a PNG file, as it shows. False when it is
  // hidden or the file cannot be written (the reason in why).
  bool renderOriginMark(const std::string& path, platform::Appearance appearance,
                        std::string* why = nullptr) const;

 private:
  class SimLabel;
  class SimPanel;
  struct SimOriginMark : platform::OriginMark {
    void show(platform::Point p) override { at = p; }
    void hide() override { at.reset(); }
    std::optional<platform::Point> at;
  };
  SimOriginMark mark_;
  std::vector<std::weak_ptr<SimPanel>> panels_;
};

}  // namespace tollwick::sim
