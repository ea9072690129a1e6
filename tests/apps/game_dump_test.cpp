// The game's own part of a dump (level, role, scores, screens, characters, the record) on the
// game's own scene: it prints what the game holds in memory at that moment — not the save
// file, not the stored settings — and, on a line of its own, what the texts on screen show.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/hideseek/game_binding.h"
#include "apps/runner/runner.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "engine/ui/ui.h"
#include "game/game_manager.h"
#include "levels/match_tool.h"
#include "progress/game_data.h"
#include "progress/progress_record.h"
#include "scene/scene.h"
#include "tests/apps/probe_scene.h"

namespace {

// The record a fresh install starts from, with `json` applied over it.
GameData Record(const std::string& json) {
  GameData record;
  EXPECT_EQ(LoadAuthoredGameData(AuthoredGameDataPath(scene::AssetsDirectory()), record), std::nullopt);
  EXPECT_EQ(ApplyGameDataJson(json, record), std::nullopt);
  return record;
}

// The line of `text` that starts with `prefix` ("" when there is none).
std::string LineStarting(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) return line;
  return "";
}

class GameDump : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::SetStderrEnabled(false); }
  void TearDown() override {
    world.reset();
    MatchTool::GameMode = 1;
    engine::Log::SetStderrEnabled(true);
  }

  std::string DataFolder() const { return dir.path() + "/files"; }
  // A run that left a save file (90 coins, main level 2) and stored settings that differ from
  // it: main level 7 at slot 3, 250 coins, 2 keys.
  void EarlierRun() {
    ASSERT_TRUE(engine::WriteFileAtomic(SaveFilePath(DataFolder()),
                                        EncodeSaveFile(Record(R"({"Money": 90, "LevelNoMain": 2})"))));
    engine::StoredSettings stored(engine::DataFolder::Open(DataFolder()));
    stored.SetInt("MainLevel", 7);
    stored.SetInt("LevelNo", 3);
    stored.SetInt("Coin", 250);
    stored.SetInt("Key", 2);
    ASSERT_TRUE(stored.Save());
  }

  // The game's scene in a world of this test's own, up to `seconds` of play.
  void Build(float seconds) {
    settings = std::make_unique<engine::StoredSettings>(engine::DataFolder::Open(DataFolder()));
    engine::WorldOptions options;
    options.persistentDataPath = DataFolder();
    options.settings = settings.get();
    world = std::make_unique<engine::World>(options);
    game.buildScene(*world);
    for (int frame = 0; frame < static_cast<int>(seconds * 60.f + 0.5f); ++frame) world->Tick(1.f / 60.f);
    gm = GameManagerH::instanc;
    ASSERT_NE(gm, nullptr);
    progress = world->FindObjectOfType<ProgressRecord>(true);
    ASSERT_NE(progress, nullptr);
  }
  std::string Dump() {
    std::ostringstream out;
    game.dumpGame(*world, out);
    return out.str();
  }

  probe::TempDir dir;
  runner::GameBinding game = hideseek::GameBinding();
  std::unique_ptr<engine::StoredSettings> settings;
  std::unique_ptr<engine::World> world;
  GameManagerH* gm = nullptr;
  ProgressRecord* progress = nullptr;
};

// Played by the app: the record holds the save file's coins (the file is read after the
// balance) and the stored main level (read again after the file), and the dump says so.
TEST_F(GameDump, TheRunnersDumpPrintsTheGameAsItStandsAfterStartUp) {
  EarlierRun();
  const std::string script = dir.Write("dump.txt",
                                       "wait 1\n"
                                       "dump\n"
                                       "wait 5\n"
                                       "expect text GameManagerH.coinText \"250\"\n"
                                       "dump\n");
  std::ostringstream out, err;
  ASSERT_EQ(runner::RunApp({"--headless", "--data-dir", DataFolder(), "--script", script}, game, out, err),
            runner::kPassed)
      << err.str();
  GameData held = Record(R"({"Money": 90, "LevelNoMain": 7})");
  const std::string text = out.str();
  const std::size_t second = text.find("== dump at", text.find("== dump at") + 1);
  ASSERT_NE(second, std::string::npos) << text;
  struct Moment {
    const char* name;
    std::string dump;
    const char* screens;
  };
  const Moment moments[] = {{"loading", text.substr(0, second), "screens: loading start"},
                            {"start screen", text.substr(second), "screens: start"}};
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    EXPECT_LT(m.dump.find("stored settings ("), m.dump.find("game: ")) << "the game's part comes last";
    EXPECT_EQ(LineStarting(m.dump, "game: "), "game: level slot 3, main level 7, mode hide");
    EXPECT_EQ(LineStarting(m.dump, "scores: "), "scores: coins 90, keys 2, hiders left 6, match coins 0, caught 0");
    // The balance text shows the stored coins: it is written before the save file is read.
    EXPECT_EQ(LineStarting(m.dump, "texts: "), "texts: level \"关卡 7\", coins \"250\", keys \"2\"");
    EXPECT_EQ(LineStarting(m.dump, "screens:"), m.screens);
    EXPECT_EQ(LineStarting(m.dump, "record: "), "record: " + GameDataToJson(held));
  }
}

// Whatever the game changes in memory shows in the next dump, on its own line.
TEST_F(GameDump, EachPartFollowsWhatTheGameHoldsNow) {
  EarlierRun();
  Build(6.f);
  struct Case {
    const char* name;
    std::function<void(GameManagerH&, GameData&)> change;
    const char* prefix;
    std::string line;  // the whole line afterwards
  };
  const std::string kRecordPrefix = "record: ";
  const std::vector<Case> cases = {
      {"slot", [](GameManagerH& g, GameData&) { g.LevelNo = 11; }, "game: ",
       "game: level slot 11, main level 7, mode hide"},
      {"main level", [](GameManagerH&, GameData& r) { r.LevelNoMain = 23; }, "game: ",
       "game: level slot 11, main level 23, mode hide"},
      {"role", [](GameManagerH&, GameData&) { MatchTool::GameMode = 2; }, "game: ",
       "game: level slot 11, main level 23, mode seek"},
      {"match running", [](GameManagerH& g, GameData&) { g.GamePlay = true; }, "game: ",
       "game: level slot 11, main level 23, mode seek, match running"},
      {"win screen", [](GameManagerH& g, GameData&) { g.GamePlay = false, g.win = true; }, "game: ",
       "game: level slot 11, main level 23, mode seek, win screen"},
      {"coins", [](GameManagerH&, GameData& r) { r.Money = 4321; }, "scores: ",
       "scores: coins 4321, keys 2, hiders left 6, match coins 0, caught 0"},
      {"keys, hiders, match coins, caught",
       [](GameManagerH& g, GameData&) { g.Key = 5, g.EnemyScore = 3, g.wincoin = 45, g.DieScoreDis = 2; }, "scores: ",
       "scores: coins 4321, keys 5, hiders left 3, match coins 45, caught 2"},
      {"hud and win screen",
       [](GameManagerH& g, GameData&) { g.TargetPenal->SetActive(true), g.WinBg->SetActive(true); }, "screens:",
       "screens: start hud win"},
      {"start panel faded out, game over", [](GameManagerH& g, GameData&) {
         g.StartCanvas->setAlpha(0.f), g.WinBg->SetActive(false), g.OverBg->SetActive(true);
       },
       "screens:", "screens: hud game over"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(*gm, progress->record);
    EXPECT_EQ(LineStarting(Dump(), c.prefix), c.line);
  }
  // The record line is the record in memory, whatever the save file says.
  progress->record.skinno = 4;
  progress->record.skinData.Skin[4].isUnlock = true;
  EXPECT_EQ(LineStarting(Dump(), kRecordPrefix), kRecordPrefix + GameDataToJson(progress->record));
  EXPECT_NE(LineStarting(Dump(), kRecordPrefix).find(R"("Money":4321)"), std::string::npos);
}

TEST_F(GameDump, CharactersAreListedWhereTheyStandWhileShown) {
  Build(6.f);
  gm->Player_Main->transform().setPosition({12.34f, 0.f, -5.66f});
  std::string line = LineStarting(Dump(), "characters:");
  EXPECT_EQ(line.rfind("characters: " + gm->Player_Main->name() + " (12.3, -5.7) ", 0), 0u) << line;
  ASSERT_FALSE(gm->AiPlayer.empty());
  engine::GameObject& hider = *gm->AiPlayer.front();
  const std::string hiderName = " " + hider.name() + " (";
  EXPECT_NE(line.find(hiderName), std::string::npos) << line;
  hider.SetActive(false);
  line = LineStarting(Dump(), "characters:");
  EXPECT_EQ(line.find(hiderName), std::string::npos) << line;
}

}  // namespace
