/*
 * Tests SessionEvent's numbered fields. Each field holds one number, readable as an integer or a
 * double. Indices at or past field::count read zero and ignore writes, and copies and assignments
 * keep exactly the fields written. The type, timestamp, location and flags given to the
 * constructor are checked alongside.
 */
#include "sim/events/session_event.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tollwick::sim {
namespace {

TEST(SessionEventTest, IntegerAndDoubleViewsFollowEachOther) {
  SessionEvent e(platform::event_type::scrollWheel, 42, {1, 2}, platform::flag::command);
  e.setIntegerField(11, -7);
  EXPECT_EQ(e.integerField(11), -7);
  EXPECT_EQ(e.doubleField(11), -7.0);
  e.setDoubleField(93, -2.75);
  EXPECT_EQ(e.doubleField(93), -2.75);
  EXPECT_EQ(e.integerField(93), -2);  // truncated toward zero
  e.setDoubleField(94, std::nan(""));
  EXPECT_TRUE(std::isnan(e.doubleField(94)));
  // NaN, and infinity below, read back as integer 0, while a finite value past the range clamps to
  // the largest int64.
  EXPECT_EQ(e.integerField(94), 0);
  e.setDoubleField(96, std::numeric_limits<double>::infinity());
  EXPECT_EQ(e.integerField(96), 0);
  e.setDoubleField(97, 1e300);
  EXPECT_EQ(e.integerField(97), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(e.type(), platform::event_type::scrollWheel);
  EXPECT_EQ(e.timestamp(), 42u);
  EXPECT_EQ(e.location().y, 2);
  EXPECT_EQ(e.flags(), platform::flag::command);
}

TEST(SessionEventTest, FieldsOutsideTheRangeReadZeroAndIgnoreWrites) {
  SessionEvent e;
  e.setIntegerField(platform::field::count, 5);
  // 100000 is simply far past the last valid index.
  e.setDoubleField(100000, 5.0);
  EXPECT_EQ(e.integerField(platform::field::count), 0);
  EXPECT_EQ(e.doubleField(100000), 0.0);
  // The last valid index reads 0 because nothing was written there; the write to count itself was
  // dropped.
  EXPECT_EQ(e.integerField(platform::field::count - 1), 0);
}

// Only the fields written are kept, in place or past kInline on the heap: any
// number of them reads back, through copies and assignments both ways.
TEST(SessionEventTest, EveryFieldWrittenIsKeptThroughCopies) {
  SessionEvent many(platform::event_type::mouseMoved, 1);
  // Each valid index gets 1000 + f, so a lost or shifted field shows up as a wrong value.
  for (std::uint32_t f = 0; f < platform::field::count; ++f) many.setIntegerField(f, 1000 + f);
  SessionEvent few(platform::event_type::scrollWheel, 2);
  // -0.0 compares equal to 0.0, so only signbit proves the field was written and not left at zero.
  few.setDoubleField(7, -0.0);
  for (const SessionEvent& copy : {SessionEvent(many), SessionEvent::copyOf(many)})
    for (std::uint32_t f = 0; f < platform::field::count; ++f)
      ASSERT_EQ(copy.integerField(f), 1000 + f) << f;
  SessionEvent target = many;
  target = few;  // the fields it had are gone
  EXPECT_EQ(target.integerField(3), 0);
  EXPECT_EQ(target.integerField(platform::field::count - 1), 0);
  EXPECT_TRUE(std::signbit(target.doubleField(7)));
  // Assigning the many-field event back after the few-field one checks the way from small storage
  // to large.
  target = many;
  EXPECT_EQ(target.integerField(platform::field::count - 1), 1000 + platform::field::count - 1);
}

}  // namespace
}  // namespace tollwick::sim
