// A save cut short by a crash must leave a file that reads back to one of the records that were
// saved (a child process saves in a loop and is killed, SIGKILL, at random moments), and the
// stored progress values must reach the disk with every save, not only at quit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
#include <string_view>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "progress/save_and_load.h"
#include "progress/stored_keys.h"
#include "tests/engine/storage/temp_dir.h"
#include "tests/progress/progress_test_support.h"

namespace {

// Every field depends on i, so a file mixing two saves would not match any one of them. The
// lists change length too, so the length prefix and the text length change between saves.
GameData RecordFor(const GameData& base, std::int32_t i) {
  GameData r = base;
  r.Money = i;
  r.PushNo = i * 7;
  r.LevelNoMain = 1 + i % 50;
  r.skinData.Skin[1].fillAmount = static_cast<float>(i % 20) * 0.05f;
  r.is_SkinDemo = i % 2;
  for (int extra = 0; extra < i % 4; ++extra) r.skinData.Skin.push_back({false, i, extra, 0.5f});
  return r;
}

[[noreturn]] void SaveForever(const std::string& folderPath, const GameData& base, int ready,
                              std::int32_t first) {
  engine::Log::SetStderrEnabled(false);
  engine::StoredSettings settings(engine::DataFolder::Open(folderPath));
  engine::WorldOptions options;
  options.persistentDataPath = folderPath;
  options.settings = &settings;
  engine::World world(options);
  GameData record = base;
  auto& object = world.CreateObject("Save");
  object.SetActive(false);
  auto& save = object.AddComponent<SaveAndLoad>();
  save.gameData = &record;
  object.SetActive(true);
  char byte = 1;
  if (write(ready, &byte, 1) != 1) _exit(2);
  for (std::int32_t i = first;; ++i) {
    record = RecordFor(base, i);
    save.SaveData();
    settings.SetInt(StoredKeys::Coin, i);
    settings.Save();
  }
}

TEST(CrashSafety, KilledSavesLeaveAWholeRecord) {
  testing_support::TempDir dir;
  const std::string folderPath = dir / "files";
  const std::string savePath = SaveFilePath(folderPath);
  const GameData base = Authored();
  engine::DataFolder folder = engine::DataFolder::Open(folderPath);
  ASSERT_FALSE(folder.inMemory());
  ASSERT_TRUE(engine::WriteFileAtomic(savePath, EncodeSaveFile(RecordFor(base, 0))));

  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> delayMicros(0, 12000);
  std::set<std::int32_t> seen;
  constexpr int kRounds = 120;
  for (int round = 0; round < kRounds; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    std::int32_t first = 1 + round * 100000;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      SaveForever(folderPath, base, pipeFds[1], first);
    }
    close(pipeFds[1]);
    char byte = 0;
    ASSERT_EQ(read(pipeFds[0], &byte, 1), 1);
    close(pipeFds[0]);
    usleep(static_cast<useconds_t>(delayMicros(rng)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped on its own: " << status;

    engine::FileRead read = engine::ReadWholeFile(savePath);
    ASSERT_TRUE(read.ok()) << "round " << round << ": no save file";
    GameData loaded = base;
    auto error = ApplySaveFile(read.bytes, loaded);
    ASSERT_FALSE(error) << "round " << round << ": " << *error;
    ASSERT_EQ(loaded, RecordFor(base, loaded.Money)) << "round " << round;
    seen.insert(loaded.Money);

    engine::FileRead stored = engine::ReadWholeFile(folderPath + "/settings.txt");
    if (stored.status != engine::FileRead::Status::Missing) {
      ASSERT_TRUE(stored.ok());
      ASSERT_TRUE(engine::ParseSettingsFile(stored.bytes).values) << "round " << round;
    }
  }
  // The kills landed at different moments, not all before the first save.
  EXPECT_GT(seen.size(), kRounds / 2u);
}

// Start-up takes the level, coins and keys from the stored settings after the save file, so
// they must reach the disk with the save: a run that saves and then dies without quitting
// (here: the world and the store are dropped, nothing is flushed) must not leave the stored
// values of an earlier run to win over its save.
TEST(CrashSafety, TheStoredProgressReachesTheDiskWithTheSave) {
  engine::Log::SetStderrEnabled(false);
  testing_support::TempDir dir;
  const std::string folderPath = dir / "files";
  struct Stored {
    std::string_view key;
    std::int32_t before, saved;
  };
  const Stored progress[] = {{StoredKeys::MainLevel, 3, 12}, {StoredKeys::LevelNo, 3, 2},
                             {StoredKeys::LevelComplete, 2, 1}, {StoredKeys::Coin, 40, 950},
                             {StoredKeys::Key, 0, 2}};
  {
    engine::StoredSettings earlier(engine::DataFolder::Open(folderPath));
    for (const Stored& s : progress) earlier.SetInt(s.key, s.before);
    ASSERT_TRUE(earlier.Save());  // an earlier run that quit
  }
  {
    engine::StoredSettings settings(engine::DataFolder::Open(folderPath));
    engine::WorldOptions options;
    options.persistentDataPath = folderPath;
    options.settings = &settings;
    engine::World world(options);
    GameData record = Authored();
    auto& object = world.CreateObject("Save");
    object.SetActive(false);
    auto& save = object.AddComponent<SaveAndLoad>();
    save.gameData = &record;
    object.SetActive(true);
    std::int32_t field = 0;
    for (const Stored& s : progress) Mirror(settings, s.key, field, s.saved);
    record.LevelNoMain = 12;
    record.Money = 950;
    save.SaveData();
  }
  engine::StoredSettings next(engine::DataFolder::Open(folderPath));
  for (const Stored& s : progress) EXPECT_EQ(next.GetInt(s.key, -1), s.saved) << s.key;
  engine::Log::SetStderrEnabled(true);
}

}  // namespace
