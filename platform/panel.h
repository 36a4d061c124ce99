// Floating panels with label text fields (NSPanel, NSTextField labels,
// system fonts), and autoscroll's origin mark. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/origin_mark.h"
#include "platform/ui.h"

namespace tollwick::platform {

inline constexpr std::uint64_t kWindowStyleMaskTitled = 1;
inline constexpr int kBackingStoreBuffered = 2;
inline constexpr int kFloatingWindowLevel = 3;

// A non-editable, non-selectable label.
class Label {
 public:
  virtual ~Label() = default;
  virtual void setText(const std::string& text) = 0;
  virtual std::string text() const = 0;
  virtual void setFont(Font font) = 0;
  // In its superview's coordinates, origin at the bottom left.
  virtual void setFrame(Rect frame) = 0;
};

class Panel {
 public:
  virtual ~Panel() = default;
  virtual void setTitle(const std::string& title) = 0;
  virtual void setLevel(int level) = 0;
  virtual void setReleasedWhenClosed(bool released) = 0;
  // Moves the label into this panel's content view, out of any other.
  virtual void addToContentView(std::shared_ptr<Label> label) = 0;
  virtual void center() = 0;
  // Front without making the agent active and without becoming key.
  virtual void orderFrontRegardless() = 0;
  virtual void close() = 0;
};

class Panels {
 public:
  virtual ~Panels() = default;
  virtual std::shared_ptr<Label> makeLabel() = 0;
  virtual std::shared_ptr<Panel> makePanel(Rect contentRect, std::uint64_t styleMask, int backing,
                                           bool defer) = 0;
  // The one origin mark of autoscroll, owned by the panels.
  virtual OriginMark& originMark() = 0;
};

}  // namespace tollwick::platform
