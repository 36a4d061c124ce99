/*
 * Builds the delegate, registers it with the application, sets the accessory policy and runs the
 * application, returning the delegate.
 */
#include "app/tollwick_app.h"

namespace tollwick {

std::unique_ptr<AppDelegate> runTollwick(platform::Platform& os) {
  auto delegate = std::make_unique<AppDelegate>(os);
  os.application.setDelegate(delegate.get());
  os.application.setActivationPolicy(platform::ActivationPolicy::accessory);
  os.application.run();
  return delegate;
}

}  // namespace tollwick
