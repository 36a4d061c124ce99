/*
 * Builds the results that commands return, parses typed values and numbers given as arguments,
 * renders platform values as JSON, and checks picture file names. Status 2 marks a malformed
 * request, status 1 a failure, and a default result is success. A result from fromHardware carries
 * a future from the session's hardware, and its output is only complete once awaitDelivery has
 * waited on it. A picture name must pass pictureNameProblem before pictureFile gives its path, and
 * picturePathsFromHere anchors relative `--png` values to the working directory beforehand.
 */
#include "tools/command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "sim/session.h"

namespace tollwick::tools {

using nlohmann::json;

CommandResult fail(int status, std::string message) {
  CommandResult r;
  r.status = status;
  r.err = std::move(message);
  return r;
}

// Status 2 is kept for requests refused as they stand, such as a key that is not valid text.
CommandResult malformed(const std::string& message) {
  return fail(2, message);
}

CommandResult done(std::string out) {
  CommandResult r;
  r.out = std::move(out);
  return r;
}

// The result has no output yet: its future stands for the input's delivery, and awaitDelivery must
// wait on it.
CommandResult fromHardware(sim::Session& s, std::function<void()> input) {
  CommandResult r;
  r.delivered = s.hardware.submit(std::move(input));
  return r;
}

// A result without a future is left alone; deferred output is added only after the wait, so it
// sees the delivered input.
void awaitDelivery(CommandResult& result) {
  if (!result.delivered.valid()) return;
  result.delivered.wait();
  if (result.outOnceDelivered) result.out += result.outOnceDelivered();
}

bool always(const Args&) {
  return true;
}

bool hasFlag(const Args& a, const char* flag) {
  return std::find(a.begin(), a.end(), flag) != a.end();
}

Args withoutFlag(Args a, const char* flag) {
  a.erase(std::remove(a.begin(), a.end(), flag), a.end());
  return a;
}

// The whole string must be a number: "12x", " 12" and "+5" give nothing, and so does a value past
// the range of long long.
std::optional<long long> parseInt(const std::string& s) {
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// strtod skips leading blanks, so " 2" gives 2; the empty string is refused first, and "inf",
// "nan" or an overflow to infinity fail the finiteness check.
std::optional<double> parseReal(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<platform::Value> parseTypedValue(const std::string& type, const std::string& text) {
  // Case does not matter: "YES" gives true, while "2" gives nothing.
  if (type == "-bool") {
    std::string t = text;
    std::transform(t.begin(), t.end(), t.begin(), ::tolower);
    if (t == "true" || t == "yes" || t == "1") return platform::Value(true);
    if (t == "false" || t == "no" || t == "0") return platform::Value(false);
    return std::nullopt;
  }
  if (type == "-float") {
    if (auto v = parseReal(text)) return platform::Value(*v);
    return std::nullopt;
  }
  if (type == "-int") {
    if (auto v = parseInt(text)) return platform::Value(*v);
    return std::nullopt;
  }
  if (type == "-string") return platform::Value(text);
  // An unknown type flag gives nothing, just as a value that does not parse.
  return std::nullopt;
}

json toJson(const platform::Value& v) {
  struct V {
    json operator()(std::monostate) const { return nullptr; }
    json operator()(bool b) const { return b; }
    json operator()(std::int64_t i) const { return i; }
    // JSON has no infinity or NaN, so those become null.
    json operator()(double d) const { return std::isfinite(d) ? json(d) : json(nullptr); }
    json operator()(const std::string& s) const { return s; }
    json operator()(const platform::Data& d) const { return json::binary(d); }
    json operator()(const platform::Array& a) const {
      json out = json::array();
      for (auto& e : a) out.push_back(toJson(e));
      return out;
    }
    json operator()(const platform::Dict& d) const {
      json out = json::object();
      for (auto& [k, e] : d) out[k] = toJson(e);
      return out;
    }
  };
  return std::visit(V{}, v.v);
}

std::string typeName(const platform::Value& v) {
  if (v.isBool()) return "boolean";
  if (v.isInteger()) return "integer";
  if (v.isReal()) return "real";
  if (v.isString()) return "string";
  if (v.isArray()) return "array";
  if (v.isDict()) return "dictionary";
  if (v.isData()) return "data";
  return "null";
}

std::string dump(const json& j) {
  // Invalid UTF-8 in strings is replaced instead of throwing, and the text ends with a newline.
  return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

namespace {

// The path a link-free parent gives `p`: the folders on the way resolved, the
// last name kept as it is (a link there is the writer's to refuse).
std::filesystem::path resolvedPath(const std::filesystem::path& p) {
  std::error_code ec;
  // When the parent cannot be resolved, the path is kept as given.
  std::filesystem::path parent = std::filesystem::weakly_canonical(p.parent_path(), ec);
  if (ec) parent = p.parent_path();
  return parent / p.filename();
}

// Whether a and b are one, or one lies inside the other.
bool overlaps(const std::filesystem::path& a, const std::filesystem::path& b) {
  auto inside = [](const std::filesystem::path& in, const std::filesystem::path& folder) {
    // An empty result means no relative path exists; a leading ".." means outside. With /h/s/state
    // and folder /h/s, the result is "state", so it is inside.
    const std::filesystem::path rel = in.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";  // "." when they are one
  };
  return inside(a, b) || inside(b, a);
}

}  // namespace

std::optional<std::string> pictureNameProblem(sim::Session& s, const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path given(name);
  // The empty name, a NUL, a trailing slash, "." and ".." are refused before any path is made.
  if (name.empty() || name.find('\0') != std::string::npos || name.back() == '/' ||
      given.filename() == "." || given.filename() == "..")
    return "'" + name + "' is not a file name for a picture";
  const sim::SessionFolder& p = s.folder();
  const fs::path target =
      resolvedPath((given.is_absolute() ? given : fs::path(p.home) / given).lexically_normal());
  // The session's own files and folders, and the folders that hold them
  // inside the session folder, are never replaced.
  for (const std::string& kept :
       {p.systemLog, sim::SessionLog::rotatedPath(p.systemLog), p.preferences, p.appDefaults,
        p.globalDefaults, p.downloads, p.stateFolder, p.machineState, p.hidJournal, p.socket,
        p.agentLock}) {
    const fs::path own = resolvedPath(fs::path(kept).lexically_normal());
    // Both ways are refused: a picture inside a session folder, and a picture path that is a
    // folder holding a session file.
    if (overlaps(target, own))
      return "'" + name + "' is a file of the session's own: choose another name for the picture";
  }
  return std::nullopt;
}

std::optional<std::string> pictureFile(sim::Session& s, const std::string& name) {
  // The returned path is only normalized; the check itself compared resolved paths.
  if (pictureNameProblem(s, name)) return std::nullopt;
  const std::filesystem::path given(name);
  if (given.is_absolute()) return given.lexically_normal().string();
  return (std::filesystem::path(s.folder().home) / given).lexically_normal().string();
}

bool picturePathsFromHere(Args& args, std::string& why) {
  // Only the commands that draw: elsewhere "--png" may be a value's text.
  static const char* const kDrawing[] = {"menu", "status-item", "panel", "plot", "autoscroll"};
  if (args.empty() ||
      std::find(std::begin(kDrawing), std::end(kDrawing), args[0]) == std::end(kDrawing))
    return true;
  // A trailing "--png" with no value after it is left as it is.
  for (std::size_t i = 1; i + 1 < args.size(); ++i) {
    if (args[i] != "--png" || args[i + 1].empty() || args[i + 1][0] == '/') continue;
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    if (ec) {
      why = "cannot tell the working directory for the picture: " + ec.message();
      return false;
    }
    // An absolute value keeps pictureFile from placing it under the session home instead.
    args[i + 1] = (here / args[i + 1]).string();
  }
  return true;
}

CommandResult notAPictureName(sim::Session& s, const std::string& name) {
  return malformed(pictureNameProblem(s, name).value_or("'" + name + "' is not a picture name"));
}

// One line with status 1, the "cannot write" text the tests look for.
CommandResult notWritten(const std::string& file, const std::string& why) {
  return fail(1, "cannot write " + file + (why.empty() ? "" : ": " + why));
}

}  // namespace tollwick::tools
