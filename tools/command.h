// What every session command shares: its result, the table that names it, and
// the small parsers and printers the command files use. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/value.h"

namespace tollwick::sim {
class Session;
}  // namespace tollwick::sim

namespace tollwick::tools {

struct CommandResult {
  int status = 0;  // 0 done, 1 failed, 2 malformed
  std::string out;
  std::string err;  // one line
  // Runs after the reply has been sent (quit).
  std::function<void()> afterReply;
  // Valid for input handed to the session's hardware thread: whoever replies
  // waits for it off the main thread, so the main thread stays free meanwhile.
  std::shared_future<void> delivered;
  // Runs once `delivered` is ready, off the main thread; what it returns is
  // added to `out`. It reads only what any thread may read.
  std::function<std::string()> outOnceDelivered;
};

// Waits for the result's input to be delivered, then completes its output.
// Whoever replies calls it, never the main thread of a live agent.
void awaitDelivery(CommandResult& result);

using Args = std::vector<std::string>;

using ArgsRule = std::function<bool(const Args&)>;

struct Command {
  std::function<CommandResult(sim::Session&, const Args&)> run{};
  std::string usage{};    // its arguments, as help shows them (wrapped when long)
  std::string summary{};  // a few words beside them
  // Whether these arguments only read the machine, and so also work from the
  // saved state when no agent runs. None: never.
  ArgsRule inspects{};
  // Whether these arguments change the machine itself (the user or the
  // hardware, not the agent): they also work on the saved machine when no
  // agent runs, the next agent finds it so, and a change that cannot be saved
  // fails. None: never.
  ArgsRule changesMachine{};
  // The file under tools/commands/ that adds it; set by the controller.
  std::string area{};
};

// Keyed by the command's first word.
using CommandTable = std::map<std::string, Command>;

// A rule for the two fields above: whatever the arguments.
bool always(const Args&);

// Each area adds its commands; one file an area under tools/commands/.
void addStateCommands(CommandTable& table);
void addSettingsCommands(CommandTable& table);
void addInputCommands(CommandTable& table);
void addMachineCommands(CommandTable& table);
void addDeviceCommands(CommandTable& table);
void addButtonKeyCommands(CommandTable& table);
void addPointerCommands(CommandTable& table);
void addMeasurementCommands(CommandTable& table);
void addMenuCommands(CommandTable& table);
void addFootprintCommands(CommandTable& table);
void addPlotCommands(CommandTable& table);

CommandResult fail(int status, std::string message);
CommandResult malformed(const std::string& message);
CommandResult done(std::string out = {});
// Input from the user's devices: delivered from the session's hardware thread,
// as real devices deliver. Every input command goes through here.
CommandResult fromHardware(sim::Session& s, std::function<void()> input);

// Where a picture named `name` is written: an absolute path as it is, a
// relative one inside the session folder (the client makes its own relative
// names absolute first); none for what is not a file name or is one of the
// session's own files and folders.
std::optional<std::string> pictureFile(sim::Session& s, const std::string& name);
// Why name cannot take a picture (not a file name, or a file of the
// session's own); none when it can.
std::optional<std::string> pictureNameProblem(sim::Session& s, const std::string& name);
// The client's side: in a command that draws, each relative name after
// "--png" made absolute against the working directory, as a person means it.
// False with why when the working directory cannot be told.
bool picturePathsFromHere(Args& args, std::string& why);
CommandResult notAPictureName(sim::Session& s, const std::string& name);
// A picture that could not be written, with the reason.
CommandResult notWritten(const std::string& file, const std::string& why);

bool hasFlag(const Args& a, const char* flag);
Args withoutFlag(Args a, const char* flag);
std::optional<long long> parseInt(const std::string& s);
// Finite numbers only.
std::optional<double> parseReal(const std::string& s);
// Parses "-bool|-float|-int|-string VALUE" into a value; none when malformed.
std::optional<platform::Value> parseTypedValue(const std::string& type, const std::string& text);

nlohmann::json toJson(const platform::Value& v);
std::string typeName(const platform::Value& v);
// Pretty JSON with a newline; text that is not UTF-8 shows replacement characters.
std::string dump(const nlohmann::json& j);

}  // namespace tollwick::tools
