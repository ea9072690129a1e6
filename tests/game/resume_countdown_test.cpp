// Coming back to a running match after a pause: the game stays frozen behind a 3-2-1 on
// unscaled time, a second pause starts the count again, and outside a match (or while a
// reward video holds the time) the game resumes at once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/resume_countdown.h"
#include "tests/game/match_scene.h"

namespace {

using match_scene::MatchSceneTest;
using match_scene::Role;
using start_scene::Frames;

class ResumeAfterPause : public MatchSceneTest {
 protected:
  void SetUp() override {
    MatchSceneTest::SetUp();
    BuildMatch();
    engine::GameObject& canvas = Obj("ResumeCanvas");
    veil = &Obj("Veil", &canvas, false);
    number = &Obj("Number", veil).AddComponent<engine::Text>();
    countdown = &canvas.AddComponent<ResumeCountdown>();
    countdown->panel = veil;
    countdown->number = number;
    BootToStartScreen();
  }

  // A hide match whose clock has begun.
  void RunningMatch() {
    StartMatch(Role::Hide);
    timer->playTime = true;
    timer->playtimer = 3.f;
    StepSeconds(3.5f);
    ASSERT_FALSE(timer->playTime);
    ASSERT_LT(timer->timer, 30.f);
  }

  void PauseAndComeBack() {
    world->ApplicationPause(true);
    world->ApplicationPause(false);
  }

  engine::GameObject* veil = nullptr;
  engine::Text* number = nullptr;
  ResumeCountdown* countdown = nullptr;
};

TEST_F(ResumeAfterPause, AMatchStaysFrozenBehindThreeTwoOneThenRunsOn) {
  RunningMatch();
  const float clock = timer->timer;
  const engine::Vec3 seekerAt = seeker->transform().position();
  PauseAndComeBack();
  struct Moment {
    float at;  // seconds after the return
    const char* shown;
  };
  float stepped = 0.f;
  for (const Moment& m : {Moment{0.1f, "3"}, Moment{0.9f, "3"}, Moment{1.1f, "2"}, Moment{2.5f, "1"}, Moment{2.95f, "1"}}) {
    SCOPED_TRACE(m.at);
    StepSeconds(m.at - stepped);
    stepped = m.at;
    EXPECT_TRUE(veil->activeSelf());
    EXPECT_EQ(number->text, m.shown);
    EXPECT_FLOAT_EQ(timer->timer, clock);
    EXPECT_EQ(world->time().timeScale(), 0.f);
    EXPECT_EQ(seeker->transform().position(), seekerAt);
  }
  StepSeconds(0.1f);
  EXPECT_FALSE(veil->activeSelf());
  EXPECT_EQ(world->time().timeScale(), 1.f);
  EXPECT_FALSE(countdown->holding());
  StepSeconds(1.f);
  EXPECT_NEAR(timer->timer, clock - 1.f, 0.05f);
}

TEST_F(ResumeAfterPause, ASecondPauseDuringTheCountStartsItAgain) {
  RunningMatch();
  const float clock = timer->timer;
  PauseAndComeBack();
  StepSeconds(2.f);
  ASSERT_EQ(number->text, "1");
  world->ApplicationPause(true);
  StepSeconds(5.f);  // a platform that keeps ticking a paused app
  EXPECT_EQ(number->text, "3");
  EXPECT_FLOAT_EQ(timer->timer, clock);
  world->ApplicationPause(false);
  StepSeconds(2.9f);
  EXPECT_TRUE(countdown->holding());
  EXPECT_FLOAT_EQ(timer->timer, clock);
  StepSeconds(0.2f);
  EXPECT_FALSE(countdown->holding());
  EXPECT_EQ(world->time().timeScale(), 1.f);
}

TEST_F(ResumeAfterPause, TheMatchesOwnCountdownIsHeldToo) {
  StartMatch(Role::Hide);
  timer->playTime = true;
  timer->playtimer = 3.f;
  StepSeconds(1.f);
  const float left = timer->playtimer;
  PauseAndComeBack();
  StepSeconds(2.9f);
  EXPECT_FLOAT_EQ(timer->playtimer, left);
  EXPECT_TRUE(veil->activeSelf());
}

// Where no match runs, or the time is someone else's to give back, the return is at once.
TEST_F(ResumeAfterPause, OutsideAMatchOrDuringAVideoTheGameGoesOnAtOnce) {
  struct Case {
    const char* name;
    bool match;
    float scaleAtPause;
  };
  for (const Case& c : {Case{"start screen", false, 1.f}, Case{"video outstanding", true, 0.f}}) {
    SCOPED_TRACE(c.name);
    if (c.match) RunningMatch();
    world->time().setTimeScale(c.scaleAtPause);
    PauseAndComeBack();
    Step(1);
    EXPECT_FALSE(countdown->holding());
    EXPECT_FALSE(veil->activeSelf());
    EXPECT_EQ(world->time().timeScale(), c.scaleAtPause);
    world->time().setTimeScale(1.f);
  }
}

// A time scale set by someone else during the count (a reward video's result) is kept.
TEST_F(ResumeAfterPause, ATimeScaleSetDuringTheCountIsKept) {
  RunningMatch();
  PauseAndComeBack();
  StepSeconds(1.f);
  world->time().setTimeScale(0.5f);
  StepSeconds(2.5f);
  EXPECT_FALSE(countdown->holding());
  EXPECT_EQ(world->time().timeScale(), 0.5f);
}

// A count the scene sets to no number at all gives the time back at once rather than never.
TEST_F(ResumeAfterPause, ACountOfNoNumberHoldsNoLongerThanAFrame) {
  RunningMatch();
  countdown->seconds = std::nanf("");
  PauseAndComeBack();
  Step(1);
  EXPECT_FALSE(countdown->holding());
  EXPECT_EQ(world->time().timeScale(), 1.f);
}

}  // namespace
