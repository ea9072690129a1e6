// The end of a match in the game's own scene: a win brings up the win screen, whose Next button
// leads to the start screen of the next level; a game over brings up its screen, whose restart
// button leads back to the start screen of the same level. Presses land where a finger would:
// at the button's centre, through the screen's hit test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/ui/ui.h"
#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "scene/scene.h"
#include "sdk/global_object.h"

namespace {

constexpr float kStep = 1.f / 60.f;

class MatchEndInTheGameScene : public testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStderrEnabled(false);
    world = std::make_unique<engine::World>();
    const scene::SceneBuild build = scene::BuildGameScene(*world, scene::AssetsDirectory());
    ASSERT_TRUE(build.ok()) << testing::PrintToString(build.errors);
    StepSeconds(4.6f);  // the loading screen, then the start screen
    gm = GameManagerH::instanc;
    ASSERT_NE(gm, nullptr);
    ASSERT_EQ(gm->LevelText->text, "关卡 1");
  }
  void TearDown() override {
    world.reset();
    GlobalObjectManager::Release();
    engine::Log::SetStderrEnabled(true);
  }

  void StepSeconds(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.f + 0.5f); ++i) world->Tick(kStep);
  }

  // A press and release at the button's centre, which must be the button itself on screen.
  void Press(const engine::Ref<engine::GameObject>& button) {
    ASSERT_TRUE(button);
    const auto rect = engine::ScreenRect(*button);
    ASSERT_TRUE(rect) << button->path();
    const engine::Vec2 centre = rect->center();
    engine::GameObject* hit = engine::HitTestUi(*world, centre);
    ASSERT_NE(hit, nullptr) << button->path() << " takes no press";
    ASSERT_EQ(engine::ButtonFor(*hit), button->GetComponent<engine::Button>()) << "covered by " << hit->path();
    engine::Input& input = engine::Input::Of(*world);
    input.InjectPointerDown(centre);
    world->Tick(kStep);
    input.InjectPointerUp();
    world->Tick(kStep);
  }

  bool LayoutShown(int slot) const { return LevelManagerH::Instance->LvelSelect[slot - 1]->activeSelf(); }

  std::unique_ptr<engine::World> world;
  engine::LogCapture log;
  GameManagerH* gm = nullptr;
};

TEST_F(MatchEndInTheGameScene, NextAfterAWinLeadsToTheStartScreenOfTheNextLevel) {
  gm->GameWin();
  gm->win = true;
  StepSeconds(7.5f);
  EXPECT_TRUE(gm->WinBg->activeSelf());
  EXPECT_FALSE(gm->OverBg->activeSelf());

  Press(gm->Next_Button);
  StepSeconds(3.f);

  EXPECT_EQ(log.Count("NextButton"), 1);
  EXPECT_FALSE(gm->WinBg->activeSelf());
  EXPECT_FALSE(gm->objNextBtn->activeSelf());
  EXPECT_TRUE(gm->StartCanvas->gameObject().activeInHierarchy());
  EXPECT_EQ(gm->LevelText->text, "关卡 2");
  EXPECT_TRUE(LayoutShown(2));
  EXPECT_FALSE(LayoutShown(1));
  EXPECT_FLOAT_EQ(gm->SelectButton->transform().localScale().x, 1.f);
}

TEST_F(MatchEndInTheGameScene, RestartAfterAGameOverLeadsBackToTheSameLevel) {
  gm->GameOver();
  StepSeconds(4.6f);
  EXPECT_TRUE(gm->OverBg->activeSelf());
  EXPECT_FLOAT_EQ(gm->killd->transform().localScale().x, 1.f);
  EXPECT_FLOAT_EQ(gm->faile->transform().localScale().x, 0.f);

  Press(gm->Play_Button_Game_Over);
  StepSeconds(3.f);

  EXPECT_EQ(log.Count("RestartScene"), 1);
  EXPECT_FALSE(gm->OverBg->activeSelf());
  EXPECT_TRUE(gm->StartCanvas->gameObject().activeInHierarchy());
  EXPECT_EQ(gm->LevelText->text, "关卡 1");
  EXPECT_TRUE(LayoutShown(1));
  EXPECT_FLOAT_EQ(gm->SelectButton->transform().localScale().x, 1.f);
}

TEST_F(MatchEndInTheGameScene, SkipAfterAGameOverLeadsToTheStartScreenOfTheNextLevel) {
  gm->GameOver();
  StepSeconds(4.6f);

  Press(gm->SkipButton);
  StepSeconds(3.f);

  EXPECT_EQ(log.Count("skipCall"), 1);
  EXPECT_FALSE(gm->OverBg->activeSelf());
  EXPECT_TRUE(gm->StartCanvas->gameObject().activeInHierarchy());
  EXPECT_EQ(gm->LevelText->text, "关卡 2");
  EXPECT_TRUE(LayoutShown(2));
}

}  // namespace
