/*
 * Runs a script one line at a time. runFile reads the file and hands each line to runLine, which
 * either narrates, checks an expectation, starts or ends the agent, or runs a session command
 * through SessionController. The Session is built only when first needed and is dropped once the
 * agent exits; lastUptime_ carries its continuous clock into the next one. Log lines come in
 * through a listener that may run on any thread, so logged_ and loggedByLast_ are guarded by
 * loggedMutex_. After each step that touches the agent, runDue drains due work so that an exit is
 * seen before the next line runs.
 */
#include "tools/play_harness.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <exception>
#include <fstream>
#include <ostream>

#include "app/app_delegate.h"
#include "app/tollwick_app.h"
#include "sim/session.h"

namespace tollwick::tools {

// A quote toggles quoting and is dropped, and it can open in the middle of a word: `expect "a b"c`
// gives ["expect", "a bc"]. A lone `""` still makes an empty word because it sets inWord. An
// unclosed quote keeps the rest of the line as one word.
std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, inWord = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

namespace {
// The text after the last line break that ends a line.
std::string lastLine(const std::string& output) {
  std::string_view text = output;
  // A trailing line break is dropped first, so "a\nb\n" gives "b" and not "". Text with no line
  // break is returned whole.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  auto start = text.rfind('\n');
  return std::string(start == std::string_view::npos ? text : text.substr(start + 1));
}
}  // namespace

PlayHarness::PlayHarness(std::string home, std::string bundlePath, std::ostream& out,
                         std::ostream& err)
    : home_(std::move(home)), bundlePath_(std::move(bundlePath)), out_(out), err_(err) {}

// The agent is released while the session it was started on still exists.
PlayHarness::~PlayHarness() {
  agent_.reset();
  session_.reset();
}

sim::Session& PlayHarness::session() {
  if (!session_) {
    sim::SessionOptions options;
    options.home = home_;
    options.bundlePath = bundlePath_;
    // A session rebuilt after an exit carries on from the clock of the one before it.
    options.virtualStartNanos = lastUptime_;
    // The exit line goes into lastOutput_ too, so expect-output after quit, signal or wait can
    // find it.
    options.onExit = [this](int status) {
      exited_ = true;
      std::string text = "agent exited with status " + std::to_string(status) + "\n";
      out_ << text;
      lastOutput_ += text;
    };
    session_ = std::make_unique<sim::Session>(options);
    session_->log.setListener([this](const sim::LogLine& line) {
      std::lock_guard lock(loggedMutex_);
      out_ << line.formatted << "\n";
      logged_.push_back(line.message);
      // Past kLastLines the window for --last stops growing, but logged_ still keeps every line.
      if (loggedByLast_.size() < kLastLines) loggedByLast_.push_back(line.message);
    });
  }
  return *session_;
}

// Runs what is due; an agent that has ended takes its process with it.
void PlayHarness::runDue() {
  if (session_) session_->drain();
  // Once the agent has exited, its clock is saved, and the agent and session are dropped. A later
  // launch then builds a fresh session on the same home.
  if (exited_) {
    lastUptime_ = session_->clock.continuousNanos();
    agent_.reset();
    session_.reset();
    exited_ = false;
  }
}

int PlayHarness::runFile(const std::string& path) {
  std::ifstream file(path);
  if (!file) {
    err_ << "tollwick-session: cannot read " << path << "\n";
    return 2;
  }
  // Statuses rank as 0 < 1 < 2, so the file's result is the worst line's status. Each line starts
  // at 2, which stays in place when the line is too long or throws.
  int worst = 0;
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    // No line may end play with anything but a clear error naming it.
    int status = 2;
    try {
      if (line.size() > kMaxLine) {
        err_ << "tollwick-session: line " << number << ": longer than " << kMaxLine
             << " characters\n";
      } else {
        status = runLine(line);
      }
    } catch (const std::exception& e) {
      err_ << "tollwick-session: line " << number << ": " << e.what() << "\n";
    }
    worst = std::max(worst, status);
  }
  out_ << "expectations: " << met_ << " met, " << missed_ << " missed\n";
  return worst;
}

int PlayHarness::runLine(const std::string& line) {
  auto words = splitWords(line);
  // Blank lines and lines whose first word starts with '#' are comments.
  if (words.empty() || words[0][0] == '#') return 0;
  const std::string& c = words[0];
  // The text after the first word, as written.
  std::string rest;
  // rest keeps the original spacing and quotes. For `expect  a  "b"`: first=0, gap=6, restAt=8, so
  // rest is `a  "b"`.
  auto first = line.find_first_not_of(" \t");
  auto gap = line.find_first_of(" \t", first);
  auto restAt = gap == std::string::npos ? gap : line.find_first_not_of(" \t", gap);
  if (restAt != std::string::npos) rest = line.substr(restAt);
  if (c == "say") {
    out_ << "\n## " << rest << "\n";
    return 0;
  }
  // "--last": only what the last command produced (its log lines; the last
  // line of its output).
  bool last = rest.rfind("--last ", 0) == 0;
  std::string text = rest;
  if (last) {
    // Searching from index 6 (the space after "--last") skips any run of spaces. For "--last
    // foo", at=9 and text is "foo". A bare "--last" with no space after it is not taken as the
    // flag.
    auto at = rest.find_first_not_of(" \t", 6);
    text = at == std::string::npos ? std::string() : rest.substr(at);
  }
  // Expectations return before lastOutput_ and loggedByLast_ are cleared, so they check the
  // command before them.
  if (c == "expect" || c == "expect-not") return expect(text, c == "expect", last);
  if (c == "mark") {
    std::lock_guard lock(loggedMutex_);
    logged_.clear();
    return 0;
  }
  if (c == "expect-output") {
    bool ok = (last ? lastLine(lastOutput_) : lastOutput_).find(text) != std::string::npos;
    (ok ? met_ : missed_)++;
    if (!ok)
      out_ << "MISSED: " << (last ? "the output's last line" : "output") << " has no \"" << text
           << "\"\n";
    return ok ? 0 : 1;
  }
  out_ << "$ " << line << "\n";
  // expect-output never sees an older command's output; launch, wait, quit and
  // signal have at most the agent's exit line.
  lastOutput_.clear();
  {
    std::lock_guard lock(loggedMutex_);
    loggedByLast_.clear();
  }
  if (c == "launch") return launch(words);
  if (c == "wait") {
    char* end = nullptr;
    double seconds = words.size() == 2 ? std::strtod(words[1].c_str(), &end) : -1;
    // `*end` rejects trailing text, and `!(seconds >= 0)` also rejects NaN. For example, "1.5"
    // advances 1500000000 ns.
    if (words.size() != 2 || *end || !(seconds >= 0) || seconds > 86400) {
      err_ << "tollwick-session: usage: wait SECONDS\n";
      return 2;
    }
    if (session_) session_->advance(std::uint64_t(std::llround(seconds * 1e9)));
    runDue();
    return 0;
  }
  if (c == "quit") return endAgent("quit", 0);
  if (c == "signal") {
    static const std::map<std::string, int> signals{
        {"TERM", SIGTERM}, {"INT", SIGINT}, {"HUP", SIGHUP}};
    auto it = words.size() == 2 ? signals.find(words[1]) : signals.end();
    if (it == signals.end()) {
      err_ << "tollwick-session: usage: signal TERM|INT|HUP\n";
      return 2;
    }
    return endAgent("signal", it->second);
  }
  // With no agent yet, session() builds the session here, so lines before launch prepare the
  // machine. Delivery is awaited before the output is read, and afterReply runs after the output
  // is printed.
  SessionController controller(session());
  auto result = controller.run(words);
  awaitDelivery(result);
  lastOutput_ = result.out;
  out_ << result.out;
  if (!result.err.empty()) out_ << "error: " << result.err << "\n";
  if (result.afterReply) result.afterReply();
  runDue();
  return result.status;
}

int PlayHarness::launch(const std::vector<std::string>& words) {
  bool loginItem = words.size() == 2 && words[1] == "--login-item";
  if (words.size() > 2 || (words.size() == 2 && !loginItem)) {
    err_ << "tollwick-session: usage: launch [--login-item]\n";
    return 2;
  }
  if (agent_) {
    err_ << "tollwick-session: the agent is already running\n";
    return 2;
  }
  auto& s = session();
  s.appleEvents.setLaunchedAsLoginItem(loginItem);
  // The launch Apple event is handled only while runTollwick starts the agent.
  s.appleEvents.setHandlingLaunch(true);
  agent_ = runTollwick(s.platform());
  s.appleEvents.setHandlingLaunch(false);
  runDue();
  return 0;
}

int PlayHarness::endAgent(const std::string& how, int signo) {
  if (!agent_) {
    err_ << "tollwick-session: no agent is running\n";
    return 2;
  }
  if (how == "quit")
    session_->mainLoop.async([this] { session_->application.terminate(); });
  else
    session_->deliverSignal(signo);
  runDue();
  return 0;
}

int PlayHarness::expect(const std::string& text, bool present, bool last) {
  std::unique_lock lock(loggedMutex_);
  const auto& lines = last ? loggedByLast_ : logged_;
  // A log line must equal the text exactly; a substring does not count. The result holds when
  // finding it matches `present`.
  bool found = std::find(lines.begin(), lines.end(), text) != lines.end();
  lock.unlock();
  bool ok = found == present;
  (ok ? met_ : missed_)++;
  if (!ok)
    out_ << "MISSED: the log" << (last ? " of the last command" : "")
         << (present ? " has no" : " has") << " \"" << text << "\"\n";
  return ok ? 0 : 1;
}

}  // namespace tollwick::tools
