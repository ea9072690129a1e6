// Which moves after a match open the key popup when three keys are held: the Next button after
// a win and the skip video after a game over begin the next level with the popup, the restart
// of the same level opens nothing.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/economy_scene.h"

namespace {

using economy_scene::EconomySceneTest;
using match_scene::Move;

class KeyPopupTransitions : public EconomySceneTest {
 protected:
  // Three keys from an earlier run, then the start screen.
  void ReadyWithThreeKeys() {
    settings->SetInt(StoredKeys::Key, 3);
    BuildEconomy();
    BootToStartScreen();
    ASSERT_EQ(gm->Key, 3);
  }

  // Plays a match to the screen the move's button is on, then presses it.
  void EndMatchAndTake(Move move) {
    EndMatchFor(move);
    // The popup would make it not interactable.
    gm->GetButton->interactable = true;
    log.Clear();
    Take(move);
  }
};

TEST_F(KeyPopupTransitions, NextAndSkipOpenTheKeyPopupRestartOpensNothing) {
  struct Case {
    const char* name;
    Move move;
    bool popup;
    // After a skip the skip routine enters the start screen behind the popup (and shows the
    // start panel); after a Next the start screen waits for the popup to close.
    bool startPanel;
    int startEntries;
  };
  const Case cases[] = {
      {"next after a win", Move::Next, true, false, 0},
      {"skip after a game over", Move::Skip, true, true, 1},
      {"restart after a game over", Move::Restart, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadyWithThreeKeys();
    EndMatchAndTake(c.move);
    StepSeconds(2.5f);

    EXPECT_EQ(gm->KeyPopUpBg->activeSelf(), c.popup);
    EXPECT_FLOAT_EQ(ScaleOf(gm->KeyPopUpScreen), c.popup ? 1.f : 0.f);
    EXPECT_EQ(gm->GetButton->interactable, !c.popup) << "three keys: no video for more";
    EXPECT_EQ(gm->StartCanvas->gameObject().activeSelf(), c.startPanel);
    EXPECT_EQ(log.Count("开始游戏"), c.startEntries);
    EXPECT_FALSE(gm->ChestScreen->activeSelf());
    EXPECT_EQ(gm->Key, 3);
    EXPECT_EQ(StoredInt(StoredKeys::Key), 3);

    if (c.popup) {  // the popup's button leads to the chest
      gm->KeyPopUp();
      EXPECT_TRUE(gm->ChestScreen->activeSelf());
    }
    EndCase();
  }
}

}  // namespace
