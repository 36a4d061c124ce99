// Every scripted session under tests/e2e/scenarios, and the guided tour,
// played by the real client on a fresh session folder: every line runs and
// every expectation holds.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tests/e2e/session_folder_fixture.h"

namespace tollwick::e2e {
namespace {

std::vector<std::string> scenarioFiles() {
  std::vector<std::string> files;
  for (auto& entry :
       std::filesystem::directory_iterator(TOLLWICK_SOURCE_DIR "/tests/e2e/scenarios"))
    if (entry.path().extension() == ".play") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  files.push_back(TOLLWICK_SOURCE_DIR "/tour/tour.play");
  return files;
}

class Scenario : public SessionFolderFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(Scenario, PlaysWithEveryExpectationMet) {
  // The tour plays guided measurements: slow in the sanitizer builds.
  auto played = client({"play", GetParam()}, std::chrono::minutes(10));
  EXPECT_EQ(played.status, 0) << "stdout:\n" << played.out << "stderr:\n" << played.err;
  EXPECT_NE(played.out.find(", 0 missed"), std::string::npos) << played.out;
}

INSTANTIATE_TEST_SUITE_P(Files, Scenario, ::testing::ValuesIn(scenarioFiles()),
                         [](const ::testing::TestParamInfo<std::string>& tested) {
                           std::string name = std::filesystem::path(tested.param).stem().string();
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                               '_');
                           return name;
                         });

}  // namespace
}  // namespace tollwick::e2e
