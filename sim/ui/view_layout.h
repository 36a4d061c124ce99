// Lays out a view tree: constraints kept by each view, resolved against its
// bounds (equalities, inequalities checked), and width-sizable subviews that
// translate their autoresizing mask stretched with their superview. Main thread.
#pragma once

#include "platform/ui.h"

namespace tollwick::sim {

struct LayoutResult {
  int unresolved = 0;  // equalities whose other side never became known
  int violated = 0;    // inequalities that the resolved frames break
};

// Gives view the width (keeping its height) and lays out everything in it.
LayoutResult layoutView(platform::View& view, double width);

// Draws view and its subviews, each translated to its frame and clipped to it.
void drawView(platform::View& view, platform::GraphicsContext& context);

}  // namespace tollwick::sim
