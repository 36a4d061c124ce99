// The same undeclared action set on the item directly: every selector here is
// declared somewhere, so the compiler alone says nothing.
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
  Choice* target = [Choice new];
#ifdef TOLLWICK_PLANTED
  NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:@"Choose"
                                                action:@selector(toggle:)
                                         keyEquivalent:@""];
  [keeper addObject:target];
  item.target = target;
#else
  NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:@"Choose" action:nil keyEquivalent:@""];
  TOLLWICK_TARGET_ACTION(item, target, keeper, choose);
#endif
  [menu addItem:item];
}
