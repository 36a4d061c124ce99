// The small on/off switch drawn at the right of a menu row. Main thread only.
#pragma once

#include "platform/ui.h"

namespace tollwick {

class AccentSwitch : public platform::View {
 public:
  AccentSwitch() = default;

  void drawRect(platform::GraphicsContext& context, const platform::Rect& dirty) override;

  bool isOn = false;
  bool isEnabled = true;
};

}  // namespace tollwick
