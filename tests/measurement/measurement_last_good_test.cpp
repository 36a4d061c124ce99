// A save cut short never destroys the last good measurement.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "measurement/measurement_analysis.h"
#include "platform/posix/whole_files.h"
#include "tests/helpers/agent_fixture.h"
#include "tests/helpers/deadline.h"
#include "tests/helpers/temp_folder.h"

namespace tollwick {
namespace {

class MeasurementLastGood : public testing::AgentFixture {};

TEST_F(MeasurementLastGood, AFullDiskDuringTheJsonKeepsTheOldJsonWhole) {
  auto logger = session->platform().log.makeLogger("org.tollwick.Tollwick", "Tollwick");
  const std::vector<Sample> three(3, Sample{0.05, 50, 50, 25, 24, 1});
  auto [saved, stem] = saveMeasurement(three, "Precision on", session->platform(), *logger);
  ASSERT_TRUE(saved);
  const std::string json = home.file("Downloads/mouse-curve-mac/" + stem + ".json");
  const std::string before = testutil::readBytes(json);
  ASSERT_FALSE(before.empty());
  session->files.setSpaceLeft(10);  // not room for the new JSON
  const std::vector<Sample> six(6, Sample{0.05, 50, 50, 25, 24, 1});
  EXPECT_FALSE(saveMeasurement(six, "Precision on", session->platform(), *logger).first);
  EXPECT_EQ(testutil::readBytes(json), before);
}

// The new JSON fits but its CSV does not: the old pair stays, byte for byte,
// rather than a new JSON beside an old CSV.
TEST_F(MeasurementLastGood, AFullDiskDuringTheCsvKeepsBothOldFilesWhole) {
  auto logger = session->platform().log.makeLogger("org.tollwick.Tollwick", "Tollwick");
  const std::vector<Sample> three(3, Sample{0.05, 50, 50, 25, 24, 1});
  auto [saved, stem] = saveMeasurement(three, "Precision on", session->platform(), *logger);
  ASSERT_TRUE(saved);
  const std::string folder = home.file("Downloads/mouse-curve-mac");
  const std::string json = folder + "/" + stem + ".json";
  const std::string csv = folder + "/" + stem + "-windows.csv";
  const std::string jsonBefore = testutil::readBytes(json);
  const std::string csvBefore = testutil::readBytes(csv);
  ASSERT_FALSE(jsonBefore.empty());
  ASSERT_FALSE(csvBefore.empty());

  const std::vector<Sample> six(6, Sample{0.05, 50, 50, 25, 24, 1});
  const std::string newJson = analyzeMeasurement(six, "Precision on", session->platform())
                                  .dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  ASSERT_NE(newJson, jsonBefore);
  session->files.setSpaceLeft(newJson.size() + 10);  // room for the JSON, not its CSV
  EXPECT_FALSE(saveMeasurement(six, "Precision on", session->platform(), *logger).first);
  EXPECT_EQ(testutil::readBytes(json), jsonBefore);
  EXPECT_EQ(testutil::readBytes(csv), csvBefore);
  std::vector<std::string> names;
  for (auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{stem + "-windows.csv", stem + ".json"}));
  // The staged JSON's room is the disk's again.
  EXPECT_EQ(session->files.spaceLeft(), newJson.size() + 10);
}

// An agent killed between the two renames of a save leaves a new JSON beside
// an old CSV; the next agent, at its start, makes them one measurement again.
TEST_F(MeasurementLastGood, APairCutByAKillIsOneMeasurementAgainAtTheNextStart) {
  auto logger = session->platform().log.makeLogger("org.tollwick.Tollwick", "Tollwick");
  const std::vector<Sample> three(3, Sample{0.05, 50, 50, 25, 24, 1});
  auto [saved, stem] = saveMeasurement(three, "Precision on", session->platform(), *logger);
  ASSERT_TRUE(saved);
  const std::string folder = measurementFolder(session->platform());
  const std::string json = folder + "/" + stem + ".json";
  const std::string csv = folder + "/" + stem + "-windows.csv";
  std::string killed = testutil::runWithDeadline([&] {
    platform::posix::writeWholeFiles({{json, "new json"}, {csv, "new csv"}}, 0644,
                                     [](std::size_t i) {
                                       if (i == 1) ::_exit(0);
                                     });
    return 1;
  });
  ASSERT_EQ(killed, "exited 0");
  ASSERT_EQ(testutil::readBytes(json), "new json");
  launch();
  EXPECT_EQ(testutil::readBytes(csv), "new csv");
  std::vector<std::string> names;
  for (auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{stem + "-windows.csv", stem + ".json"}));
}

}  // namespace
}  // namespace tollwick
