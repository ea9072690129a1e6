/*
 * Gives test fixtures a wired game world and the helpers to run it and read it. SetUp prepares the
 * temporary folder's settings and a minimal initialRecord, which a test or derived fixture may
 * edit before Build copies it into the new scene. Boot then runs the first frame, and Step or
 * StepSeconds move time on from there. The scene objects belong to the world, and the fixture
 * holds plain pointers to them, so they end with that world. The folder and settings belong to the
 * fixture instead, so what one world stored is still there for the next Build in the same test.
 */
#pragma once
// StartScene: a small level scene wired by hand, enough for the game manager's start-up and
// the level placement: the record, the save manager, the seeker shop with three seekers, the
// skin shop's balance text, ten layouts, the placement object with the player, nine hiders,
// their start points, two portals and four pickup groups, the task table, and every screen
// object of the loading and start screens. Objects are wired while inactive and then woken,
// as the scene does it. Stepping is on the fixed 60 fps clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "actors/ai_movement.h"
#include "actors/floating_joystick.h"
#include "actors/player.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "engine/ui/ui.h"
#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "levels/level_set.h"
#include "levels/level_task_manager.h"
#include "levels/match_tool.h"
#include "progress/charater_manager.h"
#include "progress/progress_record.h"
#include "progress/save_and_load.h"
#include "progress/skin_manager.h"
#include "progress/stored_keys.h"
#include "sdk/global_object.h"
#include "tests/engine/storage/temp_dir.h"

namespace start_scene {

constexpr float kStep = 1.f / 60.f;

// Frames of the fixed clock in `seconds`.
inline int Frames(float seconds) { return static_cast<int>(std::lround(seconds * 60.f)); }

struct Options {
  bool storedSettings = true;      // false: a world without a store (kept in memory)
  bool levelManagerLast = false;   // the level manager woken after the game manager
};

class StartSceneTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStderrEnabled(false);
    // Made once for each test, not for each world, because Build only lends the pointer.
    settings = std::make_unique<engine::StoredSettings>(folder);
    // The least a loadable record has: ten skins, one prop, three seekers (0 owned).
    GameData& r = initialRecord;
    r.skinData.Skin.resize(10);
    r.skinData.Item.resize(1);
    r.newCharcter.Enemy_New.resize(3);
    r.newCharcter.Enemy_New[0].isUnlock = true;
    r.LevelNoMain = 1;
    r.Money = 100;
  }

  // The world goes first, while the settings it borrowed still exist. The other three calls put
  // back static state that outlives the fixture and would otherwise carry over into the next test
  // in the process.
  void TearDown() override {
    world.reset();
    GlobalObjectManager::Release();
    MatchTool::GameMode = 1;
    engine::Log::SetStderrEnabled(true);
  }

  std::string SavePath() const { return SaveFilePath(folder.path()); }
  // Encodes the record straight to the save path without needing a world, so a test can place a
  // save before it builds the scene.
  void WriteSave(const GameData& record) { testing_support::WriteRaw(SavePath(), EncodeSaveFile(record)); }

  // Components are added by the caller after this returns. Passing active as false therefore lets
  // a caller add and wire them before the object is switched on.
  engine::GameObject& Obj(const std::string& name, engine::GameObject* parent = nullptr, bool active = true) {
    engine::GameObject& o = world->CreateObject(name, parent ? &parent->transform() : nullptr);
    o.SetActive(active);
    return o;
  }
  engine::Text& TextObj(const std::string& name, const std::string& shown) {
    auto& t = Obj(name).AddComponent<engine::Text>();
    t.text = shown;
    return t;
  }

  // May be called again within a test. The lists are cleared because they are appended to below,
  // while the single pointers are simply overwritten. The order inside matters: BuildPlacement
  // creates the player, hiders and second seeker that BuildGameManager then hands to the game
  // manager.
  void Build(Options options = {}) {
    for (auto* list : {&seekers, &layouts, &hiders, &hiderStarts, &portals, &pickups}) list->clear();
    engine::WorldOptions w;
    w.persistentDataPath = folder.path();
    w.settings = options.storedSettings ? settings.get() : nullptr;
    world = std::make_unique<engine::World>(w);

    // Behaviour objects are wired asleep and woken at the end.
    std::vector<engine::GameObject*> wake;
    auto asleep = [&](const std::string& name) -> engine::GameObject& {
      engine::GameObject& o = Obj(name, nullptr, false);
      wake.push_back(&o);
      return o;
    };

    progress = &asleep("Progress").AddComponent<ProgressRecord>();
    // A copy, so changing initialRecord after Build no longer reaches the scene.
    progress->record = initialRecord;

    saves = &asleep("SaveAndLoad").AddComponent<SaveAndLoad>();
    // The save manager works on the record inside progress itself, so both see the same data.
    saves->gameData = &progress->record;

    shop = &asleep("CharaterManager").AddComponent<CharaterManager>();
    shop->data = progress;
    for (int i = 0; i < 3; ++i) {
      seekers.push_back(&Obj("Seeker" + std::to_string(i)));
      shop->NewCharcter.push_back(seekers.back());
    }

    skins = &asleep("SkinManager").AddComponent<SkinManager>();
    skins->gameData = progress;
    skins->CoinText = &TextObj("ShopCoinText", "-");

    tasks = &asleep("LevelTaskManager").AddComponent<LevelTaskManager>();
    tasks->Task.Task_Mange = {{10, 0}, {15, 1}, {20, 2}};

    placement = &asleep("LevelSet").AddComponent<LevelSet>();
    BuildPlacement();

    // Behaviours run in creation order within their execution order.
    auto addLevelManager = [&] {
      levels = &asleep("LevelManager").AddComponent<LevelManagerH>();
      engine::GameObject& layoutRoot = Obj("Layouts");
      // Names count from 1 and indexes from 0: LvelSelect[0] is Layout1 and LvelSelect[9] is
      // Layout10.
      for (int i = 0; i < 10; ++i) {
        layouts.push_back(&Obj("Layout" + std::to_string(i + 1), &layoutRoot));
        levels->LvelSelect.push_back(layouts.back());
      }
    };
    if (!options.levelManagerLast) addLevelManager();
    gm = &asleep("GameManager").AddComponent<GameManagerH>();
    BuildGameManager();
    if (options.levelManagerLast) addLevelManager();

    // The list is in creation order, so levelManagerLast moves the level manager behind the game
    // manager both in creation and in waking. The player is not in it, as BuildPlacement has
    // already switched it on.
    for (engine::GameObject* o : wake) o->SetActive(true);
  }

  void BuildPlacement() {
    LevelSet& p = *placement;
    playerObject = &Obj("Player", nullptr, false);
    player = &playerObject->AddComponent<Player>();
    playerObject->SetActive(true);
    p.PlayerMain = playerObject;
    p.playerpos = {1.f, 0.f, 2.f};
    p.EnemyPos = {-3.f, 0.f, 4.f};
    // The two sets of fields are numbered one apart, so the loop goes by array index and not by
    // field name: index 0 fills AiPlayer and AiPlayer_1_Pos, index 8 fills AiPlayer_8 and
    // AiPlayer_9_Pos.
    LevelSet::ObjectRef* hiderSlots[] = {&p.AiPlayer,   &p.AiPlayer_1, &p.AiPlayer_2, &p.AiPlayer_3, &p.AiPlayer_4,
                                         &p.AiPlayer_5, &p.AiPlayer_6, &p.AiPlayer_7, &p.AiPlayer_8};
    LevelSet::ObjectRef* startSlots[] = {&p.AiPlayer_1_Pos, &p.AiPlayer_2_Pos, &p.AiPlayer_3_Pos,
                                         &p.AiPlayer_4_Pos, &p.AiPlayer_5_Pos, &p.AiPlayer_6_Pos,
                                         &p.AiPlayer_7_Pos, &p.AiPlayer_8_Pos, &p.AiPlayer_9_Pos};
    engine::GameObject& starts = Obj("Starts");
    for (int i = 0; i < 9; ++i) {
      // Hiders 5..8 are the extra ones that join at higher main levels: asleep in the scene.
      engine::GameObject& hider = Obj("Hider" + std::to_string(i), nullptr, i < 5);
      auto& movement = hider.AddComponent<AiMovement>();
      movement.playerTarget = &Obj("Target" + std::to_string(i), nullptr, false);
      hiders.push_back(&hider);
      *hiderSlots[i] = &hider;
      engine::GameObject& start = Obj("Start" + std::to_string(i), &starts);
      // Each start gets its own position, such as (3, 0, -3) for index 3, so a hider's position
      // shows which start it was put on.
      start.transform().setPosition({float(i), 0.f, float(-i)});
      hiderStarts.push_back(&start);
      *startSlots[i] = &start;
    }
    for (int i = 0; i < 2; ++i) {
      portals.push_back(&Obj("Portal" + std::to_string(i)));
      p.PortalList.push_back(portals.back());
    }
    secondSeeker = &Obj("Enemy_2");
    p.Enemy_2 = secondSeeker;
    p.Enemy_Pos = &Obj("Enemy2Start", &starts);
    // Differs from every hider start, the nearest in number being (7, 0, -7).
    p.Enemy_Pos->transform().setPosition({7.f, 0.f, 7.f});
    LevelSet::ObjectRef* groups[] = {&p.Coin_Parent, &p.Coin_Parent1, &p.Speed_Power, &p.Power};
    const char* groupNames[] = {"Coins", "Coins1", "SpeedPowers", "Powers"};
    for (int g = 0; g < 4; ++g) {
      engine::GameObject& group = Obj(groupNames[g]);
      *groups[g] = &group;
      // One flat list over four groups of three: pickup c of group g is at g * 3 + c, so Powers0
      // is at index 9.
      for (int c = 0; c < 3; ++c) pickups.push_back(&Obj(std::string(groupNames[g]) + std::to_string(c), &group));
    }
  }

  // Needs BuildPlacement to have run, since it indexes hiders 0 to 8 and copies the player and
  // second seeker pointers.
  void BuildGameManager() {
    GameManagerH& g = *gm;
    g.gameData = progress;
    g.skinManager = skins;
    g.Skin = skins;
    g.Player_Main = playerObject;
    g.Enemy_2 = secondSeeker;
    g.LevelNo = 1;
    g.Key = 0;
    g.EnemyScore = 6;
    g.Speed = 90.f;
    // The split matches the active flags set in BuildPlacement: the five awake hiders go in
    // AiPlayer, the four sleeping ones in AiPlayerIncrement.
    for (int i = 0; i < 5; ++i) g.AiPlayer.push_back(hiders[i]);
    for (int i = 5; i < 9; ++i) g.AiPlayerIncrement.push_back(hiders[i]);
    engine::GameObject& ui = Obj("Canvas");
    auto child = [&](const std::string& name, bool active = true) -> engine::GameObject& {
      return Obj(name, &ui, active);
    };
    for (int i = 0; i < 9; ++i) g.complete_Img.push_back(&child("Complete" + std::to_string(i)));
    for (int i = 0; i < 3; ++i) g.loadingImages.push_back(&child("Loading" + std::to_string(i)));
    for (int i = 0; i < 2; ++i) g.Open_Box.push_back(&child("OpenBox" + std::to_string(i)));
    for (int i = 0; i < 10; ++i) g.CroseImgActiveList.push_back(&child("HiderIcon" + std::to_string(i)));
    g.LodingScreen_Panel = &child("LodingScreen_Panel", false);
    g.loding = &child("loding").AddComponent<engine::Slider>();
    g.StartCanvas = &child("StartCanvas").AddComponent<engine::CanvasGroup>();
    g.StartBG = &child("StartBG").AddComponent<engine::CanvasGroup>();
    g.Titel = &child("Titel");
    g.TitelGlow = &child("TitelGlow");
    g.TitelLine = &child("TitelLine");
    g.TapToSatrtImg = &child("TapToSatrtImg");
    g.SelectButton = &child("SelectButton");
    g.SettingButton = &child("SettingButton");
    // The dash marks a text that nothing has written yet, so a test can tell an untouched text
    // from one set to a number or to nothing.
    g.LevelText = &TextObj("LevelText", "-");
    g.MainCam = &child("MainCam");
    g.CmVcm1 = &child("CmVcm1", false);
    g.TargetPenal = &child("TargetPenal", false);
    g.EnemyScoreText = &TextObj("EnemyScoreText", "-");
    g.KeyText = &TextObj("KeyText", "-");
    g.coinText = &TextObj("coinText", "-");
    g.BonesCoinText = &TextObj("BonesCoinText", "-");
    g.WincoinText = &TextObj("WincoinText", "-");
    g.PlayAriaMonyText = &TextObj("PlayAriaMonyText", "-");
    g.RotateObject = &child("RotateObject");
    g.WinBg = &child("WinBg");
    g.GameWinBg = &child("GameWinBg");
    g.Kill = &child("Kill");
    g.Collect_Coin = &child("Collect_Coin");
    g.Multi = &child("Multi");
    g.Next_Button = &child("Next_Button");
    g.nidle = &child("nidle");
    g.rewardAmountText = &TextObj("rewardAmountText", "-");
  }

  // The first frame: every Start, so the game manager's start-up.
  void Boot() { world->Tick(kStep); }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) world->Tick(kStep);
  }
  void StepSeconds(float seconds) { Step(Frames(seconds)); }

  // Keeps a fixed order, so one comparison with four equal strings checks that the balance texts
  // agree. The skin shop's own CoinText is not among them.
  std::vector<std::string> BalanceTexts() const {
    return {gm->coinText->text, gm->BonesCoinText->text, gm->WincoinText->text, gm->PlayAriaMonyText->text};
  }
  std::vector<bool> Active(const std::vector<engine::GameObject*>& objects) const {
    std::vector<bool> out;
    for (auto* o : objects) out.push_back(o->activeSelf());
    return out;
  }
  // Entries are dereferenced unchecked, so each must refer to an existing object. The result keeps
  // the list's order, which lets tests compare it with a literal pattern.
  std::vector<bool> Active(const std::vector<engine::Ref<engine::GameObject>>& objects) const {
    std::vector<bool> out;
    for (const auto& o : objects) out.push_back(o->activeSelf());
    return out;
  }
  int CountActive(const std::vector<engine::Ref<engine::GameObject>>& objects) const {
    int n = 0;
    for (const auto& o : objects) n += o->activeSelf() ? 1 : 0;
    return n;
  }

  // Declaration order matters here: folder is opened inside dir by its initialiser, and members
  // are destroyed in reverse, so the directory outlasts everything that uses it.
  testing_support::TempDir dir;
  engine::DataFolder folder = engine::DataFolder::Open(dir / "files");
  std::unique_ptr<engine::StoredSettings> settings;
  GameData initialRecord;
  std::unique_ptr<engine::World> world;
  engine::LogCapture log;

  // These stay null until the first Build and must not be used after TearDown resets the world.
  ProgressRecord* progress = nullptr;
  SaveAndLoad* saves = nullptr;
  CharaterManager* shop = nullptr;
  SkinManager* skins = nullptr;
  LevelTaskManager* tasks = nullptr;
  LevelSet* placement = nullptr;
  LevelManagerH* levels = nullptr;
  GameManagerH* gm = nullptr;
  Player* player = nullptr;
  engine::GameObject* playerObject = nullptr;
  engine::GameObject* secondSeeker = nullptr;
  std::vector<engine::GameObject*> seekers, layouts, hiders, hiderStarts, portals, pickups;
};

}  // namespace start_scene
