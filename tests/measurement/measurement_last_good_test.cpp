// A save cut short never destroys the last good measurement.
#include <gtest/gtest.h>

#include "measurement/measurement_analysis.h"
#include "support/agent_fixture.h"
#include "support/temp_folder.h"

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

}  // namespace
}  // namespace tollwick
