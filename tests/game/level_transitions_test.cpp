// The moves after a match: the next level after a win, the skip by reward video and the
// restart after a game over. Each returns to the start screen with the level set up in place.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "actors/ai_movement.h"
#include "tests/game/match_scene.h"

namespace {

using match_scene::MatchSceneTest;
using match_scene::Role;

// Plays a match to its end screen, presses one of the buttons there and steps the clock to see
// which changes come with the press and which come later. The stored counters have to be in place
// before the scene is built, because the boot reads them. A press moves the counters on at once
// and writes the save, while timed routines change the layout, enter the start screen and reset
// the actors. Tests with several cases end each one before the next scene is made ready.
class LevelTransitions : public MatchSceneTest {
 protected:
  // The stored counters an earlier run left, then the start screen.
  void Ready(int levelNo, int mainLevel, int complete) {
    settings->SetInt(StoredKeys::LevelNo, levelNo);
    settings->SetInt(StoredKeys::MainLevel, mainLevel);
    settings->SetInt(StoredKeys::LevelComplete, complete);
    BuildMatch();
    BootToStartScreen();
    // The boot logs the start-screen entry too, so the log is emptied here and the counts below
    // cover only what follows.
    log.Clear();
  }
  void WinAndWaitForNext() {
    StartMatch(Role::Hide);
    gm->GameWin();
    // GameWin is called directly, so the flag is set by hand. The Next button is expected to clear
    // it again.
    gm->win = true;
    // The Next button starts to grow 6.8 s after the win, so 7.5 s leaves it at full size.
    StepSeconds(7.5f);
  }
  void LoseAndWaitForButtons() {
    StartMatch(Role::Hide);
    gm->GameOver();
    // The last button of the game-over screen starts to grow at 4 s and is full size by now.
    StepSeconds(4.6f);
  }
  // Returns a copy, so a snapshot taken before a press keeps its values for the comparison
  // afterwards.
  std::map<std::string, std::int32_t, std::less<>> Stored() const { return settings->values(); }
};

TEST_F(LevelTransitions, NextSavesTheLevelJustLeftThenMovesTheCountersOn) {
  // Slot 3, level 7 and 2 completed are all different, so a mix-up between the counters would
  // show.
  Ready(3, 7, 2);
  ASSERT_EQ(progress->record.LevelNoMain, 7);
  ASSERT_EQ(progress->record.Complete_No, 2);
  WinAndWaitForNext();
  // The counters of the match get values other than zero, so that their clearing can be seen.
  settings->SetInt(StoredKeys::CoinDis, 20);
  settings->SetInt(StoredKeys::DieScore, 3);
  gm->wincoin = 20;
  gm->DieScoreDis = 3;
  // A hidden key serves as a marker: it comes back only when the reset runs.
  gm->Keys[0]->SetActive(false);

  gm->OnNextLevelBtnClick();

  EXPECT_FALSE(gm->objNextBtn->activeSelf());
  EXPECT_EQ(sdk().Count("ShowHidenVideo"), 1);
  EXPECT_FALSE(gm->win);
  // The save is written before the counters move, so it holds 7 and 2 while the settings already
  // say 8 and 3.
  EXPECT_EQ(Saved().LevelNoMain, 7);
  EXPECT_EQ(Saved().Complete_No, 2);
  EXPECT_EQ(gm->LevelNo, 4);
  EXPECT_EQ(settings->GetInt(StoredKeys::LevelNo), 4);
  EXPECT_EQ(settings->GetInt(StoredKeys::LevelComplete), 3);
  EXPECT_EQ(settings->GetInt(StoredKeys::MainLevel), 8);
  EXPECT_EQ(progress->record.LevelNoMain, 8);
  EXPECT_EQ(gm->LevelText->text, "关卡 8");
  EXPECT_FALSE(settings->HasKey(StoredKeys::CoinDis));
  EXPECT_FALSE(settings->HasKey(StoredKeys::DieScore));
  EXPECT_EQ(gm->wincoin, 0);
  EXPECT_EQ(gm->DieScoreDis, 0);
  EXPECT_EQ(gm->LevelCoinCollect->text, "0");
  EXPECT_EQ(gm->LevelDieScoreDis->text, "0");
  EXPECT_EQ(log.Count("NextButton"), 1);
  EXPECT_EQ(log.Count("Is_Unlock false"), 1);
  EXPECT_EQ(ShownSlots(), std::vector<int>{3});  // the layout changes with the set-up

  StepSeconds(0.9f);
  EXPECT_FALSE(gm->WinBg->activeSelf());
  EXPECT_TRUE(gm->StartCanvas->gameObject().activeSelf());
  EXPECT_EQ(log.Count("TepToStart"), 1);
  EXPECT_EQ(log.Count("开始游戏"), 1);
  EXPECT_EQ(ShownSlots(), std::vector<int>{3});

  // Now 1.1 s after the press. The layout was still slot 3 at 0.9 s, so the set-up falls between
  // the two.
  StepSeconds(0.2f);
  EXPECT_EQ(ShownSlots(), std::vector<int>{4});
  // The record's completed count follows with the set-up, although the stored one was already 3 at
  // the press.
  EXPECT_EQ(progress->record.Complete_No, 3);
  EXPECT_EQ(CountActive(gm->complete_Img), 3);
  EXPECT_FALSE(gm->Keys[0]->activeSelf());  // the reset comes 0.5 s after the set-up

  StepSeconds(0.5f);
  EXPECT_TRUE(gm->Keys[0]->activeSelf());
  EXPECT_EQ(playerObject->transform().position(), placement->playerpos);

  StepSeconds(2.f);
  EXPECT_FLOAT_EQ(ScaleOf(gm->SelectButton), 1.f);
  EXPECT_FLOAT_EQ(gm->StartCanvas->alpha(), 1.f);
  EXPECT_EQ(gm->LevelText->text, "关卡 8");
}

TEST_F(LevelTransitions, WithThreeKeysTheNextLevelOpensTheKeyPopupInsteadOfTheStartScreen) {
  // Has to be stored before the boot, which reads the key count.
  settings->SetInt(StoredKeys::Key, 3);
  Ready(1, 1, 1);
  WinAndWaitForNext();
  gm->OnNextLevelBtnClick();
  StepSeconds(0.8f);

  EXPECT_TRUE(gm->KeyPopUpBg->activeSelf());
  EXPECT_FLOAT_EQ(ScaleOf(gm->KeyPopUpScreen), 1.f);
  EXPECT_FALSE(gm->StartCanvas->gameObject().activeSelf());
  EXPECT_FALSE(gm->SettingButton->activeSelf());
  EXPECT_EQ(gm->BonesCoinText->text, std::to_string(progress->record.Money));

  // The next level is set up behind the popup all the same.
  StepSeconds(0.8f);
  // The set-up has run, as the slot and the level text show, but the entry into the start screen
  // waits for the popup to close.
  EXPECT_EQ(log.Count("开始游戏"), 0);
  EXPECT_FALSE(gm->StartCanvas->gameObject().activeSelf());
  EXPECT_EQ(ShownSlots(), std::vector<int>{2});
  EXPECT_EQ(gm->LevelText->text, "关卡 2");

  // Its close button leaves for the start screen: the panel goes after 1 s, the start screen
  // fades in after another second and the start-screen entry runs at the fade's end.
  gm->CloseKeyPopUp();
  StepSeconds(0.5f);
  gm->CloseKeyPopUp();  // pressed again while the popup is still up: no second way back
  // This is 1.1 s after the first press, just past the moment the panel goes and well before the
  // start screen fades in.
  StepSeconds(0.6f);
  EXPECT_FALSE(gm->KeyPopUpBg->activeSelf());
  EXPECT_FALSE(gm->StartCanvas->gameObject().activeSelf());
  StepSeconds(2.6f);
  EXPECT_TRUE(gm->StartCanvas->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(ScaleOf(gm->KeyPopUpScreen), 0.f);
  // A second way back begun by the repeated press would have logged another entry.
  EXPECT_EQ(log.Count("开始游戏"), 1);
  EXPECT_EQ(gm->Key, 3);
}

TEST_F(LevelTransitions, APendingUnlockDisplayHoldsTheSetUpBackUntilItCloses) {
  Ready(6, 6, 5);
  WinAndWaitForNext();
  // Set by hand after the win, so that the Next button finds a display still waiting.
  gm->Is_Unlock = true;
  gm->OnNextLevelBtnClick();
  StepSeconds(2.f);

  EXPECT_EQ(log.Count("Is_Unlock true"), 1);
  EXPECT_FALSE(gm->WinBg->activeSelf());
  EXPECT_EQ(settings->GetInt(StoredKeys::LevelNo), 7);  // the counters moved on at once
  EXPECT_EQ(ShownSlots(), std::vector<int>{6});
  EXPECT_EQ(log.Count("开始游戏"), 0);

  gm->Is_Unlock = false;
  // Starts the held-back set-up directly, with the flag already cleared. The checks on either side
  // place the layout change between 0.45 and 0.55 s from here.
  gm->StartCoroutine(gm->StartNestIfUnlockIstrue());
  StepSeconds(0.45f);
  EXPECT_EQ(ShownSlots(), std::vector<int>{6});
  StepSeconds(0.1f);
  EXPECT_EQ(ShownSlots(), std::vector<int>{7});
  // Hidden only after the layout has changed, so its return shows that the reset is a later step
  // of its own.
  gm->Keys[2]->SetActive(false);
  StepSeconds(0.5f);
  EXPECT_TRUE(gm->Keys[2]->activeSelf());
  EXPECT_EQ(log.Count("开始游戏"), 1);
}

TEST_F(LevelTransitions, LeavingLevelFifteenOrThirtyOffersASeekerInTheSaveItWrites) {
  struct Case {
    int mainLevel;
    std::optional<std::size_t> opened;
  };
  // The number is the level being left, not the one reached: leaving 15 opens entry 1 and leaving
  // 30 opens entry 2. The neighbours 14 and 16 open neither.
  for (const Case& c : {Case{14, std::nullopt}, Case{15, 1u}, Case{16, std::nullopt}, Case{30, 2u}}) {
    SCOPED_TRACE(c.mainLevel);
    Ready(2, c.mainLevel, 1);
    // Called without playing a match, since the offer depends on the level counter alone.
    gm->NextButton();
    const GameData saved = Saved();
    EXPECT_EQ(saved.LevelNoMain, c.mainLevel);
    // An empty optional equals no index, so both entries have to be closed in the cases that
    // expect no offer.
    for (std::size_t entry = 1; entry < 3; ++entry)
      EXPECT_EQ(saved.newCharcter.Enemy_New[entry].IsOpen, c.opened == entry) << "entry " << entry;
    EndCase();
  }
}

TEST_F(LevelTransitions, AnExtraHiderJoinsOnReachingLevelsSixElevenSixteenAndTwentyOne) {
  struct Case {
    int leaving;
    int hidersBefore;
    std::optional<int> joins;  // index in AiPlayerIncrement
  };
  // Leaving 5 reaches level 6, so the five hiders get the first extra one. Leaving 6 or 21 adds
  // nobody, because the hider for that range has joined already.
  const Case cases[] = {{5, 5, 0}, {6, 6, std::nullopt}, {10, 6, 1}, {15, 7, 2}, {20, 8, 3}, {21, 9, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leaving);
    Ready(1, c.leaving, 1);
    // The boot has to put in the extra hiders of earlier levels by itself: a game begun at level
    // 10 starts with six.
    ASSERT_EQ(gm->AiPlayer.size(), static_cast<std::size_t>(c.hidersBefore));
    gm->NextButton();
    ASSERT_EQ(gm->AiPlayer.size(), static_cast<std::size_t>(c.hidersBefore + (c.joins ? 1 : 0)));
    if (c.joins) {
      // The scene's list holds the five regular hiders first, so extra hider 0 is at position 5
      // and extra hider 3 at position 8.
      engine::GameObject* hider = hiders[5 + *c.joins];
      EXPECT_EQ(gm->AiPlayer.back().get(), hider);
      EXPECT_TRUE(hider->activeSelf());
      EXPECT_TRUE(hider->GetComponent<AiMovement>()->playerTarget->activeSelf());
    }
    EndCase();
  }
}

TEST_F(LevelTransitions, AfterSlotTenNextWrapsToSlotOneAndSkipGoesOnToEleven) {
  struct Case {
    const char* name;
    bool won;
    int slot;
    std::vector<int> shown;
  };
  // A win at slot 10 has already set the slot in memory to 0, so moving on gives 1. A game over
  // leaves it at 10, so the skip gives 11, and the layout of slot 10 stays in view.
  const Case cases[] = {
      {"next after a win", true, 1, {1}},
      {"skip after a game over: the layout stays", false, 11, {10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ready(10, 20, 9);
    // Makes sure that slot 10 really began with its flag and second seeker on; otherwise the
    // checks that they are off would prove nothing.
    ASSERT_TRUE(gm->Is_BoseLevel);
    ASSERT_TRUE(secondSeeker->activeSelf());
    if (c.won) {
      WinAndWaitForNext();
      gm->OnNextLevelBtnClick();
    } else {
      LoseAndWaitForButtons();
      gm->OnSkipButtonClick();
    }
    EXPECT_EQ(settings->GetInt(StoredKeys::LevelNo), c.slot);
    EXPECT_EQ(gm->LevelNo, c.slot);
    // Whatever the win stored, the completed count moves on from the record's.
    EXPECT_EQ(settings->GetInt(StoredKeys::LevelComplete), 10);
    EXPECT_EQ(progress->record.LevelNoMain, 21);
    StepSeconds(1.6f);
    EXPECT_EQ(ShownSlots(), c.shown);
    // Holds in the skip case too, where the old layout is still shown: the flags and the second
    // seeker follow the slot number, not the layout in view.
    EXPECT_FALSE(gm->Is_BoseLevel);
    EXPECT_FALSE(gm->Is_BonesLevel);
    EXPECT_FALSE(secondSeeker->activeSelf());
    EndCase();
  }
}

// The level counters come from the stored settings, so any int32 may be met: a skip from the
// top of the range stays at the top, and the level is set up as any slot above 10 is.
TEST_F(LevelTransitions, CountersAtTheTopOfTheRangeStayThere) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  Ready(kMax, kMax, kMax);
  LoseAndWaitForButtons();
  gm->OnSkipButtonClick();
  EXPECT_EQ(gm->LevelNo, kMax);
  EXPECT_EQ(settings->GetInt(StoredKeys::LevelNo), kMax);
  EXPECT_EQ(settings->GetInt(StoredKeys::LevelComplete), kMax);
  EXPECT_EQ(settings->GetInt(StoredKeys::MainLevel), kMax);
  EXPECT_EQ(progress->record.LevelNoMain, kMax);
  EXPECT_EQ(gm->LevelText->text, "关卡 2147483647");
  StepSeconds(1.6f);
  EXPECT_EQ(progress->record.Complete_No, kMax);
  EXPECT_FALSE(gm->Is_BoseLevel);
  EXPECT_FALSE(gm->Is_BonesLevel);
}

TEST_F(LevelTransitions, SkipIsUnderWayFromTheVideoToTheSkipRoutinesSecondStep) {
  Ready(4, 4, 3);
  LoseAndWaitForButtons();
  gm->OnSkipButtonClick();

  EXPECT_EQ(sdk().Count("ShowReward"), 1);
  EXPECT_EQ(log.Count("OnSkipButtonClick"), 1);
  EXPECT_TRUE(gm->Skip_Satrt);
  EXPECT_EQ(settings->GetInt(StoredKeys::LevelNo), 5);
  EXPECT_EQ(settings->GetInt(StoredKeys::MainLevel), 5);
  // As with the Next button, the save keeps the level being left while the settings have moved on
  // to 5.
  EXPECT_EQ(Saved().LevelNoMain, 4);

  StepSeconds(1.f);  // the set-up has started the skip routine
  EXPECT_EQ(log.Count("skipCall"), 1);
  EXPECT_TRUE(gm->Skip_Satrt);
  EXPECT_TRUE(gm->OverBg->activeSelf());
  EXPECT_EQ(ShownSlots(), std::vector<int>{5});
  EXPECT_TRUE(gm->Is_BonesLevel);

  // The routine's second step falls within this tenth of a second. It ends the skip and takes the
  // game-over screen down.
  StepSeconds(0.1f);
  EXPECT_FALSE(gm->Skip_Satrt);
  EXPECT_FALSE(gm->OverBg->activeSelf());
  // The start screen is entered twice: once by the key popup's way back, once by the skip.
  EXPECT_EQ(log.Count("开始游戏"), 2);

  StepSeconds(0.6f);
  EXPECT_FLOAT_EQ(ScaleOf(gm->GameOverBg), 0.f);
  EXPECT_FLOAT_EQ(ScaleOf(gm->SkipButton), 0.f);
  EXPECT_TRUE(gm->CmVcm1->activeSelf());
  EXPECT_TRUE(playerObject->activeSelf());
}

TEST_F(LevelTransitions, RestartKeepsTheLevelAndSavesNothing) {
  Ready(10, 12, 9);
  LoseAndWaitForButtons();
  // The game over wrote a save of its own. With that removed, a file found later could only come
  // from the restart.
  std::filesystem::remove(SavePath());
  const auto stored = Stored();
  gm->Keys[1]->SetActive(false);

  gm->RestartScene();
  EXPECT_EQ(log.Count("RestartScene"), 1);
  EXPECT_FALSE(gm->OverBg->activeSelf());
  // The entry comes between 0.2 and 0.9 s after the press, so a check made right after the press
  // would miss it.
  StepSeconds(0.2f);
  EXPECT_EQ(log.Count("开始游戏"), 0);  // after the start panel has faded in
  StepSeconds(0.7f);
  EXPECT_EQ(log.Count("开始游戏"), 1);
  StepSeconds(1.f);

  EXPECT_FALSE(SaveExists());
  EXPECT_EQ(Stored(), stored);
  EXPECT_EQ(gm->LevelNo, 10);
  EXPECT_EQ(progress->record.LevelNoMain, 12);
  EXPECT_EQ(gm->LevelText->text, "关卡 12");
  EXPECT_EQ(ShownSlots(), std::vector<int>{10});
  EXPECT_TRUE(gm->Is_BoseLevel);
  // Unlike a skip from slot 10, the restart sets the same slot up again, so the second seeker has
  // to stay.
  EXPECT_TRUE(secondSeeker->activeSelf());
  EXPECT_FLOAT_EQ(ScaleOf(gm->GameOverBg), 0.f);
  EXPECT_FLOAT_EQ(ScaleOf(gm->Play_Button_Game_Over), 0.f);
  EXPECT_FLOAT_EQ(gm->StartCanvas->alpha(), 1.f);
  EXPECT_TRUE(gm->CmVcm1->activeSelf());
  EXPECT_TRUE(gm->Keys[1]->activeSelf());
  EXPECT_EQ(playerObject->transform().position(), placement->playerpos);
}

TEST_F(LevelTransitions, AFailedSkipVideoChangesNothing) {
  Ready(4, 4, 3);
  LoseAndWaitForButtons();
  const auto stored = Stored();
  const GameData saved = Saved();
  // Without a connection the video is still requested once, but its reward never runs, so nothing
  // behind it may happen.
  world->app().setInternetReachability(engine::Reachability::NotReachable);

  gm->OnSkipButtonClick();
  StepSeconds(2.f);

  EXPECT_EQ(sdk().Count("ShowReward"), 1);
  EXPECT_EQ(log.Count("OnSkipButtonClick"), 0);
  EXPECT_EQ(log.Count("NextButton"), 0);
  EXPECT_FALSE(gm->Skip_Satrt);
  EXPECT_EQ(Stored(), stored);
  // Each settlement raises this number by one and saves it, so an equal value means that no
  // further settlement was saved.
  EXPECT_EQ(Saved().PushNo, saved.PushNo);
  EXPECT_EQ(gm->LevelNo, 4);
  EXPECT_EQ(progress->record.LevelNoMain, 4);
  EXPECT_TRUE(gm->OverBg->activeSelf());
  EXPECT_FLOAT_EQ(ScaleOf(gm->SkipButton), 1.f);
  EXPECT_FLOAT_EQ(ScaleOf(gm->Play_Button_Game_Over), 1.f);
}

}  // namespace

// The Next and Skip buttons stay up for a moment after a press (the screens shrink over half a
// second): a second press must not move a second level on.
TEST_F(LevelTransitions, ASecondPressOfNextOrSkipMovesOnOnce) {
  Ready(3, 7, 2);
  WinAndWaitForNext();
  gm->OnNextLevelBtnClick();
  gm->OnNextLevelBtnClick();
  // A second move would have stored slot 5 and level 9 here.
  EXPECT_EQ(settings->GetInt(StoredKeys::LevelNo), 4);
  EXPECT_EQ(settings->GetInt(StoredKeys::MainLevel), 8);
  EXPECT_EQ(log.Count("NextButton"), 1);

  // Lets the set-up and the reset of the new level finish before another match begins.
  StepSeconds(2.f);
  LoseAndWaitForButtons();
  gm->OnSkipButtonClick();
  // The second press falls while the first skip is still under way, so it must not request another
  // video.
  StepSeconds(0.2f);
  gm->OnSkipButtonClick();
  EXPECT_EQ(sdk().Count("ShowReward"), 1);
  // Over both moves the slot goes 3, 4, 5 and the level 7, 8, 9, one step for each button.
  EXPECT_EQ(settings->GetInt(StoredKeys::LevelNo), 5);
  EXPECT_EQ(settings->GetInt(StoredKeys::MainLevel), 9);
}
