/*
 * Checks the pointer curve builders against fixed numbers. makeCurves must give ten rows per mode
 * whose keys and integer values, scaled by 65536, match a reference table. tuningValue cleans
 * stored tuning numbers, and toFixed, interpolate and pointsPerCount are checked at their edges.
 * Tuning's two fields, speed scale then pointer speed, reach the rows: the scale multiplies the
 * linear tangent speed and the pointer speed changes the gains. curvesValue turns rows into a
 * platform Value list, and describeValue renders such a list as points per count at four report
 * sizes for a slider position, or as plain text for anything else.
 */
#include "pointer/accel_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pointer/curve_description.h"
#include "pointer/tuning.h"

namespace tollwick {
namespace {

using platform::Value;

// One slider position. index is the slider scaled by 65536, so 65536 is 1.0. c1 to c4 are the
// linear to quartic gains of the accelerated row, and constantC1 is the only gain of the constant
// row.
struct ReferenceRow {
  std::int64_t index, c1, c2, c3, c4, constantC1;
};

// The default curve sets, row by row.
const ReferenceRow kReference[] = {
    {0, 4118, 17289, -18496, 17099, 8533},
    {8192, 8235, 24450, -23304, 20334, 17067},
    {32768, 32941, 48900, -36992, 28757, 68267},
    {45056, 65882, 69155, -46607, 34197, 136533},
    {57344, 98822, 84697, -53352, 37846, 204800},
    {65536, 131763, 97799, -58722, 40668, 273067},
    {98304, 197645, 119779, -67220, 45006, 409600},
    {131072, 263526, 138309, -73985, 48363, 546133},
    {163840, 362349, 162182, -82270, 52370, 750933},
    {196608, 461171, 182966, -89157, 55625, 955733},
};

TEST(AccelCurve, DefaultSetsMatchTheReferenceTable) {
  // With default Tuning, both modes share the index and the two tangent speeds per row.
  // Accelerated rows carry seven keys and constant rows four, and comparing whole maps means no
  // extra key may appear.
  const auto accelerated = makeCurves(true, Tuning{});
  const auto constant = makeCurves(false, Tuning{});
  ASSERT_EQ(accelerated.size(), 10u);
  ASSERT_EQ(constant.size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const ReferenceRow& row = kReference[i];
    EXPECT_EQ(accelerated[i], (AccelCurve{{kAccelIndex, row.index},
                                          {kTangentSpeedLinear, 190054},
                                          {kTangentSpeedParabolicRoot, 655360000},
                                          {kGainLinear, row.c1},
                                          {kGainParabolic, row.c2},
                                          {kGainCubic, row.c3},
                                          {kGainQuartic, row.c4}}));
    EXPECT_EQ(constant[i], (AccelCurve{{kAccelIndex, row.index},
                                       {kTangentSpeedLinear, 190054},
                                       {kTangentSpeedParabolicRoot, 655360000},
                                       {kGainLinear, row.constantC1}}));
  }
}

// Zero, negative, NaN and infinite values fall back to 1, while finite positive ones clamp into
// 0.1..10. So 0.05 gives 0.1 and 25 gives 10, and even the smallest denormal, being positive,
// clamps to 0.1 instead of falling back.
TEST(AccelCurve, TuningValuesFallBackAndClamp) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double denormal = std::numeric_limits<double>::denorm_min();
  struct Case {
    double stored, expected;
  } cases[] = {{0, 1},   {-3, 1}, {nan, 1},   {inf, 1},   {-inf, 1}, {0.05, 0.1},
               {25, 10}, {2, 2},  {1.5, 1.5}, {0.1, 0.1}, {10, 10},  {denormal, 0.1}};
  for (const Case& c : cases) EXPECT_EQ(tuningValue(c.stored), c.expected) << c.stored;
}

// Finds the row with the given index by linear search. It throws when no row matches, so a missing
// row fails the test instead of returning a reference to nothing.
const AccelCurve& rowAt(const std::vector<AccelCurve>& curves, std::int64_t index) {
  for (const auto& curve : curves)
    if (curve.at(kAccelIndex) == index) return curve;
  throw std::runtime_error("no such row");
}

TEST(AccelCurve, TuningShapesTheCurves) {
  struct Case {
    Tuning tuning;
    bool accelerated;
    AccelCurve expected65536;  // only the keys named
    bool gainsBeyondLinear;
  } cases[] = {
      {{2, 1.5},
       true,
       {{kTangentSpeedLinear, 380109},
        {kGainLinear, 197645},
        {kGainParabolic, 84697},
        {kGainCubic, -42346},
        {kGainQuartic, 26761}},
       true},
      {{0.1, 1}, true, {{kTangentSpeedLinear, 19005}, {kGainLinear, 131763}}, true},
      {{10, 1}, true, {{kTangentSpeedLinear, 1900544}, {kGainLinear, 131763}}, true},
      {{1, 1.5}, false, {{kGainLinear, 409600}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tuning.speedScale << " " << c.tuning.pointerSpeed);
    const auto curves = makeCurves(c.accelerated, c.tuning);
    const AccelCurve& row = rowAt(curves, 65536);
    for (const auto& [key, value] : c.expected65536) EXPECT_EQ(row.at(key), value) << key;
    // Constant rows must carry none of the three higher gains, and accelerated rows all three.
    EXPECT_EQ(row.count(kGainParabolic) + row.count(kGainCubic) + row.count(kGainQuartic),
              c.gainsBeyondLinear ? 3u : 0u);
  }
}

// Values are scaled by 65536 and rounded half away from zero: 0.6875 gives 45056, half a unit
// gives 1 or -1, and 0.49 of a unit gives 0. Large finite values clamp to the signed 32-bit
// limits, while NaN and infinity give 0 rather than a limit.
TEST(AccelCurve, ToFixedRoundsHalvesAwayFromZeroAndClamps) {
  struct Case {
    double v;
    std::int64_t expected;
  } cases[] = {{0.6875, 45056},
               {0.5 / 65536, 1},
               {-0.5 / 65536, -1},
               {0.49 / 65536, 0},
               {std::numeric_limits<double>::quiet_NaN(), 0},
               {std::numeric_limits<double>::infinity(), 0},
               {1e12, 2147483647},
               {-1e12, -2147483648LL}};
  for (const Case& c : cases) EXPECT_EQ(toFixed(c.v), c.expected) << c.v;
}

// Points are (x, y) pairs with x ascending. An empty list returns x unchanged, and before the
// first point or past the last the end point's y holds. In between y is linear, so 3, between
// (2,20) and (4,0), gives 10. A single point gives its y everywhere, and NaN yields 0 with these
// points.
TEST(AccelCurve, InterpolateEdges) {
  const std::vector<CurvePoint> points{{1, 10}, {2, 20}, {4, 0}};
  EXPECT_EQ(interpolate({}, 3.25), 3.25);
  EXPECT_EQ(interpolate(points, -5), 10);
  EXPECT_EQ(interpolate(points, 1), 10);
  EXPECT_EQ(interpolate(points, 1.5), 15);
  EXPECT_EQ(interpolate(points, 3), 10);
  EXPECT_EQ(interpolate(points, 4), 0);
  EXPECT_EQ(interpolate(points, 99), 0);
  EXPECT_EQ(interpolate(std::vector<CurvePoint>{{1, 7}}, 5), 7);
  EXPECT_EQ(interpolate(points, std::numeric_limits<double>::quiet_NaN()), 0);
}

// Notches count from 1, so a stop's notch minus one indexes speedMultipliers. The ten stops must
// land on these multipliers in order.
TEST(AccelCurve, SliderStopsLandOnTheNotchMultipliers) {
  const double expected[] = {0.03125, 0.0625, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 2.75, 3.5};
  for (size_t i = 0; i < 10; ++i)
    EXPECT_EQ(speedMultipliers()[sliderStops()[i].notch - 1], expected[i]);
}

// At pointer speed 1.5 the constant row gives 1.5 points per count for any report size. The 1e-5
// tolerance allows for the gain having passed through fixed point.
TEST(AccelCurve, ConstantCurveGivesItsGainAtEverySpeed) {
  const auto constant = makeCurves(false, Tuning{1, 1.5});
  const AccelCurve& row = rowAt(constant, 65536);
  for (double counts : {1.0, 3.0, 40.0, 500.0}) EXPECT_NEAR(pointsPerCount(row, counts), 1.5, 1e-5);
}

// Each row becomes a dictionary of integers. The first has the seven accelerated keys, and its
// cubic gain is the table's first c3. The two modes must also give different values.
TEST(AccelCurve, CurvesValueIsAListOfIntegerDictionaries) {
  const auto curves = makeCurves(true, Tuning{});
  const Value value = curvesValue(curves);
  ASSERT_TRUE(value.isArray());
  ASSERT_EQ(value.asArray()->size(), 10u);
  const platform::Dict& first = *(*value.asArray())[0].asDict();
  EXPECT_EQ(first.size(), 7u);
  EXPECT_EQ(*platform::find(first, kGainCubic)->asInteger(), -18496);
  EXPECT_NE(value, curvesValue(makeCurves(false, Tuning{})));
}

constexpr const char* kPrefix =
    "(points per count at 1/4/16/64 counts a report, at the slider's position: ";

// A non-empty list of integer dictionaries is described as curves at the slider. 0.6875 is a table
// row, 0.3125 and 1.25 fall between rows, and 7.0 lies past the last row at 3.0. The constant list
// gives 0.50 at every size. An empty list reads (none), and any other value reads "= " followed by
// its plain form.
TEST(AccelCurve, DescribeValue) {
  const Value accelerated = curvesValue(makeCurves(true, Tuning{}));
  const Value constant = curvesValue(makeCurves(false, Tuning{}));
  struct Case {
    Value value;
    double slider;
    std::string expected;
  } cases[] = {
      {accelerated, 0.6875, std::string(kPrefix) + "0.28 0.39 0.68 1.18)"},
      {constant, 0.6875, std::string(kPrefix) + "0.50 0.50 0.50 0.50)"},
      {accelerated, 0.3125, std::string(kPrefix) + "0.04 0.05 0.08 0.15)"},
      {accelerated, 1.25, std::string(kPrefix) + "0.57 0.77 1.36 2.36)"},
      {accelerated, 7.0, std::string(kPrefix) + "1.99 2.71 4.76 8.26)"},
      {Value(platform::Array{}), 0.6875, "(none)"},
      {Value(0), 0.6875, "= 0"},
      {Value(500000000), 0.6875, "= 500000000"},
      // A list that is not of integer dictionaries is a plain value.
      {Value(platform::Array{Value("x")}), 0.6875, "= (x)"},
  };
  for (const Case& c : cases) EXPECT_EQ(describeValue(c.value, c.slider), c.expected);
}

}  // namespace
}  // namespace tollwick
