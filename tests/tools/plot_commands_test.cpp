/*
 * These tests cover the `plot` command. It reads a measurement file from the session's Downloads
 * folder, draws it into a PNG and prints a table of the measured points beside the installed
 * curve. Each test starts from `kReport`, written by `SetUp` as a good file. The tests vary the
 * pointer mode and the PointerSpeed default, feed in files that must be refused, and check where a
 * picture may and may not be written. They also cover how the client turns relative picture names
 * into absolute ones, and which argument lists are malformed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "sim/session.h"
#include "tests/helpers/temp_folder.h"
#include "tools/session_controller.h"

namespace tollwick::tools {
namespace {

namespace fs = std::filesystem;

// The good measurement: two points, so the printed summary says "2 measured points". Tests make
// the other modes by replacing the 12 characters of "Precision on" in its pointer field.
const char* kReport = R"({
  "curve": [
    {"countsPerReport": 1.18, "pointsPerCount": 0.4394, "windows": 215},
    {"countsPerReport": 23.43, "pointsPerCount": 1.3311, "windows": 12}
  ],
  "pointer": "Precision on",
  "pollingHz": 1000.0,
  "trackingSpeedSlider": 0.6875
})";

class PlotCommandTest : public ::testing::Test {
 protected:
  // Every test can rely on Downloads/mouse-curve-mac/good.json holding `kReport`.
  void SetUp() override {
    fs::create_directories(session.folder().downloads + "/mouse-curve-mac");
    write("mouse-curve-mac/good.json", kReport);
  }
  void write(const std::string& relative, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of this statement, so the bytes are on
    // disk before the next command reads them.
    std::ofstream(session.folder().downloads + "/" + relative, std::ios::binary) << bytes;
  }
  // A relative picture name lands under the session's home folder, so this is where such pictures
  // are looked for.
  std::string picture(const std::string& name) { return session.folder().home + "/" + name; }

  testutil::TempFolder home;
  sim::Session session{sim::SessionOptions::scripted(home.path().string())};
  SessionController controller{session};
};

TEST_F(PlotCommandTest, DrawsTheFileAndPrintsEachPointBesideTheCurves) {
  auto result = controller.run({"plot", "mouse-curve-mac/good.json", "--png", "plot.png"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_regular_file(picture("plot.png")));
  EXPECT_NE(result.out.find("plot of Precision on: 2 measured points, slider 0.6875, drawn into " +
                            picture("plot.png")),
            std::string::npos)
      << result.out;
  // The installed gain at 1.18 counts a report is the session's own for the
  // default Precision curves: the same number `gain` prints while they are installed.
  EXPECT_NE(result.out.find("1.18    0.4394      215     0.2909"), std::string::npos) << result.out;
  // --dark draws the same plot in the dark appearance.
  ASSERT_EQ(
      controller.run({"plot", "mouse-curve-mac/good.json", "--png", "dark.png", "--dark"}).status,
      0);
  // The bytes of a picture, read whole, so the light and dark plots can be compared.
  auto bytes = [&](const std::string& name) {
    std::ifstream in(picture(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_NE(bytes("plot.png"), bytes("dark.png"));
  // Although it writes a picture, `plot` counts as an inspection and not as a change to the
  // machine.
  EXPECT_TRUE(SessionController::isInspection({"plot", "x.json", "--png", "p.png"}));
  EXPECT_FALSE(SessionController::changesMachine({"plot", "x.json", "--png", "p.png"}));
}

TEST_F(PlotCommandTest, TheInstalledCurveFollowsTheModeAndThePointerSpeed) {
  // Replacing the 12-character "Precision on" with "Precision off" leaves every other field of the
  // report as it was.
  write("off.json", std::string(kReport).replace(std::string(kReport).find("Precision on"), 12,
                                                 "Precision off"));
  // The PointerSpeed default is written as if by another process; it multiplies the constant gain
  // checked below.
  ASSERT_TRUE(session.writeDefaultFromOutside("PointerSpeed", platform::Value(1.5)));
  auto result = controller.run({"plot", "off.json", "--png", "off.png"});
  ASSERT_EQ(result.status, 0) << result.err;
  // Constant speed: notch 6's 0.5 at the slider's 0.6875, times 1.5.
  EXPECT_NE(result.out.find("0.7500"), std::string::npos) << result.out;
  write("motion.json",
        std::string(kReport).replace(std::string(kReport).find("Precision on"), 12, "Motion off"));
  result = controller.run({"plot", "motion.json", "--png", "motion.png"});
  ASSERT_EQ(result.status, 0) << result.err;
  // For "Motion off" the installed-gain column shows a dash instead of a number.
  EXPECT_NE(result.out.find("      -  "), std::string::npos) << result.out;
}

TEST_F(PlotCommandTest, HostileFilesAreRefusedWithOneLineAndNoPicture) {
  const std::string downloads = session.folder().downloads;
  // A FIFO: opening it for reading could block, and it must be refused without being read.
  ASSERT_EQ(::mkfifo((downloads + "/fifo.json").c_str(), 0600), 0);
  // A link to the good file is still refused: the command does not follow links at the name it is
  // given.
  fs::create_symlink(downloads + "/mouse-curve-mac/good.json", downloads + "/link.json");
  // A linked folder on the way to a good file is refused as well.
  fs::create_directory_symlink(downloads + "/mouse-curve-mac", downloads + "/linked-folder");
  fs::create_directory(downloads + "/folder.json");
  // 2 << 20 is 2,097,152 bytes of spaces, which must be refused as too large.
  write("huge.json", std::string(2 << 20, ' '));
  write("bad.json", "{\"curve\": [");
  write("empty.json", "");
  // Valid JSON with no fields: the error names the first field it looks for, "pointer".
  write("nofields.json", "{}");
  write(
      "text.json",
      R"({"pointer": "Precision on", "trackingSpeedSlider": 1, "curve": [{"countsPerReport": "x", "pointsPerCount": 1, "windows": 5}]})");
  // A count of zero is refused just like a count that is text or below zero.
  write(
      "zero.json",
      R"({"pointer": "Precision on", "trackingSpeedSlider": 1, "curve": [{"countsPerReport": 0, "pointsPerCount": 1, "windows": 5}]})");
  write(
      "negative.json",
      R"({"pointer": "Precision on", "trackingSpeedSlider": 1, "curve": [{"countsPerReport": -2, "pointsPerCount": 1, "windows": 5}]})");
  // NaN is not valid JSON, so this file fails at parsing, not at checking its fields.
  write("nan.json", R"({"pointer": "Precision on", "trackingSpeedSlider": NaN, "curve": []})");
  // 5000 nested arrays, refused for their depth rather than parsed.
  write("deep.json", std::string(5000, '[') + std::string(5000, ']'));
  struct Case {
    std::string file;
    std::string error;
  };
  // Each entry pairs a file name with a substring of its error. Relative names are looked up in
  // Downloads, and a `..` that leaves it is refused. Absolute names inside Downloads get the same
  // checks.
  const std::vector<Case> cases = {
      {"fifo.json", "not reading 'fifo.json'"},
      {"link.json", "not reading 'link.json'"},
      {"linked-folder/good.json", "linked-folder/good.json"},
      {"folder.json", "folder.json"},
      {"huge.json", "too large"},
      {"bad.json", "is not a measurement file: it is not JSON"},
      {"empty.json", "it is not JSON"},
      {"nofields.json", "\"pointer\""},
      {"text.json", "\"countsPerReport\""},
      {"zero.json", "\"countsPerReport\""},
      {"negative.json", "\"countsPerReport\""},
      {"nan.json", "not JSON"},
      {"deep.json", "nests deeper"},
      {"missing.json", "no measurement file 'missing.json' in Downloads"},
      {"../outside.json", "not reading"},
      {downloads + "/nothing-here.json", "no measurement file"},
      {downloads + "/link.json", "not reading"},
      {downloads + "/fifo.json", "not reading"},
  };
  // Each hostile file must give status 1 and one line of error, and must leave no picture behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto result = controller.run({"plot", c.file, "--png", "p.png"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('\n'), std::string::npos);
    EXPECT_FALSE(fs::exists(picture("p.png")));
  }
  // An absolute path to a good file is read as given.
  EXPECT_EQ(
      controller.run({"plot", downloads + "/mouse-curve-mac/good.json", "--png", "p.png"}).status,
      0);
}

// A picture goes to any path named, a relative one inside the session folder
// (the client makes its own relative names absolute); never over the
// session's own files, through a link or into a FIFO at the name.
TEST_F(PlotCommandTest, ThePictureGoesWhereItIsNamedButNeverOverTheSessionsOwnFiles) {
  // A folder outside the session, for absolute picture names and for what is planted there.
  testutil::TempFolder elsewhere;
  const std::string there = elsewhere.path().string();
  fs::create_directory(there + "/sub");
  fs::create_directory(picture("pictures"));
  std::ofstream(there + "/victim") << "mine\n";
  // A link at the picture's name that points at a victim file; writing through it would change the
  // victim.
  fs::create_symlink(there + "/victim", there + "/link.png");
  // A link into the session's home: a picture named through it must still be seen as landing on
  // the session's own files.
  fs::create_directory_symlink(session.folder().home, there + "/session-link");
  ASSERT_EQ(::mkfifo((there + "/fifo.png").c_str(), 0600), 0);
  struct Case {
    std::string name;
    int status;
    std::string says;     // in the error; empty when written
    std::string written;  // where the picture lands
  };
  // Status 0 means written where `written` says. Status 2 means a name refused before any write:
  // not a file name, or one of the session's own files. Status 1 means the write itself was
  // refused at a name that exists or a folder that does not.
  const Case cases[] = {
      {"p.png", 0, "", picture("p.png")},
      {"pictures/p.png", 0, "", picture("pictures/p.png")},
      {there + "/abs.png", 0, "", there + "/abs.png"},
      {there + "/sub/../sub/./dots.png", 0, "", there + "/sub/dots.png"},
      {"system.log", 2, "a file of the session's own", ""},
      {"Library", 2, "a file of the session's own", ""},
      {session.folder().appDefaults, 2, "a file of the session's own", ""},
      {session.folder().downloads + "/p.png", 2, "a file of the session's own", ""},
      {"pictures/../system.log", 2, "a file of the session's own", ""},
      {there + "/session-link/system.log", 2, "a file of the session's own", ""},
      {there + "/link.png", 1, "it is a symbolic link", ""},
      {there + "/fifo.png", 1, "it is not a regular file", ""},
      {there + "/missing/p.png", 1, "cannot write", ""},
      {"", 2, "not a file name", ""},
      {".", 2, "not a file name", ""},
      {"..", 2, "not a file name", ""},
      {"pictures/..", 2, "not a file name", ""},
      {there + "/", 2, "not a file name", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = controller.run({"plot", "mouse-curve-mac/good.json", "--png", c.name});
    EXPECT_EQ(result.status, c.status) << result.err;
    if (c.says.empty()) {
      // `symlink_status` is used so that a link left at the name does not pass for a written
      // regular file.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.written))) << result.err;
    } else {
      EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
  }
  // After every case the victim's contents, the link and the FIFO are unchanged, and system.log
  // has not become a folder.
  EXPECT_EQ(testutil::readBytes(there + "/victim"), "mine\n");
  EXPECT_TRUE(fs::is_symlink(there + "/link.png"));
  EXPECT_EQ(fs::status(there + "/fifo.png").type(), fs::file_type::fifo);
  EXPECT_FALSE(fs::is_directory(session.folder().home + "/system.log"));
}

// The client names a relative picture from its working directory.
TEST(PicturePathsFromHere, MakesEachRelativePictureNameAbsoluteAndLeavesTheRest) {
  const std::string here = fs::current_path().string();
  // Only the value after each `--png` of a plot is made absolute. An absolute value and a trailing
  // `--png` with no value are left as they are.
  Args args{"plot", "a.json", "--png", "p.png", "--png", "/abs/q.png", "--png"};
  std::string why;
  ASSERT_TRUE(picturePathsFromHere(args, why)) << why;
  EXPECT_EQ(args,
            (Args{"plot", "a.json", "--png", here + "/p.png", "--png", "/abs/q.png", "--png"}));
  // A `--png` in some other command is plain text, so `p.png` stays relative.
  Args text{"defaults", "write", "Note", "-string", "--png", "p.png"};
  ASSERT_TRUE(picturePathsFromHere(text, why));
  EXPECT_EQ(text[5], "p.png");
}

TEST_F(PlotCommandTest, ThePlotWantsItsFileAndOnePicture) {
  // A missing file, a missing `--png` or its value, an unknown `--svg` and an extra argument each
  // count as malformed, giving status 2.
  for (const Args& args : std::vector<Args>{{"plot"},
                                            {"plot", "good.json"},
                                            {"plot", "good.json", "--png"},
                                            {"plot", "good.json", "--svg", "p.svg"},
                                            {"plot", "good.json", "--png", "p.png", "more"}}) {
    EXPECT_EQ(controller.run(args).status, 2);
  }
}

}  // namespace
}  // namespace tollwick::tools
