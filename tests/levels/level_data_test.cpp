// The per-level data: the level task table, the stored role-choice count, and the bonus and
// boss decision of the level set-up.
#include <gtest/gtest.h>

#include "tests/game/start_scene.h"

namespace {

using start_scene::StartSceneTest;

// Every test starts from a game that has already booted with default values, then changes the
// record, the settings or the fields and calls one step directly. What the boot left behind, such
// as flags and task values, is therefore still there unless a test resets it.
class LevelData : public StartSceneTest {
 protected:
  void SetUp() override {
    StartSceneTest::SetUp();
    Build();
    Boot();
  }
  // Goes through the record in memory, which TaskApply reads; the stored main level is not
  // touched.
  void ApplyAt(int mainLevel) {
    progress->record.LevelNoMain = mainLevel;
    tasks->TaskApply();
  }
};

TEST_F(LevelData, TaskOfTheMainLevelAndNothingBeyondTheTable) {
  // Table: {10, 0}, {15, 1}, {20, 2}.
  ApplyAt(1);
  EXPECT_EQ(tasks->Current_Task_Coin, 10);
  EXPECT_EQ(tasks->Save_Count, 0);
  ApplyAt(3);
  EXPECT_EQ(tasks->Current_Task_Coin, 20);
  EXPECT_EQ(tasks->Save_Count, 2);
  // Main level n uses row n - 1, so 4 and 100 lie past the end and 0 and -5 before the start.
  // TaskApply then changes nothing, and the 20 and 2 from level 3 remain.
  for (int beyond : {4, 100, 0, -5}) {
    SCOPED_TRACE(beyond);
    ApplyAt(beyond);
    EXPECT_EQ(tasks->Current_Task_Coin, 20);
    EXPECT_EQ(tasks->Save_Count, 2);
  }
}

TEST_F(LevelData, TaskIsDoneOnlyWhenBothTargetsAreMetExactly) {
  ApplyAt(2);  // 15 coins, 1 hider back
  struct Case {
    int coins, saved;
    // The completed row must stay last, because the check after the loop relies on the flag it
    // leaves set.
    bool done;
  } cases[] = {{15, 0, false}, {16, 1, false}, {14, 1, false}, {15, 2, false}, {15, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.coins << "/" << c.saved);
    // TaskChack does not take the flag back once it is set, so each row has to clear it first.
    tasks->Task_Is_Complete = false;
    gm->wincoin = c.coins;
    gm->SaveCount = c.saved;
    tasks->TaskChack();
    EXPECT_EQ(tasks->Task_Is_Complete, c.done);
  }
  // Once done it stays done.
  gm->wincoin = 0;
  tasks->TaskChack();
  EXPECT_TRUE(tasks->Task_Is_Complete);
}

TEST_F(LevelData, SceneSetsTheTaskTableAsJsonText) {
  const engine::Field* f = tasks->fields()->Find("Task");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->set(*tasks, std::string(R"({"Task_Mange":[{"Coin_Collect":3,"Save_Player_Count":4}]})")));
  ASSERT_EQ(tasks->Task.Task_Mange.size(), 1u);
  EXPECT_EQ(tasks->Task.Task_Mange[0].Coin_Collect, 3);
  EXPECT_EQ(tasks->Task.Task_Mange[0].Save_Player_Count, 4);
  EXPECT_EQ(std::get<std::string>(f->get(*tasks)), R"({"Task_Mange":[{"Coin_Collect":3,"Save_Player_Count":4}]})");

  // Text of the wrong type is refused as a whole: one error is logged and the earlier table
  // survives.
  f->set(*tasks, std::string(R"({"Task_Mange":[{"Coin_Collect":"many"}]})"));
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
  ASSERT_EQ(tasks->Task.Task_Mange.size(), 1u);  // unchanged
  EXPECT_EQ(tasks->Task.Task_Mange[0].Coin_Collect, 3);
}

TEST_F(LevelData, RoleChoiceCountOnAFreshInstallStoresOneAndFlushes) {
  EXPECT_EQ(MatchTool::GetLevelCount(), 0);
  MatchTool::SetLevelCount();
  EXPECT_EQ(MatchTool::GetLevelCount(), 1);
  // A second settings object on the same folder sees only what was flushed. The default of -1
  // tells a key that was never written from a stored 0.
  engine::StoredSettings onDisk(folder);  // what the next app run reads
  EXPECT_EQ(onDisk.GetInt(StoredKeys::LevelCount, -1), 1);
  MatchTool::SetLevelCount();
  EXPECT_EQ(engine::StoredSettings(folder).GetInt(StoredKeys::LevelCount, -1), 2);
}

struct SlotCase {
  int slot;
  bool bonus, boss;
};

// A first call at slot 5 or 10 sets its flag; a second call at the same slot clears all.
TEST_F(LevelData, BonusAndBossFromTheStoredSlot) {
  const SlotCase firstCall[] = {{1, false, false}, {5, true, false}, {10, false, true}, {11, false, false}};
  for (const SlotCase& c : firstCall) {
    SCOPED_TRACE(c.slot);
    // BonesLevel depends on the flags left by the call before, so each row starts with them
    // cleared.
    gm->Is_BonesLevel = gm->Is_BoseLevel = gm->Is_CoinSpown = false;
    // All ten icons go on first, so a count of 0 shows that the bonus slot hid them and 10 that
    // the other slots left them alone.
    for (auto& icon : gm->CroseImgActiveList) icon->SetActive(true);
    settings->SetInt(StoredKeys::LevelNo, c.slot);
    gm->BonesLevel();
    EXPECT_EQ(gm->Is_BonesLevel, c.bonus);
    EXPECT_EQ(gm->Is_CoinSpown, c.bonus);
    EXPECT_EQ(gm->Is_BoseLevel, c.boss);
    EXPECT_EQ(secondSeeker->activeSelf(), c.boss);
    EXPECT_EQ(CountActive(gm->CroseImgActiveList), c.bonus ? 0 : 10);
    gm->BonesLevel();
    EXPECT_FALSE(gm->Is_BonesLevel);
    EXPECT_FALSE(gm->Is_CoinSpown);
    EXPECT_FALSE(gm->Is_BoseLevel);
    EXPECT_FALSE(secondSeeker->activeSelf());
  }
}

TEST_F(LevelData, BonusDecisionFallsBackOnTheSlotInMemory) {
  // With the key deleted, only gm->LevelNo can supply the 5 that makes this a bonus level.
  settings->DeleteKey(StoredKeys::LevelNo);
  gm->Is_BonesLevel = gm->Is_BoseLevel = false;
  gm->LevelNo = 5;
  gm->BonesLevel();
  EXPECT_TRUE(gm->Is_BonesLevel);
}

}  // namespace
