// A menu item's target that nothing keeps: NSMenuItem.target is weak, so the
// target is gone when the function returns and the item does nothing.
#include <AppKit/AppKit.h>

#include "platform/macos/target_action.h"

@interface Choice : NSObject
- (void)choose:(id)sender;
@end

@implementation Choice
- (void)choose:(id)sender {
}
@end

void addItem(NSMenu* menu, NSMutableArray* keeper) {
  NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:@"Choose" action:nil keyEquivalent:@""];
  Choice* target = [Choice new];
#ifdef TOLLWICK_PLANTED
  [item setTarget:target];
  [item setAction:@selector(choose:)];
#else
  TOLLWICK_TARGET_ACTION(item, target, keeper, choose);
#endif
  [menu addItem:item];
}
