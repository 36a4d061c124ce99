// The closed loop with the real binaries: device counts in, the installed
// curve, pointer motion out, the gain measured by a guided measurement with
// the simulated hand, compared with what Tollwick installed; and after Quit
// the system's own gain again.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "pointer/accel_curve.h"
#include "tests/e2e/session_folder_fixture.h"

namespace tollwick::e2e {
namespace {

using nlohmann::json;

class MeasurementLoop : public SessionFolderFixture {
 protected:
  json measurement(const std::string& stem) {
    std::ifstream file(home() + "/Downloads/mouse-curve-mac/" + stem + ".json");
    return json::parse(file, nullptr, false);
  }
};

std::vector<double> pointerMoves(const std::string& out) {
  std::vector<double> moves;
  std::regex moved("pointer moved (-?[0-9.]+) (-?[0-9.]+) points");
  for (std::sregex_iterator it(out.begin(), out.end(), moved), end; it != end; ++it)
    moves.push_back(std::stod((*it)[1]));
  return moves;
}

TEST_F(MeasurementLoop, MeasuredGainFollowsTheInstalledCurveAndTheSystemsOwnComesBack) {
  std::filesystem::create_directories(home());
  const std::string script = home() + "/loop.play";
  std::ofstream(script) << "grant accessibility\n"
                           "grant input-monitoring\n"
                           "move 400 0 --reports 20\n"
                           "launch\n"
                           "move 400 0 --reports 20\n"
                           "defaults write Measure -bool true\n"
                           "hand guided --seed 42\n"
                           "wait 5\n"
                           "quit\n"
                           "defaults write NoAcceleration -bool true\n"
                           "launch\n"
                           "defaults write Measure -int 2\n"
                           "hand guided --seed 43\n"
                           "wait 5\n"
                           "quit\n"
                           "move 400 0 --reports 20\n";
  // Two guided measurements at 1,000 reports a second: tens of thousands of
  // reports through the taps, slow in the sanitizer builds.
  auto played = client({"play", script}, std::chrono::minutes(10));
  ASSERT_EQ(played.status, 0) << played.out << played.err;

  // Precision: every well-filled bin agrees with the installed curve at the
  // measured counts a report (the slider's default, 0.6875, is curve 4).
  const AccelCurve installed = makeCurves(true, Tuning{})[3];
  json precision = measurement("mac-precision-on-1000hz");
  ASSERT_TRUE(precision.is_object()) << played.out;
  int compared = 0;
  for (const json& point : precision["curve"]) {
    if (point["windows"].get<int>() < 5) continue;
    const double expected = pointsPerCount(installed, point["countsPerReport"].get<double>());
    EXPECT_NEAR(point["pointsPerCount"].get<double>() / expected, 1.0, 0.05) << point.dump();
    ++compared;
  }
  EXPECT_GE(compared, 10) << "the hand should span most speed bins";

  // Constant speed: flat within 5 % around the installed gain (0.5 at 0.6875).
  json constant = measurement("mac-precision-off-1000hz");
  ASSERT_TRUE(constant.is_object()) << played.out;
  const double flat = pointsPerCount(makeCurves(false, Tuning{})[3], 8);
  int flatBins = 0;
  for (const json& point : constant["curve"]) {
    if (point["windows"].get<int>() < 5) continue;
    EXPECT_NEAR(point["pointsPerCount"].get<double>() / flat, 1.0, 0.05) << point.dump();
    ++flatBins;
  }
  EXPECT_GE(flatBins, 10);

  // The same 400 counts: the system's gain before launch and after quit, and
  // Tollwick's different gain while it ran.
  auto moves = pointerMoves(played.out);
  ASSERT_EQ(moves.size(), 3u) << played.out;
  EXPECT_DOUBLE_EQ(moves[0], moves[2]);
  EXPECT_GT(std::abs(moves[0] - moves[1]), 1.0);
}

}  // namespace
}  // namespace tollwick::e2e
