/*
 * Plays the application object in a simulated session. run launches once and, on the real clock,
 * blocks in the main loop. terminate notifies the delegate, stops the loop and reports exit status
 * 0.
 */
#include "sim/app/session_application.h"

namespace tollwick::sim {

SessionApplication::SessionApplication(MainLoop& mainLoop, bool blocking,
                                       std::function<void(int)> onExit)
    : mainLoop_(mainLoop), blocking_(blocking), onExit_(std::move(onExit)) {}

void SessionApplication::run() {
  mainLoop_.bindToCurrentThread();
  // A second run does not announce the launch again.
  if (!launched_) {
    launched_ = true;
    if (delegate_) delegate_->applicationDidFinishLaunching();
  }
  // The virtual clock has no blocking loop: the owner advances it.
  if (blocking_ && !terminated_) mainLoop_.run();
}

void SessionApplication::terminate() {
  // This guard gives the delegate and onExit exactly one termination.
  if (terminated_) return;
  terminated_ = true;
  if (delegate_) delegate_->applicationWillTerminate();
  mainLoop_.stop();
  if (onExit_) onExit_(0);
}

void SessionApplication::activate() {
  ++activations_;
  if (onActivate_) onActivate_();
}

void SessionApplication::reopen() {
  // A reopen is passed on only between launch and termination.
  if (delegate_ && launched_ && !terminated_) delegate_->applicationShouldHandleReopen(false);
}

}  // namespace tollwick::sim
