// The start screen's gate: it takes one role press per entry, and only once the role buttons of
// its latest entry grow; from that press (or the gear's) until it is back, nothing on the start
// panel takes a press; and two entries in a row grow the buttons once, after the later one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/ui.h"
#include "tests/levels/role_scene.h"

namespace {

using role_scene::Heard;
using role_scene::RoleScene;
using start_scene::Frames;
using Strings = std::vector<std::string>;

// Role buttons of the start screen: `name` for the traces, `press` as the button calls it.
struct Press {
  const char* name;
  std::function<void(GameManagerH&)> press;
};
const Press kHide{"hide", [](GameManagerH& g) { g.HideReward(); }};
const Press kHideVideo{"hide with video", [](GameManagerH& g) { g.HideRewardByAD(); }};
const Press kSeek{"seek", [](GameManagerH& g) { g.SeekReward(); }};
const Press kRandom{"random", [](GameManagerH& g) { g.hideAndSeekSelect->RendomHidAndSeek(); }};

class StartScreenGate : public RoleScene {
 protected:
  void OpenAndListen() {
    Open();
    heard = std::make_unique<Heard>();
  }
  void TearDown() override {
    heard.reset();
    RoleScene::TearDown();
  }
  std::int32_t LevelCount() const { return settings->GetInt(StoredKeys::LevelCount, 0); }

  // Steps until the role buttons begin to grow (or `seconds` have passed): the seconds after
  // the call at which their scale first left 0, or -1.
  float GrowthStart(float seconds) {
    for (int frame = 1; frame <= Frames(seconds); ++frame) {
      Step(1);
      if (SelectButtonScale() != 0.f) return static_cast<float>(frame) / 60.f;
    }
    return -1.f;
  }

  std::unique_ptr<Heard> heard;
};

TEST_F(StartScreenGate, TakesOnlyTheFirstOfTwoRolePressesWhileTheButtonsShrink) {
  struct Case {
    const Press& first;
    const Press& second;
    std::int32_t gameMode;  // the first press's; 0: left as it was (the random role sets none)
    Strings sent;           // everything the offers sent
    std::int32_t choices;   // role choices counted
    bool roleSet;           // the match's role is already set up (the random role sets it at once)
  };
  const Case cases[] = {
      {kHide, kSeek, 1, {"HidenProp", "SetTimer", "OpenLevelTipPanel 1"}, 1, false},
      {kSeek, kHide, 2, {"HidenProp", "SetTimer", "OpenLevelTipPanel2"}, 1, false},
      {kHideVideo, kSeek, 1, {"HidenProp", "SetTimer", "OpenLevelTipPanel 2"}, 1, false},
      {kHide, kRandom, 1, {"HidenProp", "SetTimer", "OpenLevelTipPanel 1"}, 1, false},
      {kRandom, kSeek, 0, {}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first.name) + " then " + c.second.name);
    OpenAndListen();
    MatchTool::GameMode = 0;
    c.first.press(*gm);
    Step(Frames(0.2f));
    c.second.press(*gm);
    Step(Frames(2.f));

    EXPECT_EQ(MatchTool::GameMode, c.gameMode);
    EXPECT_EQ(heard->events, c.sent);
    EXPECT_EQ(LevelCount(), c.choices);
    EXPECT_EQ(timer->gametime, c.roleSet);
    EXPECT_EQ(SelectButtonScale(), 0.f);
    heard.reset();
    world.reset();
    settings->DeleteAll();
    log.Clear();
  }
}

TEST_F(StartScreenGate, NothingOnTheStartPanelTakesAPressFromTheRolePressUntilTheButtonsGrowAgain) {
  OpenAndListen();
  engine::GameObject& shopButton = Obj("SkinShopButton", &gm->StartCanvas->gameObject());
  auto& button = shopButton.AddComponent<engine::Button>();
  int shopOpened = 0;
  button.AddListener("Shop.Open", [&] { ++shopOpened; });
  ASSERT_TRUE(button.Click());

  gm->HideReward();
  Step(Frames(0.15f));
  EXPECT_FALSE(button.Click()) << "the shop opens over the starting match";
  EXPECT_FALSE(gm->StartScreenUp());

  // The start screen is entered again: it takes presses once its role buttons grow.
  gm->TepToStart();
  Step(Frames(1.4f));
  EXPECT_FALSE(button.Click());
  Step(Frames(0.2f));
  EXPECT_TRUE(button.Click());
  EXPECT_TRUE(gm->StartScreenUp());
  EXPECT_EQ(shopOpened, 2);
}

TEST_F(StartScreenGate, TheGearLeavesTheStartScreenAtItsPressAndClosingTheMenuEntersItAgain) {
  OpenAndListen();
  gm->Main_Bg = gm->StartBG;  // the panel the menu fades out and back in, as in the game's scene
  gm->SttingMenuOpen();
  Step(Frames(0.3f));  // the role buttons shrink only 0.5 s after the press
  gm->HideReward();
  EXPECT_EQ(LevelCount(), 0) << "a role taken while the settings menu opens";

  gm->SttingMenuClose();
  Step(Frames(3.f));
  EXPECT_TRUE(gm->StartScreenUp());
  gm->HideReward();
  EXPECT_EQ(LevelCount(), 1);
}

TEST_F(StartScreenGate, TwoEntriesInARowGrowTheButtonsOnceAfterTheLaterOne) {
  OpenAndListen();
  gm->SelectButton->transform().setLocalScale(engine::Vec3(0.f));
  gm->TepToStart();
  Step(Frames(0.3f));
  gm->TepToStart();
  // The earlier entry would grow them 1.5 s after itself; only the later one does, 1.5 s after
  // itself, and a press before that is not taken.
  Step(Frames(1.f));
  gm->HideReward();
  EXPECT_EQ(LevelCount(), 0);
  EXPECT_NEAR(GrowthStart(1.f), 0.5f, 0.02f);
  EXPECT_EQ(log.Count("开始游戏"), 2);
  EXPECT_EQ(heard->events, (Strings{"HidenProp"})) << "the title's completion runs for the later entry only";

  // A press once they grew is taken, and nothing grows them again behind the match.
  Step(Frames(0.6f));
  gm->HideReward();
  EXPECT_EQ(LevelCount(), 1);
  Step(Frames(0.55f));  // they shrink
  EXPECT_EQ(GrowthStart(4.f), -1.f);
}

}  // namespace
