// A FIFO, a link to another file and a huge sparse file at every path the
// session opens: each is refused or kept aside with a clear error, never
// waited on, never crashed on, and never written through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "sim/session.h"
#include "sim/ui/cairo_graphics_context.h"
#include "tests/helpers/deadline.h"
#include "tests/helpers/descriptors.h"
#include "tests/helpers/temp_folder.h"
#include "tools/session_controller.h"

namespace tollwick::sim {
namespace {

namespace fs = std::filesystem;

// The three hostile objects planted at each path; every target is tried with every kind, so the
// ten targets below give thirty runs.
enum class Kind { fifo, link, huge };

// One path the session opens: path derives it from the session folder, and use drives the session
// code that opens it.
struct Target {
  std::string name;
  std::function<std::string(const SessionFolder&)> path;
  // Runs in a child with a deadline; its status is not what is checked.
  std::function<void(Session&, const SessionFolder&)> use;
};

// Only the status is returned, and callers ignore it. What matters is that the child exits
// normally and that nothing outside the home changes.
int run(tools::SessionController& c, std::vector<std::string> args) {
  return c.run(args).status;
}

TEST(HostilePaths, AFifoALinkOrAHugeFileAtEveryPathIsNeverWaitedOnOrWrittenThrough) {
  // This is relative to home and shared by the JSON and folder targets. Those lambdas capture it
  // by reference, so it must stay in scope as long as the targets array does.
  const std::string mouseCurve = "Downloads/mouse-curve-mac";
  const Target targets[] = {
      {"settings", [](auto& p) { return p.appDefaults; },
       [](Session& s, auto&) {
         tools::SessionController c(s);
         run(c, {"defaults", "write", "Scroll", "-bool", "NO"});
       }},
      {"global preferences", [](auto& p) { return p.globalDefaults; },
       [](Session& s, auto&) {
         tools::SessionController c(s);
         run(c, {"pref", "write", "com.apple.mouse.scaling", "-float", "2"});
       }},
      {"machine", [](auto& p) { return p.machineState; },
       [](Session& s, auto&) {
         tools::SessionController c(s);
         run(c, {"grant", "accessibility"});
       }},
      {"journal", [](auto& p) { return p.hidJournal; },
       [](Session& s, auto&) {
         tools::SessionController c(s);
         run(c, {"connect", "mouse"});
       }},
      {"log", [](auto& p) { return p.systemLog; },
       [](Session& s, auto&) {
         s.log.makeLogger("org.tollwick.Tollwick", "Tollwick")->info("x", {});
       }},
      {"settings lock", [](auto& p) { return p.appDefaults + ".lock"; },
       [](Session& s, auto&) {
         tools::SessionController c(s);
         run(c, {"defaults", "write", "Scroll", "-bool", "NO"});
       }},
      {"picture", [](auto& p) { return p.home + "/menu.png"; },
       [](Session&, auto& p) {
         CairoGraphicsContext g({20, 20}, 1, platform::Appearance::light);
         g.writePng(p.home + "/menu.png");
       }},
      {"measurement JSON", [&](auto& p) { return p.home + "/" + mouseCurve + "/m.json"; },
       [&](Session& s, auto& p) {
         std::string error;
         s.files.createDirectories(p.home + "/" + mouseCurve, error);
         s.files.writeFile(p.home + "/" + mouseCurve + "/m.json", "{}", true, error);
       }},
      {"measurement folder", [&](auto& p) { return p.home + "/" + mouseCurve; },
       [&](Session& s, auto& p) {
         std::string error;
         if (s.files.createDirectories(p.home + "/" + mouseCurve, error))
           s.files.writeFile(p.home + "/" + mouseCurve + "/m.csv", "x", true, error);
       }},
      {"shown from Downloads", [](auto& p) { return p.downloads + "/shown.txt"; },
       [](Session& s, auto&) {
         tools::SessionController c(s);
         run(c, {"downloads", "show", "shown.txt"});
         run(c, {"downloads"});
       }},
  };
  for (const Target& t : targets) {
    for (Kind kind : {Kind::fifo, Kind::link, Kind::huge}) {
      const char* kindName = kind == Kind::fifo ? "FIFO" : kind == Kind::link ? "link" : "huge";
      SCOPED_TRACE(t.name + ", " + kindName);
      // Each run gets a fresh scratch folder, so what one kind leaves behind cannot affect the
      // next run.
      testutil::TempFolder scratch;
      const std::string home = scratch.file("home");
      // The victim lies outside home and links point at it; its bytes must come through every run
      // unchanged.
      const std::string victim = scratch.file("victim");
      testutil::writeBytes(victim, "someone else's\n");
      { Session first(SessionOptions::scripted(home)); }
      SessionFolder paths(home);
      const std::string path = t.path(paths);
      // Whatever the first session left at the path, file or folder, is cleared for the hostile
      // object. The parent is created in case this target does not exist yet.
      fs::remove_all(path);
      fs::create_directories(fs::path(path).parent_path());
      if (kind == Kind::fifo) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      } else if (kind == Kind::link) {
        // The measurement folder target is a directory, so its link points at the scratch folder.
        // A write through it would land as scratch/m.csv, which the check below catches.
        fs::create_symlink(t.name == "measurement folder" ? scratch.path() : fs::path(victim),
                           path);
      } else {
        sim::UniqueFd file = testutil::openFile(path, O_WRONLY | O_CREAT, 0600);
        ASSERT_EQ(::ftruncate(file.get(), off_t(5) << 30), 0);  // 5 GB, sparse
      }
      // The session runs in a child under a deadline. The outcome reads "exited 0" only if use
      // returned, so a hang on a FIFO or a crash gives a different string.
      const std::string outcome = testutil::runWithDeadline([&] {
        Session s(SessionOptions::scripted(home));
        t.use(s, paths);
        return 0;
      });
      EXPECT_EQ(outcome, "exited 0");
      EXPECT_EQ(testutil::readBytes(victim), "someone else's\n");
      EXPECT_FALSE(fs::exists(scratch.file("m.csv")));
      // The link is left where it was, or kept aside.
      struct stat st {
      }, aside{};
      // If the path is no longer a symlink, the session replaced it, so the link must have been
      // renamed to the .corrupt-1 name and still be a link. If lstat fails or the link is still in
      // place, nothing more is checked.
      if (kind == Kind::link && ::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        ASSERT_EQ(::lstat((path + ".corrupt-1").c_str(), &aside), 0);
        EXPECT_TRUE(S_ISLNK(aside.st_mode));
      }
    }
  }
}

}  // namespace
}  // namespace tollwick::sim
