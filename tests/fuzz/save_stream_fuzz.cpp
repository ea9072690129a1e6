// The save file reader, and the game started on what it read.
// Properties beyond "never crashes" (the sanitizers stop at any overflow in the game as well):
// - the stream reader accepts exactly the streams the writer makes;
// - a refused file changes nothing;
// - an accepted file leaves a record the game can index, and reads back to itself;
// - the game's scene started on an accepted file runs a few frames of a match, counts coins in,
//   settles the match, pays the win reward, moves on a level and buys in both shops, and its
//   balance never moves the wrong way: coins in never lower it, a purchase never raises it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "actors/pickups.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "game/game_manager.h"
#include "levels/hide_and_seek_select.h"
#include "levels/match_tool.h"
#include "progress/charater_manager.h"
#include "progress/game_data.h"
#include "progress/progress_record.h"
#include "progress/skin_manager.h"
#include "scene/scene.h"
#include "sdk/global_object.h"

namespace {

constexpr float kStep = 1.f / 60.f;
// Shop entries tried per list: enough for the authored shop, and a long list from the save
// does not make a run slow.
constexpr std::size_t kItemsTried = 16;

GameData Base() {
  GameData r;
  r.LevelNoMain = 1;
  r.skinData.Skin.assign(kMinSkins, {false, 100, 1, 0.f});
  r.skinData.Item.assign(6, {false, 100, 1, 0.f});
  r.newCharcter.Enemy_New.assign(kMinSeekers, {false, false, 5000, 1});
  r.skinno = 1;
  r.props_no = 1;
  return r;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

// A data folder of this process, made at the first run and removed at exit; each run writes
// its save file there anew.
class ScratchFolder {
 public:
  ScratchFolder() {
    // Memory-backed where there is such a folder: the game saves a dozen times a run, and each
    // save waits for the disk.
    std::error_code error;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "hideseek-fuzz-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr);
    root_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string DataFolder() const { return (root_ / "files").string(); }

 private:
  std::filesystem::path root_;
};

const std::string& DataFolder() {
  static const ScratchFolder scratch;
  static const std::string folder = scratch.DataFolder();
  return folder;
}

class Game {
 public:
  explicit Game(std::string_view save) {
    Check(engine::WriteFileAtomic(SaveFilePath(DataFolder()), save));
    engine::WorldOptions options;
    options.platform = engine::Platform::Headless;
    options.persistentDataPath = DataFolder();
    world_ = std::make_unique<engine::World>(options);
    engine::Input::Of(*world_);
    static const std::string assets = scene::AssetsDirectory();
    Check(scene::BuildGameScene(*world_, assets).ok());
    Tick(1);  // the start-up reads the save
    gm_ = GameManagerH::instanc;
    ProgressRecord* progress = world_->FindObjectOfType<ProgressRecord>(true);
    Check(gm_ && progress && gm_->skinManager && CharaterManager::Instance);
    record_ = &progress->record;
  }
  ~Game() {
    world_.reset();
    GlobalObjectManager::Release();
    MatchTool::GameMode = 1;
  }

  void Play() {
    if (gm_->hideAndSeekSelect) gm_->hideAndSeekSelect->Hide();
    Tick(3);

    // Coins in: a pickup counts its coins into the balance one by one, and its value into the
    // match's coins.
    if (engine::GameObject* coin = AnyCoin()) {
      const std::int32_t before = Money();
      gm_->CollectCoin(*coin);
      gm_->WinCoinDesplay(*coin);
      Tick(3);
      Check(Money() >= before);
    }
    gm_->CollectKey();
    gm_->EnemyScoreLos();
    gm_->AiPlayeReSpown();

    // The win: settlement, the meter, the multiplied reward, the next level.
    gm_->GameWin();
    gm_->win = true;
    Tick(1);
    gm_->StartCoroutine(gm_->ShowRewardCoin(gm_->rewardMoneyAmount));
    Tick(3);
    gm_->NextButton();
    Tick(1);

    BuyEverything();
  }

 private:
  void Tick(int frames) {
    for (int i = 0; i < frames; ++i) world_->Tick(kStep);
  }
  std::int32_t Money() const { return record_->Money; }

  engine::GameObject* AnyCoin() {
    Coins* coin = world_->FindObjectOfType<Coins>(true);
    return coin ? &coin->gameObject() : nullptr;
  }

  // Every item tapped, bought with coins, then asked for by video and granted it, as the reward
  // dispatcher grants a completed video (the videos the channel itself grants a frame later
  // find nothing pending any more).
  void BuyEverything() {
    SkinManager& skins = *gm_->skinManager;
    for (std::size_t i = 0; i < std::min(record_->skinData.Skin.size(), kItemsTried); ++i) {
      skins.OnSkinSelectButtonClick(static_cast<std::int32_t>(i));
      Buy([&] { skins.OnMonyButtonClick(); });
      skins.OnAdButtonClick();
      gm_->GiveSkinReward(RewardType::Skin);
    }
    for (std::size_t i = 0; i < std::min(record_->skinData.Item.size(), kItemsTried); ++i) {
      skins.OnPropsButtonClick(static_cast<std::int32_t>(i));
      Buy([&] { skins.OnPropsMonyButtonClick(); });
      skins.OnPropsAdButtonClick();
      gm_->GiveSkinReward(RewardType::Prop);
    }
    CharaterManager& seekers = *CharaterManager::Instance;
    for (std::size_t i = 0; i < std::min(record_->newCharcter.Enemy_New.size(), kItemsTried); ++i) {
      seekers.SelctPlayer(static_cast<std::int32_t>(i));
      Buy([&] { seekers.OnMonyButtonClick(); });
      seekers.OnAdButtonClick();
      seekers.OnRewardCharcter();
    }
    Tick(1);
  }

  template <class Press>
  void Buy(Press press) {
    const std::int32_t before = Money();
    press();
    Check(Money() <= before);
  }

  std::unique_ptr<engine::World> world_;
  GameManagerH* gm_ = nullptr;
  GameData* record_ = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetStderrEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const GameData base = Base();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  engine::StringStreamRead stream = engine::ReadStringStream(bytes);
  Check(stream.ok() == stream.error.empty());
  if (stream.ok()) {
    Check(engine::WriteStringStream(*stream.text) == bytes);
    Check(engine::IsValidUtf8(*stream.text));
  }

  GameData record = base;
  auto error = ApplySaveFile(bytes, record);
  if (error) {
    Check(record == base);
    return 0;
  }
  Check(!CheckLoadedGameData(record, base));
  GameData reset = record;
  ApplyResetValues(reset);  // the reset indexes seekers 1 and 2
  GameData again = base;
  Check(!ApplySaveFile(EncodeSaveFile(reset), again));
  Check(again == reset);

  Game(bytes).Play();
  return 0;
}
