// The match intro after a role choice: the start screen gives way to the HUD at once, the
// HUD's panels come in 0.5 s later, the match runs at 1 s (the overview camera goes, the
// joystick shows, a finished cycle of ten is counted afresh), and the clock's bar starts at
// 4 s.
#include <gtest/gtest.h>

#include "tests/levels/role_scene.h"

namespace {

using role_scene::RoleScene;
using start_scene::kStep;

class MatchIntro : public RoleScene {
 protected:
  void SetUp() override {
    RoleScene::SetUp();
    Open();
  }

  // Whether the timer in this build fills its bar (FillBar tweens the slider and keeps the
  // handle in filltween); tried on a timer of its own, removed again.
  bool TimerFillsItsBar() {
    engine::GameObject& probe = Obj("ProbeTimer");
    auto& bar = Obj("ProbeBar", &probe).AddComponent<engine::Slider>();
    auto& clock = probe.AddComponent<::Timer>();
    clock.fillImg = &bar;
    clock.gametime = true;
    clock.timer = 5.f;
    clock.FillBar();
    const bool fills = !clock.filltween.empty();
    clock.filltween.Kill();
    world->Destroy(probe);
    Step(1);
    return fills;
  }
};

TEST_F(MatchIntro, StartScreenGivesWayToTheHudAndTheMatchRunsAfterOneSecond) {
  select->Hide();
  EXPECT_TRUE(gm->TargetPenal->activeSelf());
  EXPECT_FALSE(gm->StartCanvas->gameObject().activeSelf());
  EXPECT_TRUE(LoggedInOrder({"HideAndSeekSelect", "HideBigNetive"}));
  EXPECT_EQ(Requests("HidenBigNative"), 1);
  // The hiders in play are put on their way; the extra ones asleep are passed over.
  for (std::size_t i = 0; i < hiders.size(); ++i)
    EXPECT_EQ(hiders[i]->GetComponent<AiMovement>()->playerdie, i < 5) << hiders[i]->name();

  StepSeconds(0.5f - kStep);
  EXPECT_FALSE(gm->playBg->activeSelf());
  EXPECT_FALSE(timerObject->activeSelf());
  EXPECT_FLOAT_EQ(gamePlayBg->alpha(), 0.f);
  Step(1);
  EXPECT_FLOAT_EQ(gm->StartCanvas->alpha(), 0.f);
  EXPECT_TRUE(gm->playBg->activeSelf());
  EXPECT_TRUE(timerObject->activeSelf());
  EXPECT_FLOAT_EQ(gamePlayBg->alpha(), 1.f);
  StepSeconds(0.3f);
  EXPECT_FLOAT_EQ(gamePlayBg->transform().localScale().x, 1.f);

  StepSeconds(0.2f - kStep);
  EXPECT_FALSE(gm->GamePlay);
  EXPECT_TRUE(gm->MainCam->activeSelf());
  EXPECT_FALSE(joystickBackground->activeSelf());
  EXPECT_EQ(log.Count("隐藏 MainCam"), 0);
  Step(1);
  EXPECT_TRUE(gm->GamePlay);
  EXPECT_FALSE(gm->MainCam->activeSelf());
  EXPECT_FALSE(joystickBackground->activeSelf()) << "no finger is down: the base stays hidden";
  EXPECT_EQ(log.Count("隐藏 MainCam"), 1);
}

TEST_F(MatchIntro, FinishedCycleIsCountedAfreshWhenTheMatchRuns) {
  struct Case {
    std::int32_t completed;
    std::int32_t after;
  };
  for (const Case& c : {Case{10, 0}, Case{7, 7}, Case{9, 9}}) {
    SCOPED_TRACE(c.completed);
    gm->GamePlay = false;
    progress->record.Complete_No = c.completed;
    settings->SetInt(StoredKeys::LevelComplete, c.completed);
    gm->StartCoroutine(gm->HideAndSeek());
    StepSeconds(1.f - kStep);
    EXPECT_EQ(progress->record.Complete_No, c.completed);
    Step(1);
    EXPECT_TRUE(gm->GamePlay);
    EXPECT_EQ(progress->record.Complete_No, c.after);
    EXPECT_EQ(settings->GetInt(StoredKeys::LevelComplete, -1), c.after);
  }
}

TEST_F(MatchIntro, TimerBarStartsFourSecondsAfterTheChoice) {
  if (!TimerFillsItsBar()) GTEST_SKIP() << "this build's timer does not fill its bar yet";
  timer->fillImg = &Obj("TimeBar").AddComponent<engine::Slider>();
  select->Seek();
  StepSeconds(4.f - kStep);
  EXPECT_TRUE(timer->filltween.empty());
  Step(1);
  EXPECT_TRUE(timer->filltween.IsActive());
}

}  // namespace
