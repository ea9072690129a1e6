// The hide role's steering: the drag since the touch began sets the heading (screen right ->
// world +z, screen up -> world -x), the turn rate, the forward run on the facing before the
// turn, the height pin, the idle and run states and the dust chains.
#include <cmath>

#include "tests/actors/player_fixture.h"

namespace player_test {
namespace {

constexpr Vec2 kPress{540.f, 960.f};

float AngleBetween(Vec3 a, Vec3 b) {
  const float c = glm::dot(glm::normalize(a), glm::normalize(b));
  return glm::degrees(std::acos(std::clamp(c, -1.f, 1.f)));
}

class PlayerSteering : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    Hide();
  }
  // The joystick is held and the pointer goes down at kPress (one frame).
  void Touch() {
    player->joyin = true;
    input().InjectPointerDown(kPress);
    Step();
  }
  void DragBy(Vec2 d) { input().InjectPointerMove(kPress + d); }
};

struct DragCase {
  const char* name;
  Vec2 drag;     // pixels, +x right, +y up the screen
  Vec3 heading;  // where the character ends up facing
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class PlayerDragMapping : public PlayerSteering, public testing::WithParamInterface<DragCase> {};

TEST_P(PlayerDragMapping, TheCharacterEndsUpFacingTheMappedWorldDirection) {
  Touch();
  DragBy(GetParam().drag);
  Step(30);  // half a second: more than any turn of up to 180 degrees needs
  const Vec3 f = Forward();
  EXPECT_NEAR(f.y, 0.f, 1e-4f);
  EXPECT_LT(AngleBetween(f, GetParam().heading), 0.05f) << "facing " << f.x << " " << f.y << " " << f.z;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlayerDragMapping,
    testing::Values(DragCase{"Right", {300.f, 0.f}, {0.f, 0.f, 1.f}},
                    DragCase{"Left", {-300.f, 0.f}, {0.f, 0.f, -1.f}},
                    DragCase{"Up", {0.f, 300.f}, {-1.f, 0.f, 0.f}},
                    DragCase{"Down", {0.f, -300.f}, {1.f, 0.f, 0.f}},
                    DragCase{"UpRight", {200.f, 200.f}, {-1.f, 0.f, 1.f}},
                    DragCase{"DownLeft", {-50.f, -150.f}, {3.f, 0.f, -1.f}},
                    DragCase{"TinyDragRight", {1.f, 0.f}, {0.f, 0.f, 1.f}}),
    [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST(PlayerDragHeading, IsMinusDyZeroDx) {
  struct Case { Vec2 start, end; Vec3 heading; };
  const Case cases[] = {
      {{0, 0}, {10, 0}, {0, 0, 10}},      {{0, 0}, {0, 10}, {-10, 0, 0}},
      {{5, 5}, {2, 9}, {-4, 0, -3}},      {{100, 100}, {100, 100}, {0, 0, 0}},
      {{-3, 7}, {-3, -1}, {8, 0, 0}},
  };
  for (const Case& c : cases) {
    const Vec3 h = DragHeading(c.start, c.end);
    EXPECT_FLOAT_EQ(h.x, c.heading.x);
    EXPECT_FLOAT_EQ(h.y, 0.f);
    EXPECT_FLOAT_EQ(h.z, c.heading.z);
  }
}

TEST_F(PlayerSteering, TurnsAtMost740DegreesPerSecond) {
  Touch();
  DragBy({0.f, -300.f});  // heading +x: a quarter turn from +z
  Step();
  EXPECT_NEAR(AngleBetween(Forward(), {0, 0, 1}), 740.f / 60.f, 0.05f);
  Step(6);  // 7 frames: 86.3 degrees
  EXPECT_NEAR(AngleBetween(Forward(), {0, 0, 1}), 7 * 740.f / 60.f, 0.05f);
  Step();
  EXPECT_LT(AngleBetween(Forward(), {1, 0, 0}), 0.05f);
}

TEST_F(PlayerSteering, RunsOnTheFacingFromBeforeTheFramesTurn) {
  Touch();
  const Vec3 before = Position();
  DragBy({0.f, 300.f});  // heading -x
  Step();
  const Vec3 moved = Position() - before;
  // The whole step is along the old facing (+z); the turn shows from the next frame on.
  EXPECT_NEAR(moved.x, 0.f, 1e-4f);
  EXPECT_NEAR(moved.z, 16.f / 60.f, 1e-3f);
  const Vec3 facing = Forward();
  Step();
  const Vec3 next = Position() - before - moved;
  EXPECT_LT(AngleBetween(Vec3(next.x, 0, next.z), Vec3(facing.x, 0, facing.z)), 0.05f);
}

TEST_F(PlayerSteering, WithoutADragItKeepsItsFacingAndRunsStraightAtSpeed) {
  playerObject->transform().setRotation(QuatFromEuler({0.f, 90.f, 0.f}));  // facing +x
  Touch();
  Step(59);  // one second held, pointer still at its start point
  EXPECT_LT(AngleBetween(Forward(), {1, 0, 0}), 1e-3f);
  EXPECT_NEAR(Position().x, 16.f, 0.01f);
  EXPECT_NEAR(Position().z, 0.f, 1e-3f);
}

TEST_F(PlayerSteering, HeightIsPinnedWhileGravityPressesOnTheGround) {
  Touch();
  DragBy({250.f, 120.f});
  for (int i = 0; i < Frames(3.f); ++i) {
    Step();
    // Never through the ground, never above the starting height.
    ASSERT_GE(Position().y, -1e-3f) << "frame " << i;
    ASSERT_LE(Position().y, kFeetY + 1e-4f) << "frame " << i;
  }
  // Lifted off the ground (a push, a ramp): the next steering frame puts it back at once,
  // and the downward speed gathered while the joystick was held stays.
  Vec3 lifted = Position();
  lifted.y = 2.f;
  playerObject->transform().setPosition(lifted);
  Step();
  EXPECT_LE(Position().y, kFeetY + 1e-4f);
  EXPECT_GE(Position().y, -1e-3f);
}

TEST_F(PlayerSteering, NothingMovesUnlessInPlayAndTheClockRuns) {
  struct Case { bool playerplay, gametime; };
  for (Case c : {Case{false, true}, Case{true, false}}) {
    player->playerplay = c.playerplay;
    timer->gametime = c.gametime;
    const Vec3 before = Position();
    Touch();
    DragBy({300.f, 0.f});
    Step(10);
    EXPECT_EQ(Position(), before);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idel");
    input().InjectPointerUp();
    Step();
  }
}

// A finger that went down while the character could not steer yet (out of play, or before
// the clock) and is held on: the drag still counts from where it touched, not from where an
// earlier touch was.
TEST_F(PlayerSteering, ADragCountsFromTheTouchEvenWhenTheCharacterCouldNotSteerThen) {
  struct Case { const char* when; bool playerplay, gametime; };
  for (Case c : {Case{"out of play", false, true}, Case{"before the clock", true, false}}) {
    SCOPED_TRACE(c.when);
    playerObject->transform().setRotation(Quat(1.f, 0.f, 0.f, 0.f));
    player->playerplay = c.playerplay;
    timer->gametime = c.gametime;
    Touch();
    Step(5);
    player->playerplay = true;
    timer->gametime = true;
    DragBy({300.f, 0.f});  // towards world +z, the way it already faces
    Step(30);
    EXPECT_LT(AngleBetween(Forward(), {0.f, 0.f, 1.f}), 0.05f);
    input().InjectPointerUp();
    Step();
  }
}

TEST_F(PlayerSteering, RunsWhileHeldAndIdlesOnRelease) {
  Step();
  EXPECT_EQ(animator->GetCurrentStateName(), "Idel");
  Touch();
  EXPECT_EQ(animator->GetCurrentStateName(), "RunPlayer");
  EXPECT_TRUE(player->Dust_Parti[0]->isPlaying());
  EXPECT_FALSE(player->ExtraDust->isPlaying());
  player->Dust->Play();
  player->joyin = false;
  Step();
  EXPECT_EQ(animator->GetCurrentStateName(), "Idel");
  EXPECT_FALSE(player->Dust->isPlaying());  // stopped as the idle trigger fired
  player->Dust->Play();
  Step();
  EXPECT_TRUE(player->Dust->isPlaying());  // already idle: no trigger, no stop
}

TEST_F(PlayerSteering, ExtraDustJoinsTheRunDuringASpeedBoost) {
  player->IsPowerTime = true;
  Touch();
  EXPECT_TRUE(player->ExtraDust->isPlaying());
}

TEST_F(PlayerSteering, ADustChainWalksTheListEvery0_8SecondsAndRestartsWhileInPlay) {
  Touch();
  auto counts = [&] {
    std::vector<int> c;
    for (auto& d : player->Dust_Parti) c.push_back(d->playCount());
    return c;
  };
  EXPECT_EQ(counts(), (std::vector<int>{1, 0, 0}));
  Step(Frames(0.8f));
  EXPECT_EQ(counts(), (std::vector<int>{1, 1, 0}));
  Step(Frames(0.8f));
  EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1}));
  Step(Frames(0.8f));  // the chain starts again
  EXPECT_EQ(counts(), (std::vector<int>{2, 1, 1}));
  // Each entry is put where the character stood when it played.
  EXPECT_EQ(player->Dust_Parti[0]->transform().position(), Position());

  player->playerplay = false;  // the match ends: the chain ends after its last entry
  Step(Frames(0.8f) * 4);
  EXPECT_EQ(counts(), (std::vector<int>{2, 2, 2}));
}

TEST_F(PlayerSteering, EveryStartOfTheRunAddsAChain) {
  Touch();
  player->joyin = false;
  Step();
  player->joyin = true;
  Step();
  EXPECT_EQ(player->Dust_Parti[0]->playCount(), 2);
  Step(Frames(0.8f));
  EXPECT_EQ(player->Dust_Parti[1]->playCount(), 2);
}

TEST_F(PlayerSteering, AnEmptyDustListStartsNoChain) {
  player->Dust_Parti.clear();
  Touch();
  Step(Frames(2.f));
  EXPECT_EQ(animator->GetCurrentStateName(), "RunPlayer");
}

}  // namespace
}  // namespace player_test
