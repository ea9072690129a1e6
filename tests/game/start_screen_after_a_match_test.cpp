// The way back from a match to the start screen takes no press that belongs to an earlier
// screen: a skip with three keys enters the start screen under the key popup, and its role
// buttons neither grow there nor take a press until the popup is closed and the start screen
// is entered again; the game-over screen on its way out takes no second move.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/game/economy_scene.h"

namespace {

using economy_scene::EconomySceneTest;
using match_scene::Move;
using start_scene::Frames;

class StartScreenAfterAMatch : public EconomySceneTest {
 protected:
  void ReadyWithKeys(std::int32_t keys) {
    settings->SetInt(StoredKeys::Key, keys);
    BuildEconomy();
    BootToStartScreen();
  }
  int RolePressesTaken() { return log.Count("选择逃生者"); }
  // The largest scale the role buttons reach over `seconds`.
  float LargestButtonScale(float seconds) {
    float largest = 0.f;
    for (int i = 0; i < Frames(seconds); ++i) {
      Step(1);
      largest = std::max(largest, ScaleOf(gm->SelectButton));
    }
    return largest;
  }
};

TEST_F(StartScreenAfterAMatch, SkipWithThreeKeysTakesARoleOnlyOnceTheStartScreenIsBackAfterThePopup) {
  ReadyWithKeys(3);
  EndMatchFor(Move::Skip);
  Take(Move::Skip);
  StepSeconds(3.f);
  ASSERT_TRUE(gm->KeyPopUpBg->activeSelf());
  EXPECT_EQ(log.Count("skipCall"), 1);
  EXPECT_EQ(ScaleOf(gm->SelectButton), 0.f) << "the skip's start-screen entry grows the buttons under the popup";
  EXPECT_FALSE(gm->StartScreenUp());

  // The popup goes 1 s after the close; the start screen is entered 1.5 s later and its
  // buttons grow 1.5 s after that.
  gm->CloseKeyPopUp();
  StepSeconds(1.5f);
  ASSERT_FALSE(gm->KeyPopUpBg->activeSelf());
  gm->HideReward();
  EXPECT_EQ(RolePressesTaken(), 0) << "a role press before the start screen is back";
  StepSeconds(2.6f);
  ASSERT_TRUE(gm->StartScreenUp());
  gm->HideReward();
  EXPECT_EQ(RolePressesTaken(), 1);

  // Nothing that an earlier entry scheduled grows the buttons behind the coming match.
  StepSeconds(0.6f);
  EXPECT_EQ(LargestButtonScale(5.f), 0.f);
}

TEST_F(StartScreenAfterAMatch, TheGameOverScreenOnItsWayOutTakesNoSecondMove) {
  struct Case {
    const char* name;
    Move first, second;
    const char* secondLine;  // what the second move logs when it is taken
    std::int32_t slot;       // the slot the start screen comes back with
  };
  const Case cases[] = {
      {"restart pressed twice", Move::Restart, Move::Restart, "RestartScene", 1},
      {"restart while the skip sets the next level up", Move::Skip, Move::Restart, "RestartScene", 2},
      {"skip while the restart sets the level up", Move::Restart, Move::Skip, "OnSkipButtonClick", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadyWithKeys(0);
    EndMatchFor(c.first);
    Take(c.first);
    Step(Frames(0.2f));
    log.Clear();
    Take(c.second);
    EXPECT_EQ(log.Count(c.secondLine), 0);
    StepSeconds(3.f);
    EXPECT_EQ(gm->LevelNo, c.slot);
    EXPECT_TRUE(gm->StartScreenUp());
    EndCase();
  }
}

}  // namespace
