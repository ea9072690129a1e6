// Gravity over a long app run, for the two characters the user steers: the downward speed a
// match gathers is that match's own. Carried over, it grows from match to match until one
// frame's fall is longer than the controller's sub-steps can stop, the character drops through
// the ground, and from then on it stands far below the arena: a hider out of every cone's reach
// and every pickup's, a seeker that catches nothing.
#include "tests/actors/player_fixture.h"
#include "tests/actors/seeker_fixture.h"

namespace {

constexpr int kMatches = 24;
constexpr float kClockSeconds = 25.f;  // a match's clock, the joystick held throughout
constexpr float kSlowFrame = 0.1f;     // as long as the window app lets a frame be (a slow phone)
constexpr float kThroughTheGround = -0.25f;

class HiderLongRun : public player_test::PlayerWorld {};

TEST_F(HiderLongRun, EveryMatchStartsWithoutTheFallSpeedOfTheLastOnes) {
  for (int match = 0; match < kMatches; ++match) {
    playerObject->transform().setPosition({0.f, player_test::kFeetY, 0.f});  // the match's placement
    Hide();
    player->speed = 0.f;  // steered on the spot: only gravity moves it
    player->joyin = true;
    for (int i = 0; i < static_cast<int>(kClockSeconds / kSlowFrame); ++i) {
      world.Tick(kSlowFrame);
      ASSERT_GE(Position().y, kThroughTheGround) << "match " << match << ", frame " << i;
    }
    player->joyin = false;
    Step();
  }
}

class SeekerLongRun : public seeker_test::SeekerWorld {};

TEST_F(SeekerLongRun, EveryMatchStartsWithoutTheFallSpeedOfTheLastOnes) {
  for (int match = 0; match < kMatches; ++match) {
    seekerObject->transform().setPosition({0.f, seeker_test::kFeetY, 0.f});  // the match's placement
    UserSteered();
    RunClock();
    for (int i = 0; i < static_cast<int>(kClockSeconds / kSlowFrame); ++i) {
      world.Tick(kSlowFrame);
      ASSERT_GE(Position().y, kThroughTheGround) << "match " << match << ", frame " << i;
    }
    StopClock();
    Step();
  }
}

}  // namespace
