// A distributed-notification block with no queue runs on the posting thread.
#include <Foundation/Foundation.h>

id observeTheme(void (^changed)(void)) {
  NSDistributedNotificationCenter* centre = [NSDistributedNotificationCenter defaultCenter];
#ifdef TOLLWICK_PLANTED
  return [centre addObserverForName:@"AppleInterfaceThemeChangedNotification"
                             object:nil
                              queue:nil
                         usingBlock:^(NSNotification*) {
                           changed();
                         }];
#else
  return [centre addObserverForName:@"AppleInterfaceThemeChangedNotification"
                             object:nil
                              queue:NSOperationQueue.mainQueue
                         usingBlock:^(NSNotification*) {
                           changed();
                         }];
#endif
}
