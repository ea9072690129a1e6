// Next, Skip and Restart work from what the game holds in memory: the save file is read only
// at start-up (and by the shop), never by a move between levels. Each case changes the file on
// disk while the move is under way — another record in its place, the file gone, the file
// damaged — and the move must end with the record and the counters it would have had anyway,
// set nothing aside, and leave the file as the change left it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/game/match_scene.h"

namespace {

using match_scene::MatchSceneTest;
using match_scene::Move;

enum class Change { OtherRecord, Removed, Damaged };

const char* Name(Move m) { return m == Move::Next ? "Next" : m == Move::Skip ? "Skip" : "Restart"; }
const char* Name(Change c) {
  return c == Change::OtherRecord ? "another record" : c == Change::Removed ? "removed" : "damaged";
}

class TransitionsKeepMemory : public MatchSceneTest {
 protected:
  // The file a move would pick up if it read the save: nothing in it matches the run.
  GameData OtherRecord() const {
    GameData other = initialRecord;
    other.Money = 9999;
    other.LevelNoMain = 40;
    other.Complete_No = 7;
    other.skinno = 5;
    other.skinData.Skin[5].isUnlock = true;
    other.Enemy_No = 2;
    other.PushNo = 55;
    return other;
  }

  void Apply(Change change) {
    switch (change) {
      case Change::OtherRecord:
        WriteSave(OtherRecord());
        break;
      case Change::Removed:
        std::filesystem::remove(SavePath());
        break;
      case Change::Damaged:
        testing_support::WriteRaw(SavePath(), "not a save file");
        break;
    }
  }
  std::optional<std::string> FileNow() const {
    if (!SaveExists()) return std::nullopt;
    return testing_support::ReadRaw(SavePath());
  }
};

TEST_F(TransitionsKeepMemory, AMoveBetweenLevelsNeverReadsTheSaveFile) {
  for (Move move : {Move::Next, Move::Skip, Move::Restart}) {
    for (Change change : {Change::OtherRecord, Change::Removed, Change::Damaged}) {
      SCOPED_TRACE(std::string(Name(move)) + ", the file " + Name(change));
      settings->SetInt(StoredKeys::LevelNo, 4);
      settings->SetInt(StoredKeys::MainLevel, 4);
      settings->SetInt(StoredKeys::LevelComplete, 3);
      initialRecord.Money = 100;
      WriteSave(initialRecord);
      BuildMatch();
      BootToStartScreen();
      EndMatchFor(move);
      const GameData held = progress->record;
      log.Clear();
      Take(move);
      Step(1);  // past the move's own save, before its set-up
      Apply(change);
      const std::optional<std::string> file = FileNow();
      StepSeconds(3.f);  // the move ends on the start screen

      const bool onward = move != Move::Restart;
      GameData expected = held;
      if (onward) {
        expected.LevelNoMain += 1;
        expected.Complete_No += 1;  // read back from the stored count, not from the file
      }
      EXPECT_EQ(GameDataToJson(progress->record), GameDataToJson(expected));
      EXPECT_EQ(gm->LevelNo, onward ? 5 : 4);
      EXPECT_EQ(gm->LevelText->text, onward ? "关卡 5" : "关卡 4");
      EXPECT_EQ(settings->GetInt(StoredKeys::MainLevel), onward ? 5 : 4);
      EXPECT_EQ(ShownSlots(), std::vector<int>{onward ? 5 : 4});
      EXPECT_TRUE(gm->StartCanvas->gameObject().activeSelf());
      EXPECT_FALSE(std::filesystem::exists(SavePath() + ".unreadable"));
      EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0);
      EXPECT_EQ(FileNow(), file);
      EndCase();
      std::filesystem::remove(SavePath() + ".unreadable");
    }
  }
}

}  // namespace
