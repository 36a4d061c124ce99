// What the running agent costs: its resident memory, threads and wake-ups,
// what it keeps of the events and log lines, and the HID writes journaled
// since the machine file was last written. From the saved machine (no agent):
// the journal alone.
#include <dirent.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "sim/hid/hid_journal.h"
#include "sim/session.h"
#include "tools/command.h"
#include "tools/cpu_affinity.h"

namespace tollwick::tools {

using namespace tollwick::sim;
using nlohmann::json;

namespace {

// A number from a /proc status file ("VmRSS" in kB, "Threads"); -1 when missing.
long statusField(const std::string& path, const std::string& field) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// Times a thread of this process went to sleep or was put off its CPU.
long wakeUps() {
  long n = 0;
  if (DIR* dir = ::opendir("/proc/self/task")) {
    while (dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      std::string status = std::string("/proc/self/task/") + entry->d_name + "/status";
      n += statusField(status, "voluntary_ctxt_switches") +
           statusField(status, "nonvoluntary_ctxt_switches");
    }
    ::closedir(dir);
  }
  return n;
}

CommandResult footprint(Session& s, const Args& a) {
  if (withoutFlag(a, "--json").size() != 1) return malformed("usage: footprint [--json]");
  json j;
  j["journaledHidWrites"] = HidJournal::read(s.folder().hidJournal).size();
  std::string app = s.workspace.frontmostBundle();
  if (!s.readOnly()) {
    j["residentKB"] = statusField("/proc/self/status", "VmRSS");
    j["threads"] = statusField("/proc/self/status", "Threads");
    j["cpus"] = allowedCpus();
    j["wakeUps"] = wakeUps();
    j["received"] = {{"app", app},
                     {"count", s.windowServer.received().count(app)},
                     {"kept", s.windowServer.received().events(app).size()}};
    j["logLinesKept"] = s.log.lines().size();
  }
  if (hasFlag(a, "--json")) return done(dump(j));
  std::ostringstream out;
  if (!s.readOnly()) {
    out << "resident memory: " << j["residentKB"] << " kB\n"
        << "threads: " << j["threads"] << " on " << j["cpus"] << " CPU(s)\n"
        << "wake-ups: " << j["wakeUps"] << " (times a thread slept or was put off its CPU)\n"
        << (app.empty() ? "(no bundle identifier)" : app) << ": " << j["received"]["count"]
        << " events received, " << j["received"]["kept"] << " kept\n"
        << "log: " << j["logLinesKept"] << " lines kept of at most " << SessionLog::kKeptLines
        << "\n";
  } else {
    out << "no agent runs: the saved machine alone\n";
  }
  out << "HID journal: " << j["journaledHidWrites"]
      << " writes since the machine file was last written\n";
  return done(out.str());
}

}  // namespace

void addFootprintCommands(CommandTable& table) {
  table["footprint"] = {.run = footprint,
                        .usage = "footprint",
                        .summary = "the agent's memory, threads and wake-ups",
                        .inspects = always};
}

}  // namespace tollwick::tools
