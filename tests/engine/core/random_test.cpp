// The world's random source: the ranges as the game relies on them, and runs that repeat
// with their seed.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/random/random.h"

namespace {

// Draws from seeded random sources and checks the bounds of whole and float ranges, then that a
// seed fixes the sequence. Seeds are constants, so a test sees the same draws on each run.
TEST(Random, AWholeRangeLeavesOutItsMaxAndReachesEveryOtherValue) {
  engine::Random random(3);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = random.Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
}

TEST(Random, AnEmptyOrBackwardWholeRangeGivesItsMin) {
  engine::Random random(3);
  for (auto [min, max] : {std::pair{4, 4}, std::pair{4, 1}}) EXPECT_EQ(random.Range(min, max), min);
}

TEST(Random, AFloatRangeHoldsBothEndsInEitherOrder) {
  engine::Random random(5);
  // Both start outside the range on the far side, so the first draw replaces them.
  float lo = 10.f, hi = -10.f;
  for (int i = 0; i < 5000; ++i) {
    const float v = random.Range(2.f, -1.f);
    ASSERT_GE(v, -1.f);
    ASSERT_LE(v, 2.f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    const float unit = random.value();
    ASSERT_GE(unit, 0.f);
    ASSERT_LE(unit, 1.f);
  }
  // Each margin is 0.01 of a range 3 wide, so about 16 of the 5000 draws should land in it.
  EXPECT_LT(lo, -0.99f);  // spread over the whole range, not stuck at one end
  EXPECT_GT(hi, 1.99f);
  EXPECT_EQ(random.Range(1.5f, 1.5f), 1.5f);
}

TEST(Random, ASeedRepeatsItsRunAndAnotherSeedDoesNot) {
  auto run = [](std::uint64_t seed) {
    engine::Random random(seed);
    std::vector<std::uint64_t> out;
    for (int i = 0; i < 8; ++i) out.push_back(random.NextBits());
    return out;
  };
  EXPECT_EQ(run(42), run(42));
  EXPECT_NE(run(42), run(43));
  engine::Random reseeded(7);
  // Moves the source on first, so the check shows that Seed discards the earlier state.
  reseeded.NextBits();
  reseeded.Seed(42);
  EXPECT_EQ(reseeded.NextBits(), run(42).front());
}

}  // namespace
