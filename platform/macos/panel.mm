#include "platform/macos/panel.h"

#include <AppKit/AppKit.h>

#include "platform/macos/appkit_style.h"
#include "platform/macos/main_thread.h"
#include "platform/macos/ns_string.h"
#include "platform/macos/ui.h"

static_assert(NSWindowStyleMaskTitled == tollwick::platform::kWindowStyleMaskTitled);
static_assert(NSBackingStoreBuffered == tollwick::platform::kBackingStoreBuffered);
static_assert(NSFloatingWindowLevel == tollwick::platform::kFloatingWindowLevel);

namespace tollwick::platform::macos {
namespace {

class NativeLabel : public Label {
 public:
  NativeLabel() : field_([NSTextField labelWithString:@""]) {
    field_.editable = NO;
    field_.selectable = NO;
  }
  void setText(const std::string& text) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    field_.stringValue = toNSString(text) ?: @"";
  }
  std::string text() const override {
    TOLLWICK_MAIN_THREAD_ONLY();
    return fromNSString(field_.stringValue);
  }
  void setFont(Font font) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    field_.font = fontFor(font);
  }
  void setFrame(Rect frame) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    field_.frame = NSMakeRect(frame.x, frame.y, frame.width, frame.height);
  }
  NSTextField* field() const { return field_; }

 private:
  NSTextField* field_;
};

class NativePanel : public Panel {
 public:
  explicit NativePanel(NSPanel* panel) : panel_(panel) {}
  void setTitle(const std::string& title) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    panel_.title = toNSString(title) ?: @"";
  }
  void setLevel(int level) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    panel_.level = NSWindowLevel{level};
  }
  // Under ARC a window released by its own close would be released twice.
  void setReleasedWhenClosed(bool released) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    (void)released;
    panel_.releasedWhenClosed = NO;
  }
  void addToContentView(std::shared_ptr<Label> label) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    auto* native = dynamic_cast<NativeLabel*>(label.get());
    if (!native) return;
    // addSubview: takes the field out of the panel that held it before.
    [panel_.contentView addSubview:native->field()];
  }
  void center() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    [panel_ center];
  }
  void orderFrontRegardless() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    [panel_ orderFrontRegardless];
  }
  void close() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    [panel_ close];
  }

 private:
  NSPanel* panel_;
};

class NativePanels : public Panels {
 public:
  std::shared_ptr<Label> makeLabel() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    return std::make_shared<NativeLabel>();
  }
  std::shared_ptr<Panel> makePanel(Rect contentRect, std::uint64_t styleMask, int backing,
                                   bool defer) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSPanel* panel =
        [[NSPanel alloc] initWithContentRect:NSMakeRect(contentRect.x, contentRect.y,
                                                        contentRect.width, contentRect.height)
                                   styleMask:static_cast<NSWindowStyleMask>(styleMask)
                                     backing:static_cast<NSBackingStoreType>(backing)
                                       defer:defer];
    panel.releasedWhenClosed = NO;
    // An accessory agent is never the active application: a panel that hid
    // on deactivation would never show. It also joins every space, so it
    // shows over a full-screen application.
    panel.hidesOnDeactivate = NO;
    panel.collectionBehavior =
        NSWindowCollectionBehaviorCanJoinAllSpaces | NSWindowCollectionBehaviorFullScreenAuxiliary;
    return std::make_shared<NativePanel>(panel);
  }
  // Made on first use, on the main thread.
  OriginMark& originMark() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    if (!mark_) mark_ = makeOriginMark();
    return *mark_;
  }

 private:
  std::unique_ptr<OriginMark> mark_;
};

}  // namespace

std::unique_ptr<Panels> makePanels() {
  return std::make_unique<NativePanels>();
}

}  // namespace tollwick::platform::macos
