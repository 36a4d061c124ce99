// The application object of the agent running in the session. Main thread.
// With the real clock run() blocks in the main loop; with the virtual one it
// only launches, and the owner drives the main loop.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/application.h"
#include "sim/runtime/main_loop.h"

namespace tollwick::sim {

class SessionApplication : public platform::Application {
 public:
  // blocking: run() stays in the main loop (real clock). onExit runs after
  // applicationWillTerminate with the exit status.
  SessionApplication(MainLoop& mainLoop, bool blocking, std::function<void(int)> onExit);

  void setDelegate(platform::ApplicationDelegate* delegate) override { delegate_ = delegate; }
  void setActivationPolicy(platform::ActivationPolicy policy) override { policy_ = policy; }
  void run() override;
  void terminate() override;
  void activate() override;

  // The user opens the application again while it runs.
  void reopen();
  void setOnActivate(std::function<void()> onActivate) { onActivate_ = std::move(onActivate); }

  platform::ApplicationDelegate* delegate() const { return delegate_; }
  std::optional<platform::ActivationPolicy> activationPolicy() const { return policy_; }
  bool launched() const { return launched_; }
  bool terminated() const { return terminated_; }
  int activations() const { return activations_; }

 private:
  MainLoop& mainLoop_;
  bool blocking_;
  std::function<void(int)> onExit_;
  std::function<void()> onActivate_;
  platform::ApplicationDelegate* delegate_ = nullptr;
  std::optional<platform::ActivationPolicy> policy_;
  bool launched_ = false;
  bool terminated_ = false;
  int activations_ = 0;
};

}  // namespace tollwick::sim
