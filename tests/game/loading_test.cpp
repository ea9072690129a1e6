// The loading sequence and the way into the start screen, frame by frame on the 60 fps clock.
#include <gtest/gtest.h>

#include "sdk/event_manager.h"
#include "sdk/sdk_manager.h"
#include "tests/game/start_scene.h"

namespace {

using start_scene::Frames;
using start_scene::StartSceneTest;

// Boots the start scene and steps it to exact frames, mostly checking a change on the frame before
// it is due and again on the frame itself. StepTo takes a time counted from the start-up frame and
// StepFrames a number of further frames. Both keep the same frame count, so they can be mixed, but
// stepping the scene in another way would put later times out. A small listener counts one event
// type for the whole life of the scene.
struct EventCounter : IClientEventListener {
  int count = 0;
  void OnClientEventHandler(ClientEventType, const ClientEventArgs&) override { ++count; }
};

class Loading : public StartSceneTest {
 protected:
  void SetUp() override {
    StartSceneTest::SetUp();
    // Registered before the scene is built, so an event sent as early as the boot would be counted
    // as well.
    EventManager::Instance()->RegisterClientEventListener(ClientEventType::HidenProp, &hidenProp);
    Build();
    Boot();
  }
  void TearDown() override {
    // The event manager was given a pointer to a member of this fixture, so it has to be taken off
    // the list before the fixture goes.
    EventManager::Instance()->UnRegisterClientEventListener(ClientEventType::HidenProp, &hidenProp);
    StartSceneTest::TearDown();
  }

  // Frames since the start-up frame.
  void StepTo(float seconds) { Step(Frames(seconds) - elapsed); elapsed = Frames(seconds); }
  void StepFrames(int frames) { Step(frames); elapsed += frames; }
  float Scale(const engine::Ref<engine::GameObject>& o) const { return o->transform().localScale().x; }
  std::vector<SDKManager::Request> Requests() const { return SDKManager::Instance()->requests; }

  EventCounter hidenProp;
  // Frames stepped so far. StepTo steps only the difference, so the times given to it within a
  // test must not go backwards.
  int elapsed = 0;
};

TEST_F(Loading, ImagesAppearEveryHalfSecond) {
  EXPECT_EQ(log.Count("显示加载界面"), 1);
  EXPECT_TRUE(gm->LodingScreen_Panel->activeSelf());
  EXPECT_EQ(CountActive(gm->loadingImages), 0);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // 29 frames and then 1 make half a second: the images appear on frames 30, 60 and 90 and not a
    // frame sooner.
    StepFrames(29);
    EXPECT_EQ(CountActive(gm->loadingImages), i);
    StepFrames(1);
    // Checked by position as well as by count, so the images also have to appear in list order.
    EXPECT_EQ(Active(gm->loadingImages)[i], true);
    EXPECT_EQ(CountActive(gm->loadingImages), i + 1);
  }
}

TEST_F(Loading, StartUpTweensShrinkTitleAndButtonsAndFadeTheBackground) {
  StepTo(0.2f);
  EXPECT_FLOAT_EQ(gm->StartBG->alpha(), 0.f);
  StepTo(0.5f);
  EXPECT_FLOAT_EQ(Scale(gm->Titel), 0.f);
  EXPECT_FLOAT_EQ(Scale(gm->SelectButton), 0.f);
}

TEST_F(Loading, StartScreenFourSecondsLater) {
  // Frame 239, the last one before the change. The start screen must not have begun and no advert
  // may have been requested.
  StepTo(4.f - 1.f / 60.f);
  EXPECT_EQ(log.Count("开始游戏"), 0);
  EXPECT_TRUE(gm->LodingScreen_Panel->activeSelf());
  EXPECT_FALSE(gm->CmVcm1->activeSelf());
  EXPECT_TRUE(Requests().empty());

  StepTo(4.f);
  EXPECT_EQ(log.Count("开始游戏"), 1);
  EXPECT_FLOAT_EQ(gm->loding->value(), 1.f);
  EXPECT_FALSE(gm->LodingScreen_Panel->activeSelf());
  EXPECT_TRUE(gm->CmVcm1->activeSelf());
  EXPECT_FALSE(gm->WinBg->activeSelf());
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Requests()[0].operation, "ShowBanner");
  EXPECT_EQ(Requests()[0].msg, "0");

  // The win screen's parts shrink away in 0.1 s.
  StepTo(4.1f);
  for (auto* part : {&gm->Kill, &gm->Collect_Coin, &gm->Multi, &gm->Next_Button, &gm->GameWinBg})
    EXPECT_FLOAT_EQ(Scale(*part), 0.f);
}

TEST_F(Loading, TitleTweenThenButtonsOneSecondLater) {
  // Frame 269, one before the title tween ends. The hint image is still shown and the event has
  // not been sent.
  StepTo(4.5f - 1.f / 60.f);
  EXPECT_TRUE(gm->TapToSatrtImg->activeSelf());
  EXPECT_EQ(hidenProp.count, 0);
  EXPECT_LT(gm->StartBG->alpha(), 1.f);

  StepTo(4.5f);
  EXPECT_FALSE(gm->TapToSatrtImg->activeSelf());
  EXPECT_EQ(hidenProp.count, 1);
  EXPECT_FLOAT_EQ(gm->StartBG->alpha(), 1.f);
  ASSERT_EQ(Requests().size(), 2u);
  EXPECT_EQ(Requests()[1].operation, "ShowFloatIcon");
  EXPECT_FLOAT_EQ(Requests()[1].x, 0.05f);
  EXPECT_FLOAT_EQ(Requests()[1].y, 0.15f);

  // The role buttons start to grow 1 s after the title tween ended, for 0.5 s.
  StepTo(5.5f);
  // At 5.5 s the growth is due but nothing can be seen yet; the first movement shows one frame
  // later.
  EXPECT_FLOAT_EQ(Scale(gm->SelectButton), 0.f);
  StepFrames(1);
  EXPECT_GT(Scale(gm->SelectButton), 0.f);
  StepTo(6.f - 1.f / 60.f);
  EXPECT_LT(Scale(gm->SelectButton), 1.f);
  StepTo(6.f);
  EXPECT_FLOAT_EQ(Scale(gm->SelectButton), 1.f);

  // Nothing of the sequence repeats.
  StepTo(10.f);
  EXPECT_EQ(log.Count("开始游戏"), 1);
  EXPECT_EQ(log.Count("显示加载界面"), 1);
  EXPECT_EQ(hidenProp.count, 1);
  EXPECT_EQ(Requests().size(), 2u);
}

TEST_F(Loading, TitleLoopsRunForever) {
  StepTo(20.f);
  EXPECT_TRUE(gm->Glow.IsActive());
  EXPECT_TRUE(gm->Line.IsActive());
  const float x = gm->TitelLine->transform().localPosition().x;
  // Where the loop stands at 20 s is not of interest, so only its range is checked. The scale
  // below gets a small margin for rounding.
  EXPECT_GE(x, 0.f);
  EXPECT_LE(x, 500.f);
  const float s = gm->TitelGlow->transform().localScale().x;
  EXPECT_GE(s, 0.95f - 1e-4f);
  EXPECT_LE(s, 1.f + 1e-4f);
}

TEST_F(Loading, TitelAniAgainMakesNoSecondPair) {
  // Counts the live tweens of the whole world, so an extra pair would show even if the handles had
  // been overwritten.
  const int before = engine::LiveTweenCount(*world);
  gm->TitelAni();
  EXPECT_EQ(engine::LiveTweenCount(*world), before);
  // Killed loops are kept as they are: the handles still hold their tweens.
  gm->Glow.Kill();
  gm->TitelAni();
  EXPECT_FALSE(gm->Glow.IsActive());
}

}  // namespace
