/*
 * Tests of saveMeasurement's file output. Each test builds a list of identical Sample windows and
 * saves it in the mode "Precision on" through the fixture's session platform. It then reads the
 * JSON summary and the windows CSV back from the Downloads subfolder under the fixture's home. The
 * cases cover a second save that replaces the first, the slider value taken from the global
 * preferences file, numbers JSON cannot hold, an empty list, a folder path blocked by a file, and
 * a disk that fills before or between the two files. Log lines are counted to check that each save
 * reports its outcome exactly once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "measurement/measurement_analysis.h"
#include "tests/helpers/agent_fixture.h"

namespace tollwick {
namespace {

namespace fs = std::filesystem;

class MeasurementFiles : public testing::AgentFixture {
 protected:
  // Makes a fresh logger on each call and returns saveMeasurement's pair: whether both files were
  // written, and the stem that both file names are built from (stem + ".json", stem +
  // "-windows.csv"); the tests use the stem even after a failed save.
  std::pair<bool, std::string> save(const std::vector<Sample>& windows) {
    auto logger = session->platform().log.makeLogger("org.tollwick.Tollwick", "Tollwick");
    return saveMeasurement(windows, "Precision on", session->platform(), *logger);
  }
  // The folder every save is expected to write into; tests read from it, block it with a file, or
  // check that it is left empty.
  std::string folder() const { return home.file("Downloads/mouse-curve-mac"); }
  // n copies of one window; with these values the stem ends in "1000hz", and with no windows at
  // all it ends in "0hz".
  std::vector<Sample> windows(int n) {
    return std::vector<Sample>(std::size_t(n), Sample{0.05, 50, 50, 25, 24, 1});
  }
  // Binary mode keeps the CSV comparison byte for byte; a file that cannot be opened reads as an
  // empty string rather than throwing.
  std::string read(const std::string& name) {
    std::ifstream file(folder() + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }
};

TEST_F(MeasurementFiles, WritesBothIntoDownloadsAndASecondRunReplacesThem) {
  auto [saved, stem] = save(windows(3));
  EXPECT_TRUE(saved);
  EXPECT_EQ(stem, "mac-precision-on-1000hz");
  auto first = nlohmann::json::parse(read(stem + ".json"));
  EXPECT_EQ(first["samples"], 3);
  EXPECT_EQ(read(stem + "-windows.csv"), measurementCsv(windows(3)));

  // Same mode, so the same stem: the second save must overwrite both files in place rather than
  // add a second pair.
  auto second = save(windows(6));
  EXPECT_TRUE(second.first);
  EXPECT_EQ(nlohmann::json::parse(read(stem + ".json"))["samples"], 6);
  int files = 0;
  // Only regular files are counted, so any staging file left behind by the replacement would push
  // the count above 2.
  for (auto& entry : fs::directory_iterator(folder())) files += entry.is_regular_file();
  EXPECT_EQ(files, 2);  // one pair, no temporary left behind
  EXPECT_EQ(count("measurement Precision on: 6 samples, saved=true"), 1);
}

// The global preferences file, as a person edits it by hand.
void writeScaling(const std::string& path, const std::string& real) {
  fs::create_directories(fs::path(path).parent_path());
  // A minimal plist whose only entry is the mouse scaling real, written verbatim so that "nan" and
  // "inf" can reach the parser as text.
  std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<plist version=\"1.0\"><dict><key>com.apple.mouse.scaling</key><real>"
                      << real << "</real></dict></plist>\n";
}

TEST_F(MeasurementFiles, TheSliderComesFromTheTrackingSpeedSetting) {
  writeScaling(session->folder().globalDefaults, "1.5");
  auto [saved, stem] = save(windows(3));
  ASSERT_TRUE(saved);
  EXPECT_EQ(nlohmann::json::parse(read(stem + ".json"))["trackingSpeedSlider"], 1.5);
}

// JSON has no form for a number that is not finite: no file, a failure.
TEST_F(MeasurementFiles, ANumberThatIsNotFiniteSavesNothing) {
  // Both spellings run in one test; clearLog before each save limits the expected message list to
  // that save alone.
  for (const char* real : {"nan", "inf"}) {
    writeScaling(session->folder().globalDefaults, real);
    clearLog();
    auto [saved, stem] = save(windows(3));
    EXPECT_FALSE(saved) << real;
    EXPECT_FALSE(fs::exists(folder() + "/" + stem + ".json")) << real;
    EXPECT_FALSE(fs::exists(folder() + "/" + stem + "-windows.csv")) << real;
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "measurement not saved: the summary could not be serialized: "
                              "invalid number value in \"trackingSpeedSlider\"",
                              "measurement Precision on: 3 samples, saved=false"}))
        << real;
  }
}

TEST_F(MeasurementFiles, NoWindowsStillSavesTheHeaderAlone) {
  auto [saved, stem] = save({});
  EXPECT_TRUE(saved);
  EXPECT_EQ(stem, "mac-precision-on-0hz");
  EXPECT_EQ(read(stem + "-windows.csv"),
            "countsPerSecond,pointsPerCount,cursorPointsPerCount,countsPerReport,"
            "reportsPerSecond,phase\n");
}

TEST_F(MeasurementFiles, AFolderThatCannotBeMadeSavesNothing) {
  fs::create_directories(home.file("Downloads"));
  // A regular file sitting at the folder's path makes creating the directory fail.
  std::ofstream(folder()) << "a file where the folder should be";
  auto [saved, stem] = save(windows(3));
  EXPECT_FALSE(saved);
  auto all = messages();
  ASSERT_GE(all.size(), 2u);
  // The failure line sits just before the closing summary line; only its prefix is compared, and
  // rfind with position 0 is a starts-with test.
  EXPECT_EQ(all[all.size() - 2].rfind("measurement not saved: could not create the folder", 0), 0u)
      << all[all.size() - 2];
  EXPECT_EQ(all.back(), "measurement Precision on: 3 samples, saved=false");
}

// The JSON and its CSV are one measurement: a CSV that cannot be written
// takes the JSON with it, and nothing is left behind in the folder.
TEST_F(MeasurementFiles, AFullDiskAtTheCsvSavesNeither) {
  // Serialized only to learn the JSON's size in bytes; the replace handler keeps dump from
  // throwing on invalid UTF-8.
  const std::string json = analyzeMeasurement(windows(3), "Precision on", session->platform())
                               .dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  // Room for the JSON plus 10 bytes: the JSON fits, then the CSV runs out of space, so the already
  // written JSON must be removed too.
  session->files.setSpaceLeft(json.size() + 10);
  auto [saved, stem] = save(windows(3));
  EXPECT_FALSE(saved);
  // The folder itself stays, but neither the CSV nor the JSON written before it remains.
  EXPECT_TRUE(fs::is_directory(folder()));
  EXPECT_TRUE(fs::is_empty(folder()));
  EXPECT_EQ(count("measurement not saved: could not write \"" + stem +
                  "-windows.csv\": No space left on device"),
            1);

  // With no room at all the JSON, written first, fails; the stem is still valid since mode and
  // windows are unchanged.
  session->files.setSpaceLeft(0);  // full from the start
  EXPECT_FALSE(save(windows(3)).first);
  EXPECT_EQ(count("measurement not saved: could not write \"" + stem +
                  ".json\": No space left on device"),
            1);
}

}  // namespace
}  // namespace tollwick
