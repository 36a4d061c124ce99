#include "platform/macos/panel.h"

#include <AppKit/AppKit.h>

#include "platform/macos/appkit_style.h"
#include "platform/macos/ns_string.h"

static_assert(NSWindowStyleMaskTitled == tollwick::platform::kWindowStyleMaskTitled);
static_assert(NSBackingStoreBuffered == tollwick::platform::kBackingStoreBuffered);
// NSFloatingWindowLevel is not a constant expression (AppKit asks CoreGraphics
// for it): NativePanel::setLevel maps Tollwick's level to it instead.

namespace tollwick::platform::macos {
namespace {

class NativeLabel : public Label {
 public:
  NativeLabel() : field_([NSTextField labelWithString:@""]) {
    field_.editable = NO;
    field_.selectable = NO;
  }
  void setText(const std::string& text) override { field_.stringValue = toNSString(text) ?: @""; }
  std::string text() const override { return fromNSString(field_.stringValue); }
  void setFont(Font font) override { field_.font = fontFor(font); }
  void setFrame(Rect frame) override {
    field_.frame = NSMakeRect(frame.x, frame.y, frame.width, frame.height);
  }
  NSTextField* field() const { return field_; }

 private:
  NSTextField* field_;
};

class NativePanel : public Panel {
 public:
  explicit NativePanel(NSPanel* panel) : panel_(panel) {}
  void setTitle(const std::string& title) override { panel_.title = toNSString(title) ?: @""; }
  void setLevel(int level) override {
    panel_.level = level == kFloatingWindowLevel ? NSFloatingWindowLevel : NSWindowLevel{level};
  }
  // Under ARC a window released by its own close would be released twice.
  void setReleasedWhenClosed(bool released) override {
    (void)released;
    panel_.releasedWhenClosed = NO;
  }
  void addToContentView(std::shared_ptr<Label> label) override {
    auto* native = dynamic_cast<NativeLabel*>(label.get());
    if (!native) return;
    // addSubview: takes the field out of the panel that held it before.
    [panel_.contentView addSubview:native->field()];
  }
  void center() override { [panel_ center]; }
  void orderFrontRegardless() override { [panel_ orderFrontRegardless]; }
  void close() override { [panel_ close]; }

 private:
  NSPanel* panel_;
};

class NativePanels : public Panels {
 public:
  std::shared_ptr<Label> makeLabel() override { return std::make_shared<NativeLabel>(); }
  std::shared_ptr<Panel> makePanel(Rect contentRect, std::uint64_t styleMask, int backing,
                                   bool defer) override {
    NSPanel* panel =
        [[NSPanel alloc] initWithContentRect:NSMakeRect(contentRect.x, contentRect.y,
                                                        contentRect.width, contentRect.height)
                                   styleMask:static_cast<NSWindowStyleMask>(styleMask)
                                     backing:static_cast<NSBackingStoreType>(backing)
                                       defer:defer];
    panel.releasedWhenClosed = NO;
    return std::make_shared<NativePanel>(panel);
  }
};

}  // namespace

std::unique_ptr<Panels> makePanels() {
  return std::make_unique<NativePanels>();
}

}  // namespace tollwick::platform::macos
