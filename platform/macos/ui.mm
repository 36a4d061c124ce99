#include "platform/macos/ui.h"

#include <AppKit/AppKit.h>
#include <dispatch/dispatch.h>

#include <map>
#include <vector>

#include "platform/macos/appkit_style.h"
#include "platform/macos/main_thread.h"
#include "platform/macos/ns_string.h"
#include "platform/macos/target_action.h"
#include "platform/warning_mark.h"

static_assert(NSViewWidthSizable == tollwick::platform::kViewWidthSizable);
// NSSquareStatusItemLength is a static const CGFloat, not usable in a constant
// expression: makeStatusItem maps Tollwick's square length to it instead.

namespace tollwick::platform::macos {
namespace {

NSRect toNSRect(const Rect& r) {
  return NSMakeRect(r.x, r.y, r.width, r.height);
}

// A label: a real NSTextField, which AppKit draws and lays out itself.
class NativeTextField : public TextField {
 public:
  explicit NativeTextField(const std::string& text)
      : field_([NSTextField labelWithString:toNSString(text) ?: @""]), text_(text) {
    field_.font = fontFor(font_);
  }
  const std::string& text() const override {
    TOLLWICK_MAIN_THREAD_ONLY();
    return text_;
  }
  void setText(std::string text) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    text_ = std::move(text);
    field_.stringValue = toNSString(text_) ?: @"";
  }
  const Font& font() const override {
    TOLLWICK_MAIN_THREAD_ONLY();
    return font_;
  }
  void setFont(const Font& font) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    font_ = font;
    field_.font = fontFor(font);
  }
  const Color& textColor() const override {
    TOLLWICK_MAIN_THREAD_ONLY();
    return color_;
  }
  void setTextColor(const Color& color) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    color_ = color;
    // The menu's material is not a text colour: keep the label's own.
    if (NSColor* resolved = colorFor(color)) field_.textColor = resolved;
  }
  NSTextField* field() const { return field_; }

 private:
  NSTextField* field_;
  std::string text_;
  Font font_ = Font::systemFont(0);
  Color color_ = Color::byRole(ColorRole::label);
};

// Draws into the current NSGraphicsContext of a view's drawRect:.
class NativeGraphicsContext : public GraphicsContext {
 public:
  explicit NativeGraphicsContext(NSAppearance* appearance) : appearance_(appearance) {}

  Appearance appearance() const override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSAppearanceName match = [appearance_
        bestMatchFromAppearancesWithNames:@[ NSAppearanceNameAqua, NSAppearanceNameDarkAqua ]];
    return [match isEqualToString:NSAppearanceNameDarkAqua] ? Appearance::dark : Appearance::light;
  }
  void saveGState() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    [NSGraphicsContext saveGraphicsState];
    lineWidths_.push_back(lineWidth_);
  }
  void restoreGState() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    if (lineWidths_.empty()) return;  // an unbalanced restore would corrupt AppKit's stack
    [NSGraphicsContext restoreGraphicsState];
    lineWidth_ = lineWidths_.back();
    lineWidths_.pop_back();
  }
  void translate(double dx, double dy) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSAffineTransform* transform = [NSAffineTransform transform];
    [transform translateXBy:dx yBy:dy];
    [transform concat];
  }
  void clipToRect(const Rect& rect) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    [NSBezierPath clipRect:toNSRect(rect)];
  }
  void setShadow(const std::optional<Shadow>& shadow) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSShadow* native = [NSShadow new];
    if (shadow) {
      native.shadowColor = colorFor(shadow->color);
      native.shadowOffset = NSMakeSize(shadow->offset.width, shadow->offset.height);
      native.shadowBlurRadius = shadow->blurRadius;
    } else {
      native.shadowColor = nil;  // a shadow without colour draws nothing
    }
    [native set];
  }
  void setLineWidth(double width) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    lineWidth_ = width;
  }
  void fill(const Path& path, const Color& color) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSColor* native = colorFor(color);
    if (!native) return;
    [native setFill];
    [bezierPath(path) fill];
  }
  void stroke(const Path& path, const Color& color) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSColor* native = colorFor(color);
    if (!native) return;
    NSBezierPath* bezier = bezierPath(path);
    bezier.lineWidth = lineWidth_;
    [native setStroke];
    [bezier stroke];
  }
  void drawText(const std::string& text, const Rect& frame, const Font& font, const Color& color,
                TextAlignment alignment) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSColor* native = colorFor(color);
    if (!native) return;
    [attributed(text, font, native, alignment) drawInRect:toNSRect(frame)];
  }
  Size textSize(const std::string& text, const Font& font) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSSize size = [attributed(text, font, NSColor.labelColor, TextAlignment::left) size];
    return {size.width, size.height};
  }

  // Restores what drawRect: left saved, so AppKit's stack stays balanced.
  ~NativeGraphicsContext() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    while (!lineWidths_.empty()) restoreGState();
  }

 private:
  static NSBezierPath* bezierPath(const Path& path) {
    NSBezierPath* out = [NSBezierPath bezierPath];
    for (const auto& e : path.elements()) {
      auto point = [&](std::size_t i) {
        return i < e.points.size() ? NSMakePoint(e.points[i].x, e.points[i].y) : NSMakePoint(0, 0);
      };
      switch (e.op) {
        case Path::Op::moveTo:
          [out moveToPoint:point(0)];
          break;
        case Path::Op::lineTo:
          [out lineToPoint:point(0)];
          break;
        case Path::Op::curveTo:
          [out curveToPoint:point(2) controlPoint1:point(0) controlPoint2:point(1)];
          break;
        case Path::Op::close:
          [out closePath];
          break;
        case Path::Op::rect:
          [out appendBezierPath:[NSBezierPath bezierPathWithRect:toNSRect(e.rect)]];
          break;
        case Path::Op::roundedRect:
          [out appendBezierPath:[NSBezierPath bezierPathWithRoundedRect:toNSRect(e.rect)
                                                                xRadius:e.radiusX
                                                                yRadius:e.radiusY]];
          break;
        case Path::Op::oval:
          [out appendBezierPath:[NSBezierPath bezierPathWithOvalInRect:toNSRect(e.rect)]];
          break;
      }
    }
    return out;
  }

  static NSAttributedString* attributed(const std::string& text, const Font& font, NSColor* color,
                                        TextAlignment alignment) {
    NSMutableParagraphStyle* paragraph = [NSMutableParagraphStyle new];
    switch (alignment) {
      case TextAlignment::left:
        paragraph.alignment = NSTextAlignmentLeft;
        break;
      case TextAlignment::center:
        paragraph.alignment = NSTextAlignmentCenter;
        break;
      case TextAlignment::right:
        paragraph.alignment = NSTextAlignmentRight;
        break;
    }
    paragraph.lineBreakMode = NSLineBreakByClipping;  // one line, clipped to its frame
    return [[NSAttributedString alloc] initWithString:toNSString(text) ?: @""
                                           attributes:@{
                                             NSFontAttributeName : fontFor(font),
                                             NSForegroundColorAttributeName : color,
                                             NSParagraphStyleAttributeName : paragraph,
                                           }];
  }

  NSAppearance* appearance_;
  double lineWidth_ = 1;
  std::vector<double> lineWidths_;
};

NSAccessibilityRole roleFor(AccessibilityRole role) {
  switch (role) {
    case AccessibilityRole::checkBox:
      return NSAccessibilityCheckBoxRole;
    case AccessibilityRole::staticText:
      return NSAccessibilityStaticTextRole;
    case AccessibilityRole::button:
      return NSAccessibilityButtonRole;
    case AccessibilityRole::none:
      break;
  }
  return nil;
}

NSLayoutAttribute attributeFor(LayoutAttribute attribute) {
  switch (attribute) {
    case LayoutAttribute::leading:
      return NSLayoutAttributeLeading;
    case LayoutAttribute::trailing:
      return NSLayoutAttributeTrailing;
    case LayoutAttribute::top:
      return NSLayoutAttributeTop;
    case LayoutAttribute::bottom:
      return NSLayoutAttributeBottom;
    case LayoutAttribute::width:
      return NSLayoutAttributeWidth;
    case LayoutAttribute::height:
      return NSLayoutAttributeHeight;
    case LayoutAttribute::centerX:
      return NSLayoutAttributeCenterX;
    case LayoutAttribute::centerY:
      return NSLayoutAttributeCenterY;
  }
  return NSLayoutAttributeNotAnAttribute;
}

NSLayoutRelation relationFor(LayoutRelation relation) {
  switch (relation) {
    case LayoutRelation::equal:
      return NSLayoutRelationEqual;
    case LayoutRelation::greaterOrEqual:
      return NSLayoutRelationGreaterThanOrEqual;
    case LayoutRelation::lessOrEqual:
      return NSLayoutRelationLessThanOrEqual;
  }
  return NSLayoutRelationEqual;
}

}  // namespace
}  // namespace tollwick::platform::macos

using tollwick::platform::macos::NativeGraphicsContext;

// The AppKit side of one Tollwick View: forwards drawing, mouse-ups and the
// accessibility calls, and asks its owner to read the views again after an
// action (an action may change any row of the menu).
@interface TWHostView : NSView
- (instancetype)initWithView:(std::shared_ptr<tollwick::platform::View>)view;
@property(nonatomic, copy) void (^afterAction)(void);
- (tollwick::platform::View*)model;
@end

@implementation TWHostView {
  std::shared_ptr<tollwick::platform::View> view_;
}
- (instancetype)initWithView:(std::shared_ptr<tollwick::platform::View>)view {
  if ((self = [super initWithFrame:tollwick::platform::macos::toNSRect(view->frame())]))
    view_ = std::move(view);
  return self;
}
- (tollwick::platform::View*)model {
  return view_.get();
}
- (BOOL)isFlipped {
  return NO;
}
- (void)drawRect:(NSRect)dirtyRect {
  NativeGraphicsContext context(self.effectiveAppearance);
  view_->drawRect(context, {dirtyRect.origin.x, dirtyRect.origin.y, dirtyRect.size.width,
                            dirtyRect.size.height});
}
// In a menu item's view a mouse-up leaves the menu open.
- (void)mouseUp:(NSEvent*)event {
  NSPoint p = [self convertPoint:event.locationInWindow fromView:nil];
  view_->mouseUp({p.x, p.y});
  if (self.afterAction) self.afterAction();
}
- (BOOL)isAccessibilityElement {
  return view_->isAccessibilityElement();
}
- (NSAccessibilityRole)accessibilityRole {
  return tollwick::platform::macos::roleFor(view_->accessibilityRole());
}
- (NSString*)accessibilityLabel {
  return tollwick::platform::macos::toNSString(view_->accessibilityLabel());
}
- (id)accessibilityValue {
  auto value = view_->accessibilityValue();
  if (!value) return nil;
  return *value ? @YES : @NO;
}
- (BOOL)isAccessibilityEnabled {
  return view_->isAccessibilityEnabled();
}
- (BOOL)accessibilityPerformPress {
  const bool acted = view_->accessibilityPerformPress();
  if (self.afterAction) self.afterAction();
  return acted;
}
@end

// The target of one titled menu item; runs Tollwick's action.
@interface TWMenuItemTarget : NSObject
- (instancetype)initWithItem:(std::shared_ptr<tollwick::platform::MenuItem>)item;
- (void)perform:(id)sender;
@end

@implementation TWMenuItemTarget {
  std::shared_ptr<tollwick::platform::MenuItem> item_;
}
- (instancetype)initWithItem:(std::shared_ptr<tollwick::platform::MenuItem>)item {
  if ((self = [super init])) item_ = std::move(item);
  return self;
}
- (void)perform:(id)sender {
  if (item_->action) item_->action();
}
@end

namespace tollwick::platform::macos {
namespace {

// Builds the AppKit tree of a Tollwick view tree, then its constraints, which
// may relate any two views of the tree.
NSView* mirror(const std::shared_ptr<View>& view, std::map<const View*, NSView*>& made,
               void (^afterAction)(void)) {
  NSView* native = nil;
  if (auto* label = dynamic_cast<NativeTextField*>(view.get())) {
    native = label->field();
    [native removeFromSuperview];
    native.frame = toNSRect(view->frame());
  } else {
    TWHostView* host = [[TWHostView alloc] initWithView:view];
    host.afterAction = afterAction;
    native = host;
  }
  native.autoresizingMask = static_cast<NSAutoresizingMaskOptions>(view->autoresizingMask());
  native.translatesAutoresizingMaskIntoConstraints =
      view->translatesAutoresizingMaskIntoConstraints();
  made[view.get()] = native;
  for (const auto& child : view->subviews()) [native addSubview:mirror(child, made, afterAction)];
  return native;
}

void activateConstraints(const View& view, const std::map<const View*, NSView*>& made) {
  NSMutableArray<NSLayoutConstraint*>* constraints = [NSMutableArray new];
  for (const auto& c : view.constraints()) {
    auto first = made.find(c.first);
    if (first == made.end()) continue;
    NSView* second = nil;
    if (c.second) {
      auto found = made.find(c.second);
      if (found == made.end()) continue;
      second = found->second;
    }
    [constraints
        addObject:[NSLayoutConstraint constraintWithItem:first->second
                                               attribute:attributeFor(c.firstAttribute)
                                               relatedBy:relationFor(c.relation)
                                                  toItem:second
                                               attribute:second ? attributeFor(c.secondAttribute)
                                                                : NSLayoutAttributeNotAnAttribute
                                              multiplier:c.multiplier
                                                constant:c.constant]];
  }
  if (constraints.count) [NSLayoutConstraint activateConstraints:constraints];
  for (const auto& child : view.subviews()) activateConstraints(*child, made);
}

// Marks for drawing every host whose view asks for it; frames of views that
// Auto Layout does not place follow the model.
void refresh(NSView* native) {
  if ([native isKindOfClass:[TWHostView class]]) {
    View* model = [(TWHostView*)native model];
    if (model->needsDisplay()) native.needsDisplay = YES;
    if (model->translatesAutoresizingMaskIntoConstraints()) native.frame = toNSRect(model->frame());
  }
  for (NSView* child in native.subviews) refresh(child);
}

}  // namespace
}  // namespace tollwick::platform::macos

// The NSMenu of one Tollwick Menu and its delegate: asks Tollwick's delegate,
// then refills the NSMenu from the Menu's items.
@interface TWMenuBridge : NSObject <NSMenuDelegate>
- (instancetype)initWithMenu:(std::shared_ptr<tollwick::platform::Menu>)menu;
@property(nonatomic, readonly) NSMenu* nativeMenu;
- (void)fill;
- (void)refreshViews;
@end

@implementation TWMenuBridge {
  std::shared_ptr<tollwick::platform::Menu> menu_;
  // NSMenuItem.target is weak: the bridge keeps the targets of the items shown.
  NSMutableArray<TWMenuItemTarget*>* targets_;
  NSMutableArray<NSView*>* views_;
  // The bridges of the submenus shown: NSMenu.delegate is weak.
  NSMutableArray<TWMenuBridge*>* submenus_;
}
- (instancetype)initWithMenu:(std::shared_ptr<tollwick::platform::Menu>)menu {
  if ((self = [super init])) {
    menu_ = std::move(menu);
    _nativeMenu = [[NSMenu alloc] initWithTitle:@""];
    _nativeMenu.delegate = self;
    targets_ = [NSMutableArray new];
    views_ = [NSMutableArray new];
    submenus_ = [NSMutableArray new];
    [self fill];
    // A change made while the menu is open (an action's, or a write from
    // outside) is shown by filling again once the action has returned.
    __weak TWMenuBridge* weakSelf = self;
    menu_->setChangeHandler([weakSelf] {
      dispatch_async(dispatch_get_main_queue(), ^{
        [weakSelf fill];
      });
    });
  }
  return self;
}
- (void)menuNeedsUpdate:(NSMenu*)menu {
  if (auto* delegate = menu_->delegate()) delegate->menuNeedsUpdate(*menu_);
  [self fill];
}
- (void)fill {
  using namespace tollwick::platform::macos;
  [_nativeMenu removeAllItems];
  [targets_ removeAllObjects];
  [views_ removeAllObjects];
  [submenus_ removeAllObjects];
  _nativeMenu.autoenablesItems = menu_->autoenablesItems();
  __weak TWMenuBridge* weakSelf = self;
  void (^afterAction)(void) = ^{
    [weakSelf refreshViews];
  };
  for (const auto& item : menu_->items()) {
    if (item->isSeparator) {
      [_nativeMenu addItem:[NSMenuItem separatorItem]];
      continue;
    }
    NSMenuItem* native = [[NSMenuItem alloc] initWithTitle:toNSString(item->title) ?: @""
                                                    action:nil
                                             keyEquivalent:toNSString(item->keyEquivalent) ?: @""];
    if (!item->submenu) {
      TWMenuItemTarget* target = [[TWMenuItemTarget alloc] initWithItem:item];
      TOLLWICK_TARGET_ACTION(native, target, targets_, perform);
    }
    if (!item->toolTip.empty()) native.toolTip = toNSString(item->toolTip);
    native.enabled = item->isEnabled;
    native.state = item->isChecked ? NSControlStateValueOn : NSControlStateValueOff;
    if (!item->symbolName.empty())
      native.image = [NSImage imageWithSystemSymbolName:toNSString(item->symbolName) ?: @""
                               accessibilityDescription:nil];
    if (item->submenu) {
      TWMenuBridge* sub = [[TWMenuBridge alloc] initWithMenu:item->submenu];
      [submenus_ addObject:sub];
      native.submenu = sub.nativeMenu;
    }
    if (item->view) {
      std::map<const tollwick::platform::View*, NSView*> made;
      NSView* root = mirror(item->view, made, afterAction);
      activateConstraints(*item->view, made);
      native.view = root;
      [views_ addObject:root];
    }
    [_nativeMenu addItem:native];
  }
}
- (void)refreshViews {
  for (NSView* view in views_) tollwick::platform::macos::refresh(view);
}
@end

namespace tollwick::platform::macos {
namespace {

class WarningMarkView : public View {
 public:
  void drawRect(GraphicsContext& context, const Rect& dirty) override {
    WarningMark::draw(context);
    View::drawRect(context, dirty);
  }
};

class NativeStatusItemButton : public StatusItemButton {
 public:
  explicit NativeStatusItemButton(NSStatusBarButton* button) : button_(button) {}
  void setToolTip(const std::string& text) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    button_.toolTip = toNSString(text);
  }
  void setImage(const std::optional<SymbolImage>& image) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    if (!image) {
      button_.image = nil;
      return;
    }
    NSImage* native =
        [NSImage imageWithSystemSymbolName:toNSString(image->symbolName) ?: @""
                  accessibilityDescription:toNSString(image->accessibilityDescription)];
    if (native) [native setTemplate:image->isTemplate];
    button_.image = native;
  }
  void setAppearsDisabled(bool disabled) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    button_.appearsDisabled = disabled;
  }
  // The mark is a view of its own over the button's lower trailing corner.
  void setWarningMark(bool shown) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    if (!shown) {
      [mark_ removeFromSuperview];
      mark_ = nil;
      return;
    }
    if (mark_) return;
    const NSRect bounds = button_.frame;
    constexpr double side = WarningMark::kSize;
    auto view = std::make_shared<WarningMarkView>();
    view->setFrame({bounds.size.width - side - 1, 1, side, side});
    mark_ = [[TWHostView alloc] initWithView:view];
    [button_ addSubview:mark_];
  }
  void performClick() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    [button_ performClick:nil];
  }

 private:
  NSStatusBarButton* button_;
  TWHostView* mark_ = nil;
};

class NativeStatusItem : public StatusItem {
 public:
  explicit NativeStatusItem(NSStatusItem* item) : item_(item) {
    if (NSStatusBarButton* button = item.button)
      button_ = std::make_unique<NativeStatusItemButton>(button);
  }
  // The item leaves the menu bar with its last handle.
  ~NativeStatusItem() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    [NSStatusBar.systemStatusBar removeStatusItem:item_];
  }
  NativeStatusItem(const NativeStatusItem&) = delete;
  NativeStatusItem& operator=(const NativeStatusItem&) = delete;

  void setVisible(bool visible) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    item_.visible = visible;
  }
  bool isVisible() const override {
    TOLLWICK_MAIN_THREAD_ONLY();
    return item_.visible;
  }
  StatusItemButton* button() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    return button_.get();
  }
  void setMenu(std::shared_ptr<Menu> menu) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    if (!menu) {
      item_.menu = nil;
      bridge_ = nil;
      return;
    }
    bridge_ = [[TWMenuBridge alloc] initWithMenu:std::move(menu)];
    item_.menu = bridge_.nativeMenu;
  }

 private:
  NSStatusItem* item_;
  std::unique_ptr<NativeStatusItemButton> button_;
  TWMenuBridge* bridge_ = nil;
};

class NativeStatusBar : public StatusBar {
 public:
  std::optional<SymbolImage> symbolImage(const std::string& name,
                                         const std::string& accessibilityDescription) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSString* symbol = toNSString(name);
    NSImage* image = symbol
                         ? [NSImage imageWithSystemSymbolName:symbol
                                     accessibilityDescription:toNSString(accessibilityDescription)]
                         : nil;
    if (!image) return std::nullopt;
    return SymbolImage{name, accessibilityDescription, static_cast<bool>([image isTemplate])};
  }
  std::shared_ptr<StatusItem> makeStatusItem(double length) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    const CGFloat native = length == kSquareStatusItemLength ? NSSquareStatusItemLength : length;
    return std::make_shared<NativeStatusItem>(
        [NSStatusBar.systemStatusBar statusItemWithLength:native]);
  }
  std::shared_ptr<TextField> makeLabel(const std::string& text) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    return std::make_shared<NativeTextField>(text);
  }
};

// The mark as a view: TWHostView draws it for the window's effective
// appearance, and AppKit redraws it when the appearance changes.
class OriginMarkView : public View {
 public:
  OriginMarkView() : View({0, 0, OriginMark::kSize, OriginMark::kSize}) {}
  void drawRect(GraphicsContext& context, const Rect& dirty) override {
    OriginMark::draw(context);
    View::drawRect(context, dirty);
  }
};

// A borderless, non-activating panel above other windows that lets every
// click through: it never takes focus or a click from the application below.
// Main thread only, each call checked: the tap thread reaches it through the
// main queue (MouseTap posts each placement).
class NativeOriginMark : public OriginMark {
 public:
  NativeOriginMark() {
    TOLLWICK_MAIN_THREAD_ONLY();
    const NSRect frame = NSMakeRect(0, 0, kSize, kSize);
    panel_ = [[NSPanel alloc]
        initWithContentRect:frame
                  styleMask:NSWindowStyleMaskBorderless | NSWindowStyleMaskNonactivatingPanel
                    backing:NSBackingStoreBuffered
                      defer:YES];
    panel_.releasedWhenClosed = NO;
    panel_.hidesOnDeactivate = NO;
    panel_.ignoresMouseEvents = YES;
    panel_.opaque = NO;
    panel_.backgroundColor = NSColor.clearColor;
    panel_.hasShadow = NO;
    panel_.level = NSStatusWindowLevel;
    panel_.collectionBehavior =
        NSWindowCollectionBehaviorCanJoinAllSpaces | NSWindowCollectionBehaviorFullScreenAuxiliary;
    panel_.contentView = [[TWHostView alloc] initWithView:std::make_shared<OriginMarkView>()];
  }
  ~NativeOriginMark() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    [panel_ orderOut:nil];
  }
  void show(Point at) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    // Events count y down from the top of the primary display; windows, up
    // from its bottom.
    NSScreen* primary = NSScreen.screens.firstObject;
    const CGFloat height = primary ? primary.frame.size.height : 0;
    [panel_ setFrameOrigin:NSMakePoint(at.x - kSize / 2, height - at.y - kSize / 2)];
    [panel_ orderFrontRegardless];
  }
  void hide() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    [panel_ orderOut:nil];
  }

 private:
  NSPanel* panel_;
};

}  // namespace

std::unique_ptr<StatusBar> makeStatusBar() {
  return std::make_unique<NativeStatusBar>();
}

std::unique_ptr<OriginMark> makeOriginMark() {
  return std::make_unique<NativeOriginMark>();
}

}  // namespace tollwick::platform::macos
