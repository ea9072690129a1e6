// The difficulty ramp's opening: for its first seconds of the clock the AI seeker patrols
// away from the player's start point; afterwards, and on levels below every band, the whole
// arena again. Also how a band is chosen by main level and which tables are refused.
#include <string>
#include <vector>

#include "levels/difficulty_ramp.h"
#include "levels/match_tool.h"
#include "progress/progress_record.h"
#include "tests/actors/seeker_fixture.h"

namespace seeker_test {
namespace {

constexpr float kClearance = 6.f;

class SeekerOpening : public SeekerWorld {
 protected:
  void SetUp() override {
    SeekerWorld::SetUp();
    MatchTool::GameMode = 1;  // a hide match: the clock runs from 30
    placement->playerpos = Vec3(6.f, 0.f, 0.f);
    gm->gameData = &gm->gameObject().AddComponent<ProgressRecord>();
    ramp = &world.CreateObject("DifficultyRamp").AddComponent<DifficultyRamp>();
    ASSERT_TRUE(ramp->SetRampJson(
        R"({"Bands":[{"FromLevel":3,"OpeningSeconds":10,"SpawnClearance":6},)"
        R"({"FromLevel":11,"OpeningSeconds":4,"SpawnClearance":3}]})"));
  }

  // The patrol points the seeker draws over `seconds` of frames with the clock held at
  // `elapsed` seconds into the match.
  std::vector<Vec3> PatrolPoints(float elapsed, float seconds) {
    AiDriven();
    RunClock();
    std::vector<Vec3> points;
    Vec3 last(1e9f);
    for (int frame = 0; frame < Frames(seconds); ++frame) {
      timer->timer = Timer::MatchSeconds() - elapsed;
      Step();
      const Vec3 p = seeker->EnemyTarget->transform().position();
      if (p != last) points.push_back(last = p);
    }
    return points;
  }

  static int NearSpawn(const std::vector<Vec3>& points) {
    int near = 0;
    for (const Vec3& p : points) near += Flat(p, Vec3(6.f, 0.f, 0.f)) < kClearance;
    return near;
  }

  DifficultyRamp* ramp = nullptr;
};

struct OpeningCase {
  const char* name;
  int level;
  float elapsed;
  int gameMode;  // 1 hide, 2 seek
  bool keepsOffTheSpawn;
};

class SeekerOpeningCases : public SeekerOpening, public testing::WithParamInterface<OpeningCase> {};

TEST_P(SeekerOpeningCases, ThePatrolKeepsOffTheSpawnOnlyInTheOpeningOfABandsLevel) {
  const OpeningCase& c = GetParam();
  gm->gameData->record.LevelNoMain = c.level;
  MatchTool::GameMode = c.gameMode;
  const std::vector<Vec3> points = PatrolPoints(c.elapsed, 25.f);
  ASSERT_GE(points.size(), 12u);
  for (const Vec3& p : points) {
    EXPECT_GE(p.x, -6.f);
    EXPECT_LE(p.x, 6.f);
    EXPECT_GE(p.z, -5.f);
    EXPECT_LE(p.z, 5.f);
  }
  if (c.keepsOffTheSpawn) EXPECT_EQ(NearSpawn(points), 0);
  else EXPECT_GT(NearSpawn(points), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SeekerOpeningCases,
    testing::Values(OpeningCase{"InTheOpening", 5, 2.f, 1, true},
                    OpeningCase{"AfterTheOpening", 5, 10.5f, 1, false},
                    OpeningCase{"BelowEveryBand", 2, 2.f, 1, false},
                    // level 11's band clears only 3 units: points 3 to 6 units off come back
                    OpeningCase{"ANarrowerBand", 11, 2.f, 1, false},
                    // the AI seekers of a seek match have no player's hider to keep away from
                    OpeningCase{"InASeekMatch", 5, 2.f, 2, false}),
    [](const testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

TEST_F(SeekerOpening, ANewMatchDrawsItsOwnPatrolPointInsteadOfTheLastMatchsOne) {
  gm->gameData->record.LevelNoMain = 5;
  AiDriven();
  RunClock();
  timer->timer = Timer::MatchSeconds() - 15.f;  // late in a match: the whole arena
  Step();
  ASSERT_EQ(seeker->patrolTarget(), seeker->EnemyTarget);
  StopClock();
  AiDriven();  // role selection of the next match
  EXPECT_EQ(seeker->patrolTarget(), nullptr);
}

TEST_F(SeekerOpening, ABandHoldsFromItsFirstLevelUpToTheNextBand) {
  EXPECT_EQ(ramp->ForLevel(2), nullptr);
  ASSERT_NE(ramp->ForLevel(3), nullptr);
  EXPECT_EQ(ramp->ForLevel(10)->FromLevel, 3);
  EXPECT_EQ(ramp->ForLevel(11)->FromLevel, 11);
  EXPECT_EQ(ramp->ForLevel(500)->FromLevel, 11);
}

TEST_F(SeekerOpening, ATableThatDoesNotReadLeavesTheBandsAsTheyWere) {
  const std::string before = ramp->RampJson();
  for (const char* text : {R"({"Bands":[{"FromLevel":5},{"FromLevel":5}]})",
                           R"({"Bands":[{"FromLevel":9},{"FromLevel":2}]})",
                           R"({"Bands":[{"FromLevel":"one"}]})", "not json"}) {
    EXPECT_FALSE(ramp->SetRampJson(text)) << text;
    EXPECT_EQ(ramp->RampJson(), before) << text;
  }
}

}  // namespace
}  // namespace seeker_test
