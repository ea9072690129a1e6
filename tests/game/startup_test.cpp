// The game manager's start-up: stored values over scene values, the caption after the save
// file is loaded, the extra hiders, the completion marks, the seeker of the run.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/start_scene.h"

namespace {

using start_scene::Options;
using start_scene::StartSceneTest;

// Each test lays down its inputs in a fixed order: stored settings, the save file and the initial
// record go in before Build, scene field values go onto the built objects, and only then does Boot
// run the start-up that is checked. Setting a scene value after Boot would test nothing, since the
// captions and lists are filled by then.
class StartUp : public StartSceneTest {};

TEST_F(StartUp, FirstRunKeepsSceneValues) {
  // An empty store and no store at all must end alike, with neither an error nor a warning logged.
  for (bool stored : {true, false}) {
    SCOPED_TRACE(stored ? "empty store" : "no store");
    Build({.storedSettings = stored});
    gm->LevelNo = 3;
    gm->Key = 2;
    gm->EnemyScore = 7;
    // The main level (4) differs from the slot number (3) on purpose, so the caption "关卡 4" shows
    // that it is written from the record and not from LevelNo.
    progress->record.LevelNoMain = 4;
    progress->record.Money = 55;
    Boot();
    EXPECT_EQ(gm->LevelNo, 3);
    EXPECT_EQ(gm->Key, 2);
    EXPECT_EQ(gm->EnemyScore, 7);
    EXPECT_EQ(progress->record.LevelNoMain, 4);
    EXPECT_EQ(gm->KeyText->text, "2");
    EXPECT_EQ(gm->EnemyScoreText->text, "7");
    EXPECT_EQ(gm->LevelText->text, "关卡 4");
    EXPECT_EQ(BalanceTexts(), std::vector<std::string>(4, "55"));
    EXPECT_EQ(skins->CoinText->text, "55");
    EXPECT_TRUE(gm->Game_Start);
    EXPECT_EQ(GameManagerH::instanc, gm);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0);
    // The world and the global objects go away before the next pass, so the second Build starts
    // with nothing left from the first and instanc has to be set again.
    world.reset();
    GlobalObjectManager::Release();
  }
}

TEST_F(StartUp, StoredValuesWin) {
  settings->SetInt(StoredKeys::MainLevel, 7);
  settings->SetInt(StoredKeys::LevelNo, 3);
  settings->SetInt(StoredKeys::Key, 1);
  settings->SetInt(StoredKeys::Coin, 250);
  Build();
  Boot();
  EXPECT_EQ(gm->LevelNo, 3);
  // Slots count from 1 and layouts from 0, so slot 3 shows the layout at index 2 and no other.
  EXPECT_EQ(Active(layouts), (std::vector<bool>{false, false, true, false, false, false, false, false, false, false}));
  EXPECT_EQ(gm->LevelText->text, "关卡 7");
  EXPECT_EQ(gm->KeyText->text, "1");
  EXPECT_EQ(progress->record.Money, 250);
  EXPECT_EQ(BalanceTexts(), std::vector<std::string>(4, "250"));
  EXPECT_EQ(skins->CoinText->text, "250");
  // Main level 7 has one extra hider; main level 7's task is beyond the table of three.
  EXPECT_EQ(gm->AiPlayer.size(), 6u);
  EXPECT_EQ(tasks->Current_Task_Coin, 0);
}

// The save file is loaded after the caption was first written; the stored main level read
// once more afterwards is what the caption and the record end with.
TEST_F(StartUp, CaptionShowsMainLevelReadAfterTheLoad) {
  GameData saved = initialRecord;
  // The file says 12 and the settings say 7, so the checks below can tell which of the two had the
  // last word.
  saved.LevelNoMain = 12;
  saved.Money = 900;
  WriteSave(saved);
  settings->SetInt(StoredKeys::MainLevel, 7);
  Build();
  Boot();
  EXPECT_EQ(progress->record.LevelNoMain, 7);
  EXPECT_EQ(gm->LevelText->text, "关卡 7");
}

// No MainLevel key is stored, so nothing replaces the 12 that comes from the file. The hider count
// follows it too: five of the scene's own plus two extras make 7, which holds only if the extras
// are chosen once the file has been loaded.
TEST_F(StartUp, WithoutStoredMainLevelTheSaveFileDecides) {
  GameData saved = initialRecord;
  saved.LevelNoMain = 12;
  WriteSave(saved);
  Build();
  Boot();
  EXPECT_EQ(progress->record.LevelNoMain, 12);
  EXPECT_EQ(gm->LevelText->text, "关卡 12");
  EXPECT_EQ(gm->AiPlayer.size(), 7u);  // above 5 and 10
}

// joined is how many of the four extra hiders play at mainLevel. The rows sit on both sides of a
// limit where they can: 5 gives none and 6 gives one, 10 gives one and 11 two, 20 gives three and
// 21 four; 40 shows that the count stops at four.
struct ExtraHiderCase {
  int mainLevel;
  int joined;
};

class ExtraHiders : public StartSceneTest, public testing::WithParamInterface<ExtraHiderCase> {};

TEST_P(ExtraHiders, JoinByMainLevel) {
  const auto [mainLevel, joined] = GetParam();
  settings->SetInt(StoredKeys::MainLevel, mainLevel);
  Build();
  Boot();
  ASSERT_EQ(gm->AiPlayer.size(), 5u + joined);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // Indexes 0 to 4 are the scene's own hiders and 5 to 8 the extras, which join in order. At
    // main level 11, hiders 5 and 6 are awake and listed, while 7 and 8 stay asleep and out of the
    // list.
    engine::GameObject* extra = hiders[5 + k];
    const bool in = k < joined;
    EXPECT_EQ(extra->activeSelf(), in);
    EXPECT_EQ(extra->GetComponent<AiMovement>()->playerTarget->activeSelf(), in);
    // Counting instead of searching also catches a hider that is listed twice.
    EXPECT_EQ(std::count(gm->AiPlayer.begin(), gm->AiPlayer.end(), GameManagerH::ObjectRef(extra)), in ? 1 : 0);
  }
  // The scene's own hiders are never touched by this step.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(hiders[i]->GetComponent<AiMovement>()->playerTarget->activeSelf());
}

// The test names are built from mainLevel alone and googletest needs them to be unique, so a
// second row with the same main level would need another naming scheme.
INSTANTIATE_TEST_SUITE_P(MainLevels, ExtraHiders,
                         testing::Values(ExtraHiderCase{1, 0}, ExtraHiderCase{5, 0}, ExtraHiderCase{6, 1},
                                         ExtraHiderCase{10, 1}, ExtraHiderCase{11, 2}, ExtraHiderCase{16, 3},
                                         ExtraHiderCase{20, 3}, ExtraHiderCase{21, 4}, ExtraHiderCase{40, 4}),
                         [](const auto& info) { return "MainLevel" + std::to_string(info.param.mainLevel); });

TEST_F(StartUp, RunningTwiceNeverAddsAHiderTwice) {
  settings->SetInt(StoredKeys::MainLevel, 21);
  Build();
  Boot();
  ASSERT_EQ(gm->AiPlayer.size(), 9u);
  gm->Start();
  EXPECT_EQ(gm->AiPlayer.size(), 9u);
  // The size alone could hide one hider listed twice and another lost, so each of the nine is
  // counted by itself.
  for (engine::GameObject* h : hiders)
    EXPECT_EQ(std::count(gm->AiPlayer.begin(), gm->AiPlayer.end(), GameManagerH::ObjectRef(h)), 1);
}

// marks is levelNo - 1, held between 0 and 9: slot 0 gives 0, slot 5 gives 4, and slots 11 and 12
// still give 9 because there are only nine images.
struct MarksCase {
  int levelNo;
  int marks;
};

class CompletionMarks : public StartSceneTest, public testing::WithParamInterface<MarksCase> {};

TEST_P(CompletionMarks, ShowOneMarkPerSlotBefore) {
  const auto [levelNo, marks] = GetParam();
  settings->SetInt(StoredKeys::LevelNo, levelNo);
  // The completed count stays at 4 in every row while the marks vary, which shows that the marks
  // follow the slot and not this count.
  settings->SetInt(StoredKeys::LevelComplete, 4);
  Build();
  Boot();
  std::vector<bool> expected(9, false);
  for (int i = 0; i < marks; ++i) expected[i] = true;
  EXPECT_EQ(Active(gm->complete_Img), expected);
  EXPECT_EQ(progress->record.Complete_No, 4);
}

INSTANTIATE_TEST_SUITE_P(Slots, CompletionMarks,
                         testing::Values(MarksCase{0, 0}, MarksCase{1, 0}, MarksCase{2, 1}, MarksCase{5, 4},
                                         MarksCase{10, 9}, MarksCase{11, 9}, MarksCase{12, 9}),
                         [](const auto& info) { return "LevelNo" + std::to_string(info.param.levelNo); });

TEST_F(StartUp, CompleteLevelHidesMarksOfAnEarlierCycle) {
  settings->SetInt(StoredKeys::LevelNo, 10);
  Build();
  Boot();
  ASSERT_EQ(CountActive(gm->complete_Img), 9);
  // Only the slot in memory changes; the stored one is still 10. Ending with no marks therefore
  // shows that CompleteLevel reads the memory value and switches images off as well as on.
  gm->LevelNo = 1;
  gm->CompleteLevel();
  EXPECT_EQ(CountActive(gm->complete_Img), 0);
}

TEST_F(StartUp, TheRecordsSeekerIsShownAndPlaced) {
  // The chosen seeker is also unlocked, so the record is consistent. Enemy_No is a zero-based
  // index: 2 means the third seeker, and the game manager and the shop must both point to that
  // same object.
  initialRecord.newCharcter.Enemy_New[2].isUnlock = true;
  initialRecord.Enemy_No = 2;
  Build();
  Boot();
  EXPECT_EQ(Active(seekers), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(gm->Enemy_Player.get(), seekers[2]);
  EXPECT_EQ(shop->CurrentCracter.get(), seekers[2]);
  EXPECT_EQ(seekers[2]->transform().position(), placement->EnemyPos);
  EXPECT_EQ(log.Count("AfterUnlock"), 1);
}

TEST_F(StartUp, PicksUpTheLevelAndItsTask) {
  settings->SetInt(StoredKeys::MainLevel, 2);
  Build();
  // The pickups are switched off first, so finding them active after Boot proves that the start-up
  // woke them.
  for (engine::GameObject* p : pickups) p->SetActive(false);
  Boot();
  EXPECT_EQ(tasks->Current_Task_Coin, 15);
  EXPECT_EQ(tasks->Save_Count, 1);
  EXPECT_EQ(CountActive(gm->Open_Box), 0);
  EXPECT_TRUE(std::all_of(pickups.begin(), pickups.end(), [](auto* p) { return p->activeSelf(); }));
  EXPECT_EQ(playerObject->transform().position(), placement->playerpos);
  EXPECT_EQ(log.Count("SetPlayer"), 1);
}

TEST_F(StartUp, LevelManagerWokenAfterTheGameManagerIsReadyForIt) {
  settings->SetInt(StoredKeys::LevelNo, 4);
  // The level manager wakes last here, so the start-up must still show the layout of slot 4 (index
  // 3) without logging that the manager is absent.
  Build({.levelManagerLast = true});
  Boot();
  EXPECT_EQ(LevelManagerH::Instance, levels);
  EXPECT_EQ(Active(layouts), (std::vector<bool>{false, false, false, true, false, false, false, false, false, false}));
  EXPECT_EQ(log.CountContaining("no LevelManagerH"), 0);
}

TEST_F(StartUp, SecondSeekerFollowsTheSlotType) {
  settings->SetInt(StoredKeys::LevelNo, 10);
  Build();
  Boot();
  // A repeated BonesLevel call at the same slot clears this flag, so the start-up must not leave
  // the decision taken twice.
  EXPECT_TRUE(gm->Is_BoseLevel);
  EXPECT_TRUE(secondSeeker->activeSelf());
  EXPECT_EQ(secondSeeker->transform().position(), placement->Enemy_Pos->transform().position());
}

}  // namespace

namespace {

TEST_F(StartUp, MissingPlacementIsLoggedAndTheRestRuns) {
  Build();
  LevelSet::instance = nullptr;  // a scene without the placement object
  Boot();
  EXPECT_EQ(log.Count("GameManagerH start-up: no LevelSet in the scene"), 1);
  EXPECT_TRUE(gm->Game_Start);
  // The task step still ran: 10 is the coin target in the first row of the task table.
  EXPECT_EQ(tasks->Current_Task_Coin, 10);
}

// The scene sets every field by name; a value of the wrong kind is refused.
TEST_F(StartUp, FieldsTakeTheirKindsByName) {
  Build();
  const engine::FieldTable& table = *gm->fields();
  auto& slider = Obj("Slider").AddComponent<engine::Slider>();
  auto& text = TextObj("Caption", "");
  // The cast to engine::Object* hides the static type, so the setter has to check the real kind at
  // run time and report a refusal by returning false.
  EXPECT_FALSE(table.Find("LevelText")->set(*gm, static_cast<engine::Object*>(&slider)));
  EXPECT_TRUE(table.Find("LevelText")->set(*gm, static_cast<engine::Object*>(&text)));
  EXPECT_EQ(gm->LevelText.get(), &text);
  EXPECT_TRUE(table.Find("loding")->set(*gm, static_cast<engine::Object*>(&slider)));
  // Enum fields take a plain integer, here 7 for Seek, and float fields take a double.
  EXPECT_TRUE(table.Find("rewardType")->set(*gm, std::int64_t{7}));
  EXPECT_EQ(gm->rewardType, RewardType::Seek);
  EXPECT_TRUE(table.Find("Speed")->set(*gm, 12.5));
  EXPECT_FLOAT_EQ(gm->Speed, 12.5f);
  EXPECT_TRUE(table.Find("AiPlayer")->setList(*gm, {hiders[0], hiders[1]}));
  EXPECT_EQ(gm->AiPlayer.size(), 2u);
  EXPECT_FALSE(table.Find("gameData")->set(*gm, static_cast<engine::Object*>(&text)));
  // A refused value leaves the earlier reference in place.
  EXPECT_EQ(gm->gameData.get(), progress);
  EXPECT_EQ(table.Find("instanc"), nullptr);  // the static is not a scene field
}

}  // namespace
