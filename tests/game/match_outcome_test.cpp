// The end of a match: the win and game-over sequences and their timings, the settlement of a
// match, the last catch of a seek match, the slot-10 wrap and the reset for the next match.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "actors/ai_movement.h"
#include "actors/pickups.h"
#include "tests/game/match_scene.h"

namespace {

using match_scene::MatchOptions;
using match_scene::MatchSceneTest;
using match_scene::Role;
using ObjectRef = engine::Ref<engine::GameObject>;

// Checks what a win, a game over or a reset leaves behind, against a start scene that is wired by
// hand and stepped on a fixed 60 fps clock. A test first calls Ready to build and boot the scene;
// those that play a match then call StartMatch to put it in the state of a running one. A
// GameManagerH method is then called directly, and checks made before any step see only what that
// call did at once. Checks of screens and captions first step the clock. Table tests that rebuild
// the scene for each case finish it with EndCase.
class MatchOutcome : public MatchSceneTest {
 protected:
  void Ready(MatchOptions options = {}) {
    BuildMatch(options);
    BootToStartScreen();
    // The start-up may log too, so the log is emptied last; the counts in the tests then cover the
    // match alone.
    log.Clear();
  }
};

// One frame of the fixed clock, in seconds: the tolerance of every timing below.
constexpr float kFrame = 1.f / 60.f;

TEST_F(MatchOutcome, WinStopsTheMatchAtOnceAndSettlesIt) {
  Ready();
  StartMatch(Role::Hide);
  gm->GameWin();
  gm->win = true;

  // No frame has been stepped since GameWin, so the checks from here on hold for the call itself
  // and not for the timed sequence that follows it.
  EXPECT_EQ(log.Count("游戏胜利"), 1);
  EXPECT_EQ(log.Count("游戏结算"), 1);
  EXPECT_FALSE(gm->GamePlay);
  EXPECT_FALSE(timer->gametime);
  EXPECT_FALSE(timer->filltween.IsActive());
  EXPECT_FALSE(player->playerplay);
  EXPECT_TRUE(playerAnimator->IsTriggerSet("WinPlayer"));
  EXPECT_EQ(seekerAnimator->speed, 0.f);  // the AI seeker freezes
  EXPECT_EQ(settlements.gameOvers, 1);
  EXPECT_EQ(progress->record.PushNo, 1);
  // Saved reads the file back from disk, which shows that the new count was written and not just
  // changed in memory.
  EXPECT_EQ(Saved().PushNo, 1);
  EXPECT_EQ(SoundsPlayed("Win"), 1);
  EXPECT_FALSE(gm->TargetPenal->activeSelf());
  EXPECT_FALSE(gm->WinBg->activeSelf());  // the screen comes a second later
}

TEST_F(MatchOutcome, WinScreenGrowsInItsOrderAndTheNextButtonAfterSixPointEightSeconds) {
  Ready();
  StartMatch(Role::Seek);
  // One cross mark is shown and counted beforehand, so that the checks for a hidden mark and a
  // count of 0 can fail if the win does not clear them.
  gm->Crose_Img[0]->SetActive(true);
  gm->Crose_Img_Count = 1;
  gm->GameWin();

  const std::vector<ObjectRef> parts = {gm->GameWinBg, gm->Titel, gm->Kill, gm->Collect_Coin, gm->Multi, gm->Next_Button};
  const std::vector<float> expected = {2.0f, 2.3f, 3.8f, 3.8f, 4.8f, 6.8f};
  // GrowthStarts steps through the full 7.5 s even when all the parts have begun to grow. The last
  // one starts at 6.8 s, which leaves about 0.7 s for its tween to reach scale 1 before the loop
  // checks it.
  const std::vector<float> starts = GrowthStarts(parts, 7.5f);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(parts[i]->name());
    // A tween made by the routine's step first moves in the frame after.
    EXPECT_NEAR(starts[i], expected[i] + kFrame, kFrame);
    EXPECT_FLOAT_EQ(ScaleOf(parts[i]), 1.f);
  }
  EXPECT_TRUE(gm->WinBg->activeSelf());
  EXPECT_FALSE(gm->OverBg->activeSelf());
  EXPECT_FALSE(gm->playBg->activeSelf());
  // The play HUD is hidden by scaling it to 0, so its active flag would not show the change.
  EXPECT_FLOAT_EQ(gm->GamePlayBg->transform().localScale().x, 0.f);
  EXPECT_FALSE(gm->Crose_Img[0]->activeSelf());
  EXPECT_EQ(gm->Crose_Img_Count, 0);
  EXPECT_EQ(gm->WinParti->playCount(), 1);
  EXPECT_FALSE(select->BonesLevelCoin->activeSelf());
  EXPECT_EQ(sdk().Count("ShowInters"), 1);
  EXPECT_EQ(sdk().Count("ShowBigNative"), 1);
  // The user steered the seeker: it celebrates instead of freezing.
  EXPECT_TRUE(seekerAnimator->IsTriggerSet("Win") || seekerAnimator->IsName("Win"));
  EXPECT_FALSE(playerAnimator->IsTriggerSet("WinPlayer"));
}

TEST_F(MatchOutcome, WinShowsTheProgressOfTheItemItFillsPastOwnedSkins) {
  struct Case {
    const char* name;
    int skins;
    std::vector<int> owned;
    int skinno;
    bool props;
    int expectedSkinno;
  };
  // The win moves skinno forward while that skin is owned: from 1 with 1 and 2 owned it goes to 3.
  // Two limits end the walk on an owned skin: nine steps (0 to 9, though 9 and 10 are owned too)
  // and the last index (7 to 9 of ten skins). In the prop case skinno still moves from 1 to 2, but
  // the prop's display is the one shown.
  const Case cases[] = {
      {"no owned skin", 10, {}, 1, false, 1},
      {"two owned skins are passed", 10, {1, 2}, 1, false, 3},
      {"at most nine in a row", 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, false, 9},
      {"never past the last skin", 10, {7, 8, 9}, 7, false, 9},
      {"the prop's progress", 10, {1}, 1, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The record has to be complete before Ready, which builds and boots the scene.
    initialRecord.skinData.Skin.assign(c.skins, {});
    for (int i : c.owned) initialRecord.skinData.Skin[i].isUnlock = true;
    initialRecord.skinno = c.skinno;
    initialRecord.Is_Props = c.props;
    initialRecord.props_no = 0;
    Ready();
    // No case ends on skin 4, so this display must be switched off by the win for the whole-list
    // comparison below to pass.
    gm->skinData.Skin[4].FillObject->SetActive(true);  // left over from an earlier win
    StartMatch(Role::Hide);
    gm->GameWin();

    EXPECT_EQ(progress->record.skinno, c.expectedSkinno);
    std::vector<bool> expectedSkins(10, false);
    // The scene has ten skin displays, so the guard keeps the index inside the list for a record
    // with more skins, such as the one with 12. In the prop case no skin display may be lit.
    if (!c.props && c.expectedSkinno < 10) expectedSkins[c.expectedSkinno] = true;
    std::vector<bool> shownSkins;
    for (const auto& widget : gm->skinData.Skin) shownSkins.push_back(widget.FillObject->activeSelf());
    EXPECT_EQ(shownSkins, expectedSkins);
    EXPECT_EQ(gm->skinData.Props[0].FillObject->activeSelf(), c.props);
    EXPECT_FALSE(gm->Is_Unlock);
    EndCase();
  }
}

TEST_F(MatchOutcome, GameOverTimelineAndCaptionsByRole) {
  struct Case {
    Role role;
    bool caught;  // the caught captions, else the failed ones
  };
  for (const Case& c : {Case{Role::Hide, true}, Case{Role::Seek, false}}) {
    SCOPED_TRACE(c.caught ? "hide role" : "seek role");
    Ready();
    StartMatch(c.role);
    // The stored counters and their copies in memory get the same non-zero values, so that
    // clearing either one shows up in the checks at the end.
    settings->SetInt(StoredKeys::CoinDis, 12);
    settings->SetInt(StoredKeys::DieScore, 2);
    gm->wincoin = 12;
    gm->DieScoreDis = 2;
    // The 12 coins of the lost match must not be paid out; the total is compared with this value
    // after the sequence.
    const int money = progress->record.Money;
    gm->GameOver();

    EXPECT_FALSE(gm->GamePlay);
    EXPECT_FALSE(timer->filltween.IsActive());
    EXPECT_EQ(log.Count("游戏结算"), 1);
    EXPECT_EQ(Saved().PushNo, 1);
    EXPECT_EQ(SoundsPlayed("Lose"), 1);
    EXPECT_EQ(seekerAnimator->speed, 0.f);
    EXPECT_EQ(playerAnimator->speed, 0.f);

    // This stops between the opening of the game-over screen and the 2 s mark, where the counters
    // are cleared and the first parts start to grow.
    StepSeconds(1.5f);
    EXPECT_TRUE(gm->OverBg->activeSelf());
    EXPECT_FALSE(gm->WinBg->activeSelf());
    EXPECT_TRUE(settings->HasKey(StoredKeys::CoinDis));  // the counters go at 2 s

    const ObjectRef shown1 = c.caught ? gm->killd : gm->faile, other1 = c.caught ? gm->faile : gm->killd;
    const ObjectRef shown2 = c.caught ? gm->Killd2 : gm->faile2, other2 = c.caught ? gm->faile2 : gm->Killd2;
    // The two captions of the other role come last, at indexes 5 and 6. The list of expected times
    // has five entries, so the loop ends before them and they are checked separately for never
    // having grown.
    const std::vector<ObjectRef> parts = {gm->GameOverBg, shown1, shown2, gm->SkipButton, gm->Play_Button_Game_Over,
                                          other1, other2};
    const std::vector<float> expected = {2.0f, 2.0f, 3.0f, 3.5f, 4.0f};
    const std::vector<float> starts = GrowthStarts(parts, 3.2f);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(parts[i]->name());
      // GrowthStarts counts from its own call, so the 1.5 s already stepped are added back. The
      // tolerance accepts a start from the expected time to two frames after it: for 3.0 s, about
      // 3.0 to 3.033 s.
      EXPECT_NEAR(starts[i] + 1.5f, expected[i] + kFrame, kFrame);
      EXPECT_FLOAT_EQ(ScaleOf(parts[i]), 1.f);
    }
    EXPECT_EQ(starts[5], -1.f) << other1->name();
    EXPECT_EQ(starts[6], -1.f) << other2->name();

    EXPECT_FALSE(settings->HasKey(StoredKeys::CoinDis));
    EXPECT_FALSE(settings->HasKey(StoredKeys::DieScore));
    EXPECT_EQ(gm->wincoin, 0);
    EXPECT_EQ(gm->DieScoreDis, 0);
    EXPECT_EQ(gm->LevelCoinCollect->text, "0");
    EXPECT_EQ(gm->LevelDieScoreDis->text, "0");
    EXPECT_EQ(progress->record.Money, money);
    EXPECT_EQ(sdk().Count("ShowInters"), 1);
    EXPECT_EQ(sdk().Count("ShowBigNative"), 1);
    EndCase();
  }
}

TEST_F(MatchOutcome, EveryFifthSettlementGetsTheCentrePush) {
  struct Case {
    int pushNoBefore;
    bool centre;
  };
  // The count is raised first and then tested for a multiple of 5: 4 becomes 5 and gets the centre
  // push, while 5 becomes 6 and gets the other one.
  const Case cases[] = {{0, false}, {1, false}, {3, false}, {4, true}, {5, false},
                        {8, false}, {9, true},  {14, true}, {15, false}};
  Ready();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pushNoBefore);
    progress->record.PushNo = c.pushNoBefore;
    // One scene serves all the cases, so the requests of the previous case are dropped here. The
    // listener's count is left to add up and is compared with the number of cases after the loop.
    sdk().requests.clear();
    gm->PushGame();
    EXPECT_EQ(Saved().PushNo, c.pushNoBefore + 1);
    EXPECT_EQ(sdk().Count("CentermutualPush"), c.centre ? 1 : 0);
    EXPECT_EQ(sdk().Count("SelectmutualPush"), c.centre ? 0 : 1);
  }
  EXPECT_EQ(settlements.gameOvers, static_cast<int>(std::size(cases)));
}

// The settlement count comes from the save, so any int32 may be met: it stops at the top.
TEST_F(MatchOutcome, TheSettlementCountStopsAtTheTopOfTheRange) {
  Ready();
  // One more than this value does not fit in a signed 32-bit integer, and such an overflow is
  // undefined behaviour in C++.
  progress->record.PushNo = std::numeric_limits<std::int32_t>::max();
  gm->PushGame();
  EXPECT_EQ(progress->record.PushNo, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(Saved().PushNo, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(sdk().Count("SelectmutualPush"), 1);  // 2147483647 is no multiple of 5
}

// The match's counts are read back from the stored settings, so any int32 may be met there:
// a coin, a catch or a hider brought back moves them up to the end of the range and no further.
TEST_F(MatchOutcome, MatchCountsStopAtTheEndsOfTheRange) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  Ready();
  StartMatch(Role::Hide);
  engine::GameObject& coinObject = Obj("Coin");
  coinObject.AddComponent<Coins>().CoinsNo = 5;

  // The coin is worth 5 but only 2 fit below the top, so the sum stops at 2147483647 in memory, in
  // the stored setting and in the text.
  gm->wincoin = kMax - 2;
  gm->WinCoinDesplay(coinObject);
  EXPECT_EQ(gm->wincoin, kMax);
  EXPECT_EQ(settings->GetInt(StoredKeys::CoinDis), kMax);
  EXPECT_EQ(gm->LevelCoinCollect->text, "2147483647");

  // A catch lowers EnemyScore and raises DieScoreDis, so each starts at the end that it would
  // cross.
  gm->EnemyScore = kMin;
  gm->DieScoreDis = kMax;
  gm->EnemyScoreLos();
  EXPECT_EQ(gm->EnemyScore, kMin);
  EXPECT_EQ(gm->DieScoreDis, kMax);
  EXPECT_EQ(settings->GetInt(StoredKeys::DieScore), kMax);

  // Bringing a hider back moves the counts the other way: EnemyScore goes up and the cross count
  // goes down, so their starting ends are swapped.
  gm->EnemyScore = kMax;
  gm->Crose_Img_Count = kMin;
  gm->SaveCount = kMax;
  gm->AiPlayeReSpown();
  EXPECT_EQ(gm->EnemyScore, kMax);
  EXPECT_EQ(gm->Crose_Img_Count, kMin);
  EXPECT_EQ(gm->SaveCount, kMax);
}

TEST_F(MatchOutcome, TheLastCatchWinsOnlyWhenTheUserSteersTheSeeker) {
  struct Case {
    const char* name;
    Role role;
    int toCatch;
    bool wins;
  };
  const Case cases[] = {
      {"seek role, last hider", Role::Seek, 1, true},
      {"seek role, hiders left", Role::Seek, 2, false},
      {"hide role, count reaches 0", Role::Hide, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ready();
    StartMatch(c.role);
    gm->EnemyScore = c.toCatch;
    gm->EnemyScoreLos();

    // The test never sets win itself, so in the seek case with one hider left the flag must come
    // from EnemyScoreLos.
    EXPECT_EQ(gm->win, c.wins);
    EXPECT_EQ(gm->GamePlay, !c.wins);
    EXPECT_EQ(log.Count("游戏胜利"), c.wins ? 1 : 0);
    EXPECT_EQ(settlements.gameOvers, c.wins ? 1 : 0);
    // The catch's cross mark is drawn after the win has begun.
    EXPECT_TRUE(gm->Crose_Img[0]->activeSelf());
    EXPECT_EQ(settings->GetInt(StoredKeys::DieScore), 1);
    EndCase();
  }
}

TEST_F(MatchOutcome, AWinAtSlotTenWrapsTheSlotInMemoryOnly) {
  // Both settings are stored before Ready because the start-up takes the slot and the number of
  // completed marks from them, as the two assertions after it confirm.
  settings->SetInt(StoredKeys::LevelNo, 10);
  settings->SetInt(StoredKeys::LevelComplete, 9);
  Ready();
  ASSERT_EQ(gm->LevelNo, 10);
  // Without nine marks lit at the start, the later check for none would pass even if the win
  // cleared nothing.
  ASSERT_EQ(CountActive(gm->complete_Img), 9);
  StartMatch(Role::Hide);
  gm->GameWin();

  EXPECT_EQ(gm->LevelNo, 0);
  // The stored slot stays at 10 while the one in memory is 0, but the stored completion count is
  // cleared, so the two settings are not reset together.
  EXPECT_EQ(settings->GetInt(StoredKeys::LevelNo), 10);
  EXPECT_EQ(settings->GetInt(StoredKeys::LevelComplete), 0);
  EXPECT_EQ(CountActive(gm->complete_Img), 0);
}

TEST_F(MatchOutcome, WinAndGameOverRunWithoutAdvertPlacements) {
  for (bool won : {true, false}) {
    SCOPED_TRACE(won ? "win" : "game over");
    Ready({.adverts = false});
    StartMatch(Role::Hide);
    if (won) gm->GameWin();
    else gm->GameOver();
    // This is long enough for both endings: the win's button starts to grow at 6.8 s and the game
    // over's at 4.0 s.
    StepSeconds(7.5f);
    EXPECT_FLOAT_EQ(ScaleOf(won ? gm->Next_Button : gm->Play_Button_Game_Over), 1.f);
    EXPECT_EQ(Saved().PushNo, 1);
    EndCase();
  }
}

TEST_F(MatchOutcome, ResetBringsBackOnlyTheHidersThatAreInactive) {
  Ready();
  engine::GameObject& somewhere = Obj("Somewhere");
  AiMovement* caught = hiders[0]->GetComponent<AiMovement>();
  AiMovement* free = hiders[1]->GetComponent<AiMovement>();
  // Both hiders get a target, but only the first is made inactive. The reset must clear the target
  // of that one and leave the other's target and position as they were.
  caught->Target = &somewhere;
  free->Target = &somewhere;
  hiders[0]->SetActive(false);
  hiders[1]->transform().setPosition({20.f, 0.f, 20.f});
  // From here the scene is put in the opposite state to the one expected after the reset, so that
  // a step left out of Resat makes a check fail.
  for (const ObjectRef& key : gm->Keys) key->SetActive(false);
  gm->Crose_Img[2]->SetActive(true);
  gm->MainCam->SetActive(false);
  playerObject->SetActive(false);
  player->Playercam->SetActive(true);
  seeker->Enemycam->SetActive(true);
  playerAnimator->speed = 0.f;
  seekerAnimator->speed = 0.f;

  gm->Resat();

  EXPECT_TRUE(hiders[0]->activeSelf());
  EXPECT_EQ(caught->Target.get(), nullptr);
  EXPECT_EQ(free->Target.get(), &somewhere);
  EXPECT_EQ(hiders[1]->transform().position(), engine::Vec3(20.f, 0.f, 20.f));
  EXPECT_EQ(CountActive(gm->Keys), 3);
  EXPECT_EQ(CountActive(gm->Crose_Img), 0);
  EXPECT_TRUE(gm->MainCam->activeSelf());
  EXPECT_TRUE(playerObject->activeSelf());
  EXPECT_TRUE(gm->SettingButton->activeSelf());
  EXPECT_FALSE(player->Playercam->activeSelf());
  EXPECT_FALSE(seeker->Enemycam->activeSelf());
  EXPECT_EQ(playerAnimator->speed, 1.f);
  EXPECT_EQ(seekerAnimator->speed, 1.f);
  // BuildSeeker creates the indicator disabled and this test does not enable it.
  EXPECT_TRUE(indicator->enabled());
}

}  // namespace
