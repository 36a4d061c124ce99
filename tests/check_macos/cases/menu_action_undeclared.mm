// A menu item whose action its target's class does not declare: AppKit finds
// no method when the user chooses the item, and nothing happens.
#include <AppKit/AppKit.h>

#include "platform/macos/target_action.h"

@interface Choice : NSObject
- (void)choose:(id)sender;
@end

@implementation Choice
- (void)choose:(id)sender {
}
@end

@interface Other : NSObject
- (void)toggle:(id)sender;
@end

void addItem(NSMenu* menu, NSMutableArray* keeper) {
  NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:@"Choose" action:nil keyEquivalent:@""];
  Choice* target = [Choice new];
#ifdef TOLLWICK_PLANTED
  TOLLWICK_TARGET_ACTION(item, target, keeper, toggle);
#else
  TOLLWICK_TARGET_ACTION(item, target, keeper, choose);
#endif
  [menu addItem:item];
}
