// A child process for the end-to-end tests: a real binary started with its own
// environment, its stdout and stderr captured to files. The test's thread
// only; the destructor kills and reaps a child still running.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tollwick::e2e {

class Process {
 public:
  // How a finished child ended: its exit status, or 128 + the signal that
  // ended it. None when it was still running at the deadline.
  using Status = std::optional<int>;

  struct Finished {
    Status status;
    std::string out;
    std::string err;
  };

  // Starts `program` with `args`; `env` is added to (and overrides) this
  // process's environment. Output goes to `outPath` and `errPath`. It runs
  // in `workingDirectory`, or in this process's when empty.
  Process(const std::string& program, const std::vector<std::string>& args,
          const std::map<std::string, std::string>& env, std::string outPath, std::string errPath,
          const std::string& workingDirectory = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Sends a signal; false when the child has already been reaped.
  bool signal(int signo);
  // Waits up to `deadline` for the child to end.
  Status wait(std::chrono::milliseconds deadline);
  // Waits, blocked in the kernel, for as long as the child runs.
  Status finish();
  // True while the child has not ended.
  bool running();

  std::string out() const;
  std::string err() const;

  // Runs `program` to its end (killed at the deadline) and collects its output.
  static Finished run(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, const std::string& scratch,
                      std::chrono::milliseconds deadline, const std::string& workingDirectory = {});

 private:
  bool reap(int options);

  pid_t pid_ = -1;
  Status status_;
  std::string outPath_;
  std::string errPath_;
};

// Polls `condition` until it holds or `deadline` passes; the last answer.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds deadline = std::chrono::milliseconds(10000));

std::string readFile(const std::string& path);

}  // namespace tollwick::e2e
