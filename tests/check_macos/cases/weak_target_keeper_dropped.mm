// A target kept in an array that is itself dropped at once: the macro is
// used, but its keeper lives no longer than the function.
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
  NSMutableArray* local = [NSMutableArray new];
  TOLLWICK_TARGET_ACTION(item, target, local, choose);
#else
  TOLLWICK_TARGET_ACTION(item, target, keeper, choose);
#endif
  [menu addItem:item];
}
