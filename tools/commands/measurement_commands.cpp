// What the measurement shows and leaves: its panel on the screen and the
// files in the session's Downloads folder.
#include <filesystem>
#include <nlohmann/json.hpp>

#include "sim/files/safe_file.h"
#include "sim/session.h"
#include "tools/command.h"

namespace tollwick::tools {

using namespace tollwick::sim;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The cap handed to readInside for `downloads show`: 1 << 20 is 1,048,576 bytes, and a larger file
// comes back as tooLarge and is refused with a message.
constexpr std::uintmax_t kMaxShownBytes = 1 << 20;
// The Downloads listing stops after this many regular files; files past the thousandth are left
// out without a notice.
constexpr int kMaxListed = 1000;

// --dark is taken out first so it may stand anywhere; "panel --dark --png a.png" becomes {panel,
// --png, a.png} and takes the picture branch.
CommandResult panel(Session& s, const Args& all) {
  const bool dark = hasFlag(all, "--dark");
  Args a = withoutFlag(all, "--dark");
  if (a.size() == 3 && a[1] == "--png") {
    auto file = pictureFile(s, a[2]);
    if (!file) return notAPictureName(s, a[2]);
    // With no visible panel the command fails with status 1 before renderPanel is ever called.
    if (s.panels.visiblePanels().empty()) return fail(1, "no panel shows");
    std::string why;
    if (!s.panels.renderPanel(
            *file, dark ? platform::Appearance::dark : platform::Appearance::light, &why))
      return notWritten(*file, why);
    return done("panel drawn into " + *file + "\n");
  }
  // --dark only means something for a picture, so reaching here with it, or with anything but a
  // single --json, is a usage error.
  if (dark || a.size() > 2 || (a.size() == 2 && a[1] != "--json"))
    return malformed("usage: panel [--json] | panel --png FILE [--dark]");
  json list = json::array();
  std::string text;
  // One pass builds both the text and the JSON; only one of them is returned.
  for (const PanelInfo& p : s.panels.visiblePanels()) {
    json labels = json::array();
    // The text truncates the size to whole numbers (320.6 shows as 320), while the JSON keeps the
    // unrounded width and height.
    text += "panel \"" + p.title + "\" (" + std::to_string(int(p.contentRect.width)) + " x " +
            std::to_string(int(p.contentRect.height)) + ", level " + std::to_string(p.level) +
            (p.styleMask == platform::kWindowStyleMaskTitled ? ", titled, no buttons" : "") + ")\n";
    for (const LabelInfo& l : p.labels) {
      labels.push_back({{"text", l.text},
                        {"frame", {l.frame.x, l.frame.y, l.frame.width, l.frame.height}},
                        {"fontSize", l.font.size},
                        {"bold", l.font.kind == platform::FontKind::boldSystem}});
      text += "  " + l.text + "\n";
    }
    list.push_back({{"title", p.title},
                    {"size", {p.contentRect.width, p.contentRect.height}},
                    {"level", p.level},
                    {"styleMask", p.styleMask},
                    {"labels", labels}});
  }
  if (hasFlag(a, "--json")) return done(dump(list));
  // Empty text means no panel was visible.
  return done(text.empty() ? "no panel\n" : text);
}

CommandResult downloads(Session& s, const Args& a) {
  if (a.size() == 3 && a[1] == "show") {
    // Opened without following a link anywhere below Downloads: what is shown
    // is inside it, whatever is changed meanwhile.
    auto file = readInside(s.folder().downloads, a[2], kMaxShownBytes);
    switch (file.status) {
      case ReadFile::Status::ok:
        return done(std::move(file.bytes));
      case ReadFile::Status::tooLarge:
        return fail(1, a[2] + " is too large to show");
      case ReadFile::Status::refused:
        return fail(1, "not showing '" + a[2] + "': " + file.why);
      default:
        return fail(1, "no file '" + a[2] + "' in Downloads");
    }
  }
  if (a.size() > 2 || (a.size() == 2 && a[1] != "--json"))
    return malformed("usage: downloads [--json] | downloads show FILE");
  json list = json::array();
  std::string text;
  std::error_code ec;
  // The error_code forms never throw; if Downloads cannot be opened, ec is set, the loop never
  // runs and the reply is "Downloads is empty".
  fs::recursive_directory_iterator it(s.folder().downloads, ec), end;
  int listed = 0;
  // The loop ends at the first iteration error, at the end of the tree, or at kMaxListed files.
  for (; !ec && it != end && listed < kMaxListed; it.increment(ec)) {
    // A link is not followed: it could name a file outside Downloads.
    if (!fs::is_regular_file(it->symlink_status(ec))) continue;
    // Names are relative to Downloads, e.g. "runs/a.json", the form `downloads show` and plot
    // accept.
    std::string rel = fs::relative(it->path(), s.folder().downloads, ec).string();
    auto size = it->file_size(ec);
    list.push_back({{"file", rel}, {"bytes", size}});
    text += rel + "  " + std::to_string(size) + " bytes\n";
    ++listed;
  }
  if (hasFlag(a, "--json")) return done(dump(list));
  return done(text.empty() ? "Downloads is empty\n" : text);
}

}  // namespace

// `inspects = always` marks downloads as an inspecting command for every argument list; panel sets
// neither field.
void addMeasurementCommands(CommandTable& table) {
  table["panel"] = {.run = panel,
                    .usage = "panel [--json], panel --png FILE [--dark]",
                    .summary = "the measurement panel, as text or a picture"};
  table["downloads"] = {.run = downloads,
                        .usage = "downloads [--json], downloads show FILE",
                        .summary = "the measurement files in Downloads",
                        .inspects = always};
}

}  // namespace tollwick::tools
