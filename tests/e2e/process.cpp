/*
 * Spawns a test binary with posix_spawn, its stdin on /dev/null and its stdout and stderr written
 * to files. The child is tracked by pid until its exit status is collected. reap() stores that
 * status once, and running(), wait(), finish() and the destructor all go through it, so the child
 * is waited for once and later calls return the stored value. wait() polls running() every 10 ms
 * through eventually(), while finish() blocks in waitpid. run() builds a Process on scratch paths,
 * waits for it and reads both files.
 */
#include "tests/e2e/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace tollwick::e2e {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPoll = std::chrono::milliseconds(10);

// Keeps each inherited entry whose name is not overridden, then appends the overrides. With
// TOLLWICK_HOME=/x inherited and /y given, only TOLLWICK_HOME=/y reaches the child.
std::vector<std::string> environment(const std::map<std::string, std::string>& overrides) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    if (!overrides.count(entry.substr(0, entry.find('=')))) out.push_back(entry);
  }
  for (auto& [key, value] : overrides) out.push_back(key + "=" + value);
  return out;
}

// The pointers point into `strings`, which must outlive the result and not be resized. The
// trailing nullptr ends the array as posix_spawn requires.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

Process::Process(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env, std::string outPath,
                 std::string errPath, const std::string& workingDirectory)
    : outPath_(std::move(outPath)), errPath_(std::move(errPath)) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envp = environment(env);
  auto argvp = pointers(argv);
  auto envpp = pointers(envp);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A child reading stdin gets end of file at once instead of the runner's input. The output files
  // are truncated, so each run starts empty.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  if (!workingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
  // The child starts with default dispositions and no blocked signals, whatever
  // the test runner set up.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // On failure pid_ stays -1. started() and running() are then false, and wait() returns no
  // status.
  if (posix_spawn(&pid, program.c_str(), &actions, &attr, argvp.data(), envpp.data()) == 0)
    pid_ = pid;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
}

// Kills the child, then does a blocking reap so that no zombie outlives the object.
Process::~Process() {
  if (running()) {
    ::kill(pid_, SIGKILL);
    reap(0);
  }
}

bool Process::reap(int options) {
  // Once a status is stored, waitpid is not called again for this pid.
  if (pid_ <= 0 || status_) return status_.has_value();
  int raw = 0;
  pid_t r;
  do r = ::waitpid(pid_, &raw, options);
  while (r < 0 && errno == EINTR);
  // With WNOHANG, a return of 0 means the child is still running.
  if (r != pid_) return false;
  // Follows the shell convention: a child ended by SIGKILL (9) gives 137.
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return true;
}

bool Process::running() {
  return started() && !reap(WNOHANG);
}

bool Process::signal(int signo) {
  return running() && ::kill(pid_, signo) == 0;
}

Process::Status Process::wait(std::chrono::milliseconds deadline) {
  // The result of eventually() is not needed: status_ stays empty if the child outlives the
  // deadline.
  eventually([this] { return !running(); }, deadline);
  return status_;
}

Process::Status Process::finish() {
  reap(0);
  return status_;
}

std::string Process::out() const {
  return readFile(outPath_);
}

std::string Process::err() const {
  return readFile(errPath_);
}

Process::Finished Process::run(const std::string& program, const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& env,
                               const std::string& scratch, std::chrono::milliseconds deadline,
                               const std::string& workingDirectory) {
  Process p(program, args, env, scratch + ".out", scratch + ".err", workingDirectory);
  Finished f{p.wait(deadline), {}, {}};
  f.out = p.out();
  f.err = p.err();
  return f;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  auto end = Clock::now() + deadline;
  for (;;) {
    if (condition()) return true;
    // One last check after the deadline, so a condition that became true during the final sleep
    // still counts.
    if (Clock::now() >= end) return condition();
    std::this_thread::sleep_for(kPoll);
  }
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file gives an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tollwick::e2e
