// Runs work in a child process that is killed when it outlives a deadline,
// so that a test of something that could hang (a FIFO opened for reading)
// fails instead of stopping the suite. The child's own checks do not count:
// it reports by its exit status, and the parent checks what it left behind.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>

namespace tollwick::testutil {

// "exited 0", "exited N", "killed by signal N" (14: the deadline passed).
inline std::string runWithDeadline(const std::function<int()>& work, unsigned seconds = 20) {
  pid_t child = ::fork();
  if (child == 0) {
    ::alarm(seconds);
    std::signal(SIGALRM, SIG_DFL);
    ::_exit(work());
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return "exited " + std::to_string(WEXITSTATUS(status));
  return "killed by signal " + std::to_string(WTERMSIG(status));
}

}  // namespace tollwick::testutil
