#pragma once
// MatchSceneTest: the hand-wired start scene (start_scene.h) with what the end of a match and
// the move to the next level use: the match timer, the main seeker (an Enenmy with animator,
// disabled agent, off-screen indicator and camera), the player's animator and camera, the
// HUD's cross marks, three key pickups, the win and game-over screens (holders hidden, parts at
// scale 0), the key popup, the skin-progress displays, the sounds, and (unless asked not to)
// the advert placements and the analytics object.
//
// BootToStartScreen() runs the start-up and the loading screen up to the start screen;
// StartMatch(role) leaves the scene as a running match of that role would (role selection's
// own code is not used). Times are steps of the fixed 60 fps clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "actors/enenmy.h"
#include "actors/timer.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/camera/camera.h"
#include "engine/effects/effects.h"
#include "engine/nav/nav_mesh_agent.h"
#include "levels/hide_and_seek_select.h"
#include "sdk/ad_placements.h"
#include "sdk/data_manager.h"
#include "sdk/event_manager.h"
#include "sdk/sdk_manager.h"
#include "tests/game/start_scene.h"

namespace match_scene {

using start_scene::Frames;

enum class Role { Hide, Seek };
// The three ways from the end of a match to the next start screen.
enum class Move { Next, Skip, Restart };

struct MatchOptions {
  bool adverts = true;  // false: no AdDemo, MaxADManager or DataManager in the scene
};

// Counts the client event that settles a match.
struct SettlementListener : IClientEventListener {
  int gameOvers = 0;
  void OnClientEventHandler(ClientEventType type, const ClientEventArgs&) override {
    if (type == ClientEventType::GameOver) ++gameOvers;
  }
};

class MatchSceneTest : public start_scene::StartSceneTest {
 protected:
  void TearDown() override {
    EventManager::Instance()->UnRegisterClientEventListener(ClientEventType::GameOver, &settlements);
    start_scene::StartSceneTest::TearDown();
  }

  void BuildMatch(MatchOptions options = {}) {
    Build();
    GameManagerH& g = *gm;
    engine::GameObject& ui = Obj("MatchCanvas");
    auto part = [&](const std::string& name, bool active = true, float scale = 1.f) -> engine::GameObject& {
      engine::GameObject& o = Obj(name, &ui, active);
      o.transform().setLocalScale(engine::Vec3(scale));
      return o;
    };

    timer = &Obj("Timer").AddComponent<Timer>();
    g.timer = timer;
    g.timerscript = timer;
    fill = &Obj("TimeFill");

    BuildSeeker(*seekers[0]);
    playerAnimator = &playerObject->AddComponent<engine::Animator>();
    playerAnimator->SetController(PlayerController());
    player->ani = playerAnimator;
    player->Playercam = &Obj("Playercam");

    for (int i = 0; i < 10; ++i) g.Crose_Img.push_back(&part("Crose" + std::to_string(i), false));
    for (int i = 0; i < 3; ++i) g.Keys.push_back(&Obj("Key" + std::to_string(i)));
    g.GamePlayBg = &part("GamePlayBg").AddComponent<engine::CanvasGroup>();
    g.playBg = &part("playBg", false);
    g.objNextBtn = &part("objNextBtn");
    g.WinParti = &part("WinParti").AddComponent<engine::ParticleSystem>();
    g.LevelCoinCollect = &TextObj("LevelCoinCollect", "-");
    g.LevelDieScoreDis = &TextObj("LevelDieScoreDis", "-");
    g.OverBg = &part("OverBg", false);
    g.GameOverBg = &part("GameOverBg", true, 0.f);
    g.killd = &part("killd", true, 0.f);
    g.faile = &part("faile", true, 0.f);
    g.Killd2 = &part("Killd2", true, 0.f);
    g.faile2 = &part("faile2", true, 0.f);
    g.SkipButton = &part("SkipButton", true, 0.f);
    g.Play_Button_Game_Over = &part("Play_Button_Game_Over", true, 0.f);
    g.KeyPopUpBg = &part("KeyPopUpBg", false);
    g.KeyPopUpScreen = &part("KeyPopUpScreen", true, 0.f);
    for (int i = 0; i < 10; ++i) g.skinData.Skin.push_back({&part("SkinFill" + std::to_string(i), false)});
    g.skinData.Props.push_back({&part("PropFill0", false)});

    world->System<engine::AudioSystem>().DefineClip("Win", 2.f);
    world->System<engine::AudioSystem>().DefineClip("Lose", 1.6f);
    g.My_Sound = &Obj("Sounds").AddComponent<engine::AudioSource>();
    g.Win_Sound = "Win";
    g.Lose_Sound = "Lose";

    select = &Obj("HideAndSeekSelect").AddComponent<HideAndSeekSelect>();
    select->BonesLevelCoin = &part("BonesLevelCoin");
    g.hideAndSeekSelect = select;

    if (options.adverts) {
      Obj("AdDemo").AddComponent<AdDemo>();
      Obj("MaxADManager").AddComponent<MaxADManager>();
      Obj("DataManager").AddComponent<DataManager>();
    }
    EventManager::Instance()->RegisterClientEventListener(ClientEventType::GameOver, &settlements);
  }

  // Ends the world of one case of a table, so that the next case builds afresh: no save file,
  // no stored setting, a fresh event bus.
  void EndCase() {
    EventManager::Instance()->UnRegisterClientEventListener(ClientEventType::GameOver, &settlements);
    settlements.gameOvers = 0;
    world.reset();
    GlobalObjectManager::Release();
    std::filesystem::remove(SavePath());
    settings->DeleteAll();
    log.Clear();
  }

  // The start-up, then the loading screen's 4 s and the start screen's entry.
  void BootToStartScreen() {
    Boot();
    StepSeconds(4.6f);
  }

  void StartMatch(Role role) {
    player->player_state = role == Role::Hide ? SelctPlayer::PLAYER : SelctPlayer::AIPLAYER;
    seeker->playerState = role == Role::Hide ? Seeker::EnemyPlayer::ENENMY : Seeker::EnemyPlayer::PLAYER;
    player->playerplay = true;
    timer->gametime = true;
    timer->filltween = engine::TweenScale(fill->transform(), 2.f, 30.f);
    gm->GamePlay = true;
    gm->TargetPenal->SetActive(true);
    gm->playBg->SetActive(true);
  }

  // Ends a hide match the way the move needs (a win for Next, a game over for Skip and
  // Restart) and waits until the move's button is on the screen.
  void EndMatchFor(Move move) {
    StartMatch(Role::Hide);
    if (move == Move::Next) {
      gm->GameWin();
      gm->win = true;
      StepSeconds(7.5f);
    } else {
      gm->GameOver();
      StepSeconds(4.6f);
    }
  }
  // Presses the move's button (the skip's video is granted at once).
  void Take(Move move) {
    switch (move) {
      case Move::Next: gm->OnNextLevelBtnClick(); break;
      case Move::Skip: gm->OnSkipButtonClick(); break;
      case Move::Restart: gm->RestartScene(); break;
    }
  }

  static float ScaleOf(const engine::Ref<engine::GameObject>& object) { return object->transform().localScale().x; }

  // Steps until every object has begun to grow (or `seconds` have passed) and gives, for each,
  // the seconds after the call at which its scale first left 0 (-1: it never did).
  std::vector<float> GrowthStarts(const std::vector<engine::Ref<engine::GameObject>>& objects, float seconds) {
    std::vector<float> starts(objects.size(), -1.f);
    for (int frame = 1; frame <= Frames(seconds); ++frame) {
      Step(1);
      for (std::size_t i = 0; i < objects.size(); ++i)
        if (starts[i] < 0.f && ScaleOf(objects[i]) != 0.f) starts[i] = static_cast<float>(frame) / 60.f;
    }
    return starts;
  }

  // The record the save file holds now.
  GameData Saved() const {
    GameData read = initialRecord;
    auto error = ApplySaveFile(testing_support::ReadRaw(SavePath()), read);
    EXPECT_FALSE(error) << *error;
    return read;
  }
  bool SaveExists() const { return std::filesystem::exists(SavePath()); }

  SDKManager& sdk() { return *SDKManager::Instance(); }
  int SoundsPlayed(const std::string& clip) { return world->System<engine::AudioSystem>().silent()->Count(clip); }

  // The layouts shown, by slot (1-based).
  std::vector<int> ShownSlots() const {
    std::vector<int> shown;
    for (std::size_t i = 0; i < layouts.size(); ++i)
      if (layouts[i]->activeSelf()) shown.push_back(static_cast<int>(i) + 1);
    return shown;
  }

  Timer* timer = nullptr;
  engine::GameObject* fill = nullptr;  // what the timer's fill tween moves
  Enenmy* seeker = nullptr;
  engine::Animator* seekerAnimator = nullptr;
  engine::OffScreenIndicator* indicator = nullptr;
  engine::Animator* playerAnimator = nullptr;
  HideAndSeekSelect* select = nullptr;
  SettlementListener settlements;

 private:
  static std::shared_ptr<const engine::AnimatorController> PlayerController() {
    auto c = std::make_shared<engine::AnimatorController>();
    c->name = "Player";
    c->entry = "Idel";
    c->AddState("Idel").On("RunPlayer", "RunPlayer");
    c->AddState("RunPlayer").On("Idel", "Idel");
    c->AddState("WinPlayer").On("Idel", "Idel");
    c->AnyState("WinPlayer", "WinPlayer", false);
    return c;
  }
  static std::shared_ptr<const engine::AnimatorController> SeekerController() {
    auto c = std::make_shared<engine::AnimatorController>();
    c->name = "Seeker";
    c->entry = "Idle";
    c->AddState("Idle").On("Walk", "Walk");
    c->AddState("Walk").On("Idle", "Idle");
    c->AddState("Win").On("Idle", "Idle");
    c->AnyState("Win", "Win", false);
    return c;
  }

  // The seeker of record entry 0, which the start-up makes Enemy_Player.
  void BuildSeeker(engine::GameObject& o) {
    o.SetActive(false);
    o.AddComponent<engine::NavMeshAgent>().setEnabled(false);
    seekerAnimator = &o.AddComponent<engine::Animator>();
    seekerAnimator->SetController(SeekerController());
    indicator = &o.AddComponent<engine::OffScreenIndicator>();
    indicator->setEnabled(false);
    seeker = &o.AddComponent<Enenmy>();
    seeker->anim = seekerAnimator;
    seeker->timer = timer;
    seeker->speed = 20;
    seeker->Enemycam = &Obj("Enemycam");
    o.SetActive(true);
  }
};

}  // namespace match_scene
