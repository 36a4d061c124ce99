// Marks the thread of a receiver (an event tap or a HID manager) while its
// callback runs. A delivery waits for its receivers, so a call that delivers
// or waits for a delivery, made from inside a receiver's callback, would wait
// for itself: forbid() turns that silent deadlock into an abort that names the
// call. Thread-local; any thread.
#pragma once

namespace tollwick::sim {

class ReceiverCallback {
 public:
  enum class Kind { tap, hidManager };
  explicit ReceiverCallback(Kind kind);
  ~ReceiverCallback();
  ReceiverCallback(const ReceiverCallback&) = delete;
  ReceiverCallback& operator=(const ReceiverCallback&) = delete;

  // True on a receiver's thread while its callback runs.
  static bool running();
  // True while an event tap's callback runs on this thread.
  static bool inTapCallback();
  // Aborts, naming `call`, when made from inside a receiver's callback.
  static void forbid(const char* call);

 private:
  const int outer_;
};

}  // namespace tollwick::sim
