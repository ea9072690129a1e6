#include <gtest/gtest.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "progress/save_and_load.h"
#include "progress/stored_keys.h"
#include "tests/engine/storage/temp_dir.h"
#include "tests/progress/progress_test_support.h"

using engine::LogCapture;
using engine::LogLevel;
using testing_support::ReadRaw;
using testing_support::TempDir;
using testing_support::WriteRaw;

namespace {

class SaveAndLoadTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStderrEnabled(false);
    settings = std::make_unique<engine::StoredSettings>(folder);
    NewWorld();
  }
  void TearDown() override {
    world.reset();
    engine::Log::SetStderrEnabled(true);
  }

  // A new app run: a new world over the same data folder; the old world's singletons go.
  void NewWorld(std::string dataPath = "-") {
    // The old world was given a raw pointer to the settings, so it has to go before they are
    // replaced. The new settings come from the folder, so a value that was set but not saved is
    // lost here, as in a real restart.
    world.reset();
    settings = std::make_unique<engine::StoredSettings>(folder);
    engine::WorldOptions options;
    // A lone "-" picks the fixture's own folder; other text, empty included, goes to the world as
    // it is.
    options.persistentDataPath = dataPath == "-" ? folder.path() : dataPath;
    options.settings = settings.get();
    world = std::make_unique<engine::World>(options);
  }

  // Fields are set before the object wakes, as the scene does it.
  template <class B, class Setup>
  B& Add(Setup setup) {
    auto& object = world->CreateObject("Save");
    // This must come before AddComponent: on an active object the component would wake at once,
    // with no record set for its load to fill.
    object.SetActive(false);
    auto& b = object.AddComponent<B>();
    setup(b);
    object.SetActive(true);
    return b;
  }
  SaveAndLoad& AddSaveAndLoad(GameData& record) {
    // The component keeps the address, so record must stay alive as long as the component uses it.
    // A readable save already on disk overwrites record during this call, unless another instance
    // came first.
    return Add<SaveAndLoad>([&](SaveAndLoad& s) { s.gameData = &record; });
  }

  std::string SavePath() const { return dir / "filesNookery.txt"; }
  void WriteSave(const GameData& r) { WriteRaw(SavePath(), EncodeSaveFile(r)); }

  // Members are built in this order and destroyed in reverse: dir must exist before folder opens a
  // path in it, and settings must outlast the world that points to them.
  TempDir dir;
  engine::DataFolder folder = engine::DataFolder::Open(dir / "files");
  std::unique_ptr<engine::StoredSettings> settings;
  std::unique_ptr<engine::World> world;
  LogCapture log;
};

TEST_F(SaveAndLoadTest, SaveFileLiesBesideTheDataFolder) {
  GameData record = Played();
  auto& save = AddSaveAndLoad(record);
  EXPECT_EQ(save.SavePath(), SavePath());
  save.SaveData();
  // Byte for byte what a reader of the stream format expects.
  EXPECT_EQ(ReadRaw(SavePath()), EncodeSaveFile(Played()));
  // The exact listing would also show a temporary file left behind by the write.
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"files", "filesNookery.txt"}));
  EXPECT_EQ(log.entries().size(), 0u);
}

TEST_F(SaveAndLoadTest, NoFileLeavesTheRecordAsItIs) {
  GameData record = Played();
  auto& save = AddSaveAndLoad(record);
  save.LoadData();
  EXPECT_EQ(record, Played());
  EXPECT_EQ(log.entries().size(), 0u);
}

TEST_F(SaveAndLoadTest, RecordSurvivesARestart) {
  {
    GameData record = Played();
    AddSaveAndLoad(record).SaveData();
  }
  NewWorld();
  EXPECT_EQ(SaveAndLoad::instance, nullptr);  // cleared with the old world
  GameData fresh = Authored();
  AddSaveAndLoad(fresh);  // loads at creation
  EXPECT_EQ(fresh, Played());
}

TEST_F(SaveAndLoadTest, OnlyTheFirstInstanceCounts) {
  GameData saved = Played();
  WriteSave(saved);
  GameData first = Authored();
  auto& one = AddSaveAndLoad(first);
  EXPECT_EQ(SaveAndLoad::instance, &one);
  EXPECT_EQ(first, Played());

  GameData second = Authored();
  AddSaveAndLoad(second);
  EXPECT_EQ(SaveAndLoad::instance, &one);
  EXPECT_EQ(second, Authored());  // it did not read the file
}

TEST_F(SaveAndLoadTest, ClearDataWithAFileWipesEverything) {
  // Each key in the list gets a value on disk, so one that ClearData() missed would turn up in the
  // empty checks below.
  for (std::string_view key : StoredKeys::All) settings->SetInt(key, 3);
  ASSERT_TRUE(settings->Save());
  GameData record = Played();
  auto& save = AddSaveAndLoad(record);
  save.SaveData();

  save.ClearData();

  EXPECT_FALSE(engine::FileExists(SavePath()));
  EXPECT_TRUE(settings->values().empty());
  EXPECT_TRUE(engine::StoredSettings(folder).values().empty());  // flushed to disk
  GameData expected = Played();
  ApplyResetValues(expected);
  EXPECT_EQ(record, expected);
  EXPECT_FALSE(engine::FileExists(SavePath()));  // the reset writes no file
}

// The save file is the gate: without one, ClearData() leaves the settings and the record alone,
// even though both hold progress.
TEST_F(SaveAndLoadTest, ClearDataWithoutAFileDoesNothing) {
  settings->SetInt(StoredKeys::LevelCount, 4);
  GameData record = Played();
  AddSaveAndLoad(record).ClearData();
  EXPECT_EQ(settings->GetInt(StoredKeys::LevelCount), 4);
  EXPECT_EQ(record, Played());
}

struct DamagedCase {
  const char* name;
  std::string bytes;
};

std::vector<DamagedCase> DamagedCases() {
  std::string good = EncodeSaveFile(Played());
  std::string notString = good;
  notString[17] = 0x01;
  return {
      {"truncated_header", good.substr(0, 5)},
      {"truncated_text", good.substr(0, 300)},
      {"wrong_record_type", notString},
      {"overlong_prefix", good.substr(0, 22) + "\xFF\xFF\xFF\xFF\xFF\x01" + good.substr(24)},
      {"invalid_utf8", engine::WriteStringStream("{\"Money\":\"\xFF\"}")},
      {"not_an_object", engine::WriteStringStream("[]")},
      {"wrong_field_type", engine::WriteStringStream(R"({"Money":1,"LevelNoMain":"9"})")},
      {"empty_file", ""},
  };
}

// The fixture already derives from testing::Test, so WithParamInterface adds just the parameter;
// TestWithParam would bring in a second Test base.
class SaveAndLoadDamaged : public SaveAndLoadTest,
                           public testing::WithParamInterface<DamagedCase> {};

TEST_P(SaveAndLoadDamaged, IsSetAsideAndTheGameGoesOn) {
  // The file has to be there before the component wakes, since the load at waking is the one under
  // test. Its bytes move to the .unreadable name, which frees the normal name for the save further
  // down.
  WriteRaw(SavePath(), GetParam().bytes);
  GameData record = Played();
  auto& save = AddSaveAndLoad(record);

  EXPECT_EQ(record, Played());
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_FALSE(engine::FileExists(SavePath()));
  EXPECT_EQ(ReadRaw(SavePath() + ".unreadable"), GetParam().bytes);

  save.LoadData();  // the later reads of the run find nothing and stay quiet
  EXPECT_EQ(log.entries().size(), 1u);

  record.Money = 77;
  save.SaveData();
  EXPECT_EQ(ReadRaw(SavePath() + ".unreadable"), GetParam().bytes);
  GameData back = Authored();
  ASSERT_FALSE(ApplySaveFile(ReadRaw(SavePath()), back));
  EXPECT_EQ(back.Money, 77);
}

INSTANTIATE_TEST_SUITE_P(Table, SaveAndLoadDamaged, testing::ValuesIn(DamagedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveAndLoadTest, EveryDamagedSaveIsKeptAside) {
  GameData record = Played();
  auto& save = AddSaveAndLoad(record);
  WriteRaw(SavePath(), "first damage");
  save.LoadData();
  WriteRaw(SavePath(), "second damage");
  save.LoadData();
  EXPECT_EQ(ReadRaw(SavePath() + ".unreadable"), "first damage");
  EXPECT_EQ(ReadRaw(SavePath() + ".unreadable.2"), "second damage");
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2);
  EXPECT_NE(log.entries().back().text.find("set aside as " + SavePath() + ".unreadable.2"), std::string::npos)
      << log.entries().back().text;
  EXPECT_EQ(record, Played());
}

// A save that can be neither read nor set aside stays as it is for the whole run: no save
// writes over it, later reads stay quiet, and one line says so.
TEST_F(SaveAndLoadTest, ASaveThatCannotBeSetAsideIsNeverReplaced) {
  const std::string damaged = EncodeSaveFile(Played()).substr(0, 40);
  WriteRaw(SavePath(), damaged);
  std::filesystem::create_directory(SavePath() + ".unreadable");
  GameData record = Authored();
  auto& save = AddSaveAndLoad(record);
  EXPECT_EQ(record, Authored());
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_NE(log.entries()[0].text.find("keeping the progress in memory"), std::string::npos);

  record.Money = 77;
  save.SaveData();
  save.LoadData();
  save.SaveData();
  EXPECT_EQ(ReadRaw(SavePath()), damaged);
  EXPECT_EQ(record.Money, 77);
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"files", "filesNookery.txt", "filesNookery.txt.unreadable"}));

  NewWorld();  // the next run finds it as it was, and says so again
  GameData next = Authored();
  AddSaveAndLoad(next);
  EXPECT_EQ(ReadRaw(SavePath()), damaged);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 2);
}

// What the game writes for a player who owns every skin and prop loads whole.
TEST_F(SaveAndLoadTest, ASaveWithEveryItemOwnedLoads) {
  GameData owner = Played();
  for (auto* list : {&owner.skinData.Skin, &owner.skinData.Item})
    for (SkinData::Data& item : *list) item.isUnlock = true;
  owner.skinno = static_cast<std::int32_t>(owner.skinData.Skin.size());
  owner.props_no = static_cast<std::int32_t>(owner.skinData.Item.size());
  WriteSave(owner);
  GameData record = Authored();
  AddSaveAndLoad(record);
  EXPECT_EQ(record, owner);
  EXPECT_EQ(log.entries().size(), 0u);
  EXPECT_EQ(ReadRaw(SavePath()), EncodeSaveFile(owner));
}

// Values out of range are brought into range with one warning for the run (the game reads the
// file three times at start-up), and the rest of the record is kept.
TEST_F(SaveAndLoadTest, IndicesOutOfRangeLoadWithOneWarning) {
  GameData odd = Played();
  odd.mat = 99;
  odd.props_no = -4;
  WriteSave(odd);
  GameData record = Authored();
  auto& save = AddSaveAndLoad(record);
  save.LoadData();
  save.LoadData();
  GameData expected = Played();
  expected.mat = 0;
  expected.props_no = 1;
  EXPECT_EQ(record, expected);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
  EXPECT_NE(log.entries()[0].text.find("mat 99 -> 0, props_no -4 -> 1"), std::string::npos)
      << log.entries()[0].text;
  EXPECT_FALSE(std::filesystem::exists(SavePath() + ".unreadable"));
}

// ---- Reading in bounded memory ------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Large blocks are mapped on their own and unmapped when freed, never kept in the heap, so that
// in a child under an address-space limit a large allocation really needs new address space
// (whatever large blocks the tests before it freed).
[[maybe_unused]] const bool kLargeBlocksMapped = mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1;

// Runs body in a child process whose address space may grow by at most `extra` bytes; true when
// body returned true. The child's files stay for the caller to check. (An address-space limit
// and the address sanitizer's shadow memory do not mix: callers skip the limit under it.)
bool InChildWithin(std::size_t extra, const std::function<bool()>& body) {
  pid_t child = fork();
  if (child == 0) {
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    struct rlimit limit {};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + extra;
    bool ok = false;
    if (setrlimit(RLIMIT_AS, &limit) == 0) {
      try {
        ok = body();
      } catch (...) {
      }
    }
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A save of nothing but open brackets, just under the size limit, is refused at once in a few
// times its own size, set aside, and the game saves afresh.
TEST_F(SaveAndLoadTest, ABracketBombIsRefusedInBoundedMemoryAndSetAside) {
  const std::string bomb = engine::WriteStringStream(std::string(engine::kMaxReadBytes - 64, '['));
  WriteRaw(SavePath(), bomb);
  GameData record = Played();
  auto load = [&] {
    AddSaveAndLoad(record).SaveData();  // reads at creation
    return record == Played() && log.CountContaining("nested deeper than") == 1 &&
           log.entries().size() == 1;
  };
  if (kAddressSanitizer) {
    EXPECT_TRUE(load());
  } else {
    EXPECT_TRUE(InChildWithin(std::size_t{256} << 20, load));
  }
  EXPECT_TRUE(ReadRaw(SavePath() + ".unreadable") == bomb) << "the bomb was not set aside as it was";
  GameData back = Authored();
  ASSERT_FALSE(ApplySaveFile(ReadRaw(SavePath()), back));
  EXPECT_EQ(back, Played());
}

// Whatever stops a read (here the memory for the file's bytes runs out) sets the save aside
// before any save can write over it.
TEST_F(SaveAndLoadTest, AnExceptionWhileReadingSetsTheSaveAside) {
  if (kAddressSanitizer) GTEST_SKIP() << "needs an address-space limit";
  std::string json = GameDataToJson(Played());
  json.insert(json.size() - 1, R"(,"padding":")" + std::string(std::size_t{12} << 20, ' ') + "\"");
  const std::string save = engine::WriteStringStream(json);
  WriteRaw(SavePath(), save);
  GameData record = Authored();
  auto load = [&] {
    AddSaveAndLoad(record).SaveData();
    return record == Authored() && log.CountContaining("reading failed") == 1 &&
           log.entries().size() == 1;
  };
  EXPECT_TRUE(InChildWithin(std::size_t{4} << 20, load));
  EXPECT_TRUE(ReadRaw(SavePath() + ".unreadable") == save) << "the save was not set aside as it was";
  GameData back = Played();
  ASSERT_FALSE(ApplySaveFile(ReadRaw(SavePath()), back));
  EXPECT_EQ(back, Authored());
}

TEST_F(SaveAndLoadTest, FailedWriteKeepsTheOldSave) {
  GameData record = Played();
  auto& save = AddSaveAndLoad(record);
  save.SaveData();
  const std::string before = ReadRaw(SavePath());

  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write returns an error instead, and SaveData() has to cope with that.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit drops, so it can be raised again without extra rights. The encoded record
  // is far longer than 64 bytes and can't be written whole.
  small.rlim_cur = 64;  // as good as a full disk
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  record.Money = 5;
  save.SaveData();
  // The limit goes back before the signal handler; the other way round, a large write in between
  // would end the test run. Both settings hold for the whole process, so later tests depend on
  // this.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(ReadRaw(SavePath()), before);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(record.Money, 5);  // the game goes on with what it has
}

TEST_F(SaveAndLoadTest, WithoutAUsableDataFolderProgressStaysInMemory) {
  // A plain file stands where a parent folder is needed, so Open() can't create the path and falls
  // back to memory.
  WriteRaw(dir / "blocker", "");
  engine::DataFolder unusable = engine::DataFolder::Open(dir / "blocker/files");
  ASSERT_TRUE(unusable.inMemory());
  NewWorld(unusable.path());
  GameData record = Played();
  auto& save = AddSaveAndLoad(record);
  save.SaveData();
  save.LoadData();
  save.ClearData();
  EXPECT_EQ(save.SavePath(), "");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"blocker", "files"}));
  EXPECT_EQ(record, Played());
  EXPECT_EQ(log.entries().size(), 1u);  // the folder's own error line, nothing per save
}

TEST_F(SaveAndLoadTest, SpaceKeyClearsTheProgress) {
  GameData record = Played();
  auto& save = AddSaveAndLoad(record);
  save.SaveData();
  settings->SetInt(StoredKeys::Coin, 1234);
  Add<ResetGameData>([&](ResetGameData& r) { r.gamedata = &record; });

  world->Tick(1 / 60.f);
  // A different key goes first to show that a key press as such clears nothing.
  engine::Input::Of(*world).InjectKeyDown("A");
  world->Tick(1 / 60.f);
  EXPECT_TRUE(engine::FileExists(SavePath()));
  EXPECT_EQ(record, Played());

  engine::Input::Of(*world).InjectKeyDown("Space");
  world->Tick(1 / 60.f);
  EXPECT_FALSE(engine::FileExists(SavePath()));
  EXPECT_FALSE(settings->HasKey(StoredKeys::Coin));
  EXPECT_EQ(record.Money, 0);
  EXPECT_EQ(record.skinno, 1);
}

TEST_F(SaveAndLoadTest, ResetZeroesCoinsButNotTheFile) {
  GameData record = Played();
  AddSaveAndLoad(record).SaveData();
  settings->SetInt(StoredKeys::Coin, record.Money);
  auto& reset = Add<ResetGameData>([&](ResetGameData& r) { r.gamedata = &record; });

  reset.Reset();
  EXPECT_EQ(record.Money, 0);
  // The default of -1 tells a stored 0 from a missing key: Reset() writes a zero, where
  // ClearData() removes the key.
  EXPECT_EQ(engine::StoredSettings(folder).GetInt(StoredKeys::Coin, -1), 0);  // flushed

  // Next app start: the file brings the coins back; "Coin" stays 0 until coins change.
  NewWorld();
  GameData next = Authored();
  AddSaveAndLoad(next);
  EXPECT_EQ(next.Money, Played().Money);
  EXPECT_EQ(settings->GetInt(StoredKeys::Coin, -1), 0);
}

TEST(StoredKeys, MirrorStoresAndReadsBack) {
  engine::StoredSettings s;
  std::int32_t money = 10;
  // This has to run before Mirror(), while the key is still missing. Mirror() then sets the field
  // and the stored value together, so both read 25.
  ReadBack(s, StoredKeys::Coin, money);  // missing key: the field stays
  EXPECT_EQ(money, 10);
  Mirror(s, StoredKeys::Coin, money, 25);
  EXPECT_EQ(money, 25);
  EXPECT_EQ(s.GetInt(StoredKeys::Coin), 25);
}

}  // namespace
