#pragma once
// RoleScene: the small start scene with what a match start touches added to it: a navigation
// agent on the player, on every hider and on both seekers; the Enenmy behaviour on the shop's
// seekers (each with its own camera) and the EnemyAiPlayer on Enemy_2; the match timer, the
// HUD objects of the intro, the floating joystick, the two special-level popups, the advert
// placements and the HideAndSeekSelect behaviour. Open() boots it and waits until the start
// screen's role buttons have grown in, as a player would. Heard records what the role offers
// send on the event bus.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "actors/enemy_ai_player.h"
#include "actors/enenmy.h"
#include "actors/floating_joystick.h"
#include "actors/timer.h"
#include "engine/log/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/random/random.h"
#include "engine/ui/ui.h"
#include "levels/hide_and_seek_select.h"
#include "sdk/ad_placements.h"
#include "sdk/event_manager.h"
#include "sdk/sdk_manager.h"
#include "tests/game/start_scene.h"

namespace role_scene {

using start_scene::Frames;

// The role buttons are fully grown 6 s after boot (4 s loading, the title's 0.5 s, a 1 s
// wait, then a 0.5 s growth); a little more leaves a margin.
constexpr float kStartScreenReady = 6.5f;

// Hears what the role offers send, in order ("OpenLevelTipPanel 1": a type and its integer
// argument, if any).
class Heard : public IClientEventListener {
 public:
  Heard() {
    for (ClientEventType type : kTypes) EventManager::Instance()->RegisterClientEventListener(type, this);
  }
  ~Heard() override {
    for (ClientEventType type : kTypes) EventManager::Instance()->UnRegisterClientEventListener(type, this);
  }
  void OnClientEventHandler(ClientEventType type, const ClientEventArgs& param) override {
    std::string text = ClientEventTypeName(type);
    if (auto arg = ClientEventArgInt(param, 0)) text += " " + std::to_string(*arg);
    events.push_back(text);
  }
  std::vector<std::string> events;

 private:
  static constexpr ClientEventType kTypes[] = {ClientEventType::HidenProp, ClientEventType::SetTimer,
                                               ClientEventType::OpenLevelTipPanel, ClientEventType::OpenLevelTipPanel2,
                                               ClientEventType::ShowPowerTime};
};

class RoleScene : public start_scene::StartSceneTest {
 protected:
  // Slot and main level the start-up reads from the stored settings.
  void Open(std::int32_t slot = 1, std::int32_t mainLevel = 1) {
    settings->SetInt(StoredKeys::LevelNo, slot);
    settings->SetInt(StoredKeys::MainLevel, mainLevel);
    Build();
    AddMatchPieces();
    Boot();
    StepSeconds(kStartScreenReady);
    log.Clear();
  }

  void AddMatchPieces() {
    timerObject = &Obj("Timer", nullptr, false);
    timer = &timerObject->AddComponent<::Timer>();
    gm->Timer = timerObject;
    gm->timer = timer;
    gm->timerscript = timer;

    for (std::size_t i = 0; i < seekers.size(); ++i) {
      seekers[i]->AddComponent<engine::NavMeshAgent>();
      auto& seeker = seekers[i]->AddComponent<Enenmy>();
      seeker.timer = timer;
      seeker.speed = 5;
      seeker.Enemycam = &Obj("Enemycam" + std::to_string(i), nullptr, false);
    }
    secondSeeker->AddComponent<engine::NavMeshAgent>();
    second = &secondSeeker->AddComponent<EnemyAiPlayer>();
    second->timer = timer;
    second->speed = 5;

    playerObject->AddComponent<engine::NavMeshAgent>();
    player->timer = timer;
    player->Playercam = &Obj("Playercam", nullptr, false);
    for (engine::GameObject* hider : hiders) {
      auto& agent = hider->AddComponent<engine::NavMeshAgent>();
      hider->GetComponent<AiMovement>()->agent = &agent;
    }

    gm->playBg = &Obj("playBg", nullptr, false);
    gamePlayBg = &Obj("GamePlayBg").AddComponent<engine::CanvasGroup>();
    gamePlayBg->setAlpha(0.f);
    gamePlayBg->transform().setLocalScale(engine::Vec3(0.f));
    gm->GamePlayBg = gamePlayBg;
    gm->BonesLevelPopup = &Popup("BonesLevelPopup");
    gm->BoseLevelPopup = &Popup("BoseLevelPopup");
    AddJoystick();

    Obj("AdDemo").AddComponent<AdDemo>();
    engine::GameObject& selectObject = Obj("HideAndSeekSelect");
    select = &selectObject.AddComponent<HideAndSeekSelect>();
    select->timer = timer;
    select->Skin = skins;
    select->BonesLevelCoin = &Obj("BonesLevelCoin", nullptr, false);
    gm->hideAndSeekSelect = select;
  }

  engine::GameObject& Popup(const std::string& name) {
    engine::GameObject& popup = Obj(name);
    popup.transform().setLocalScale(engine::Vec3(0.f));
    return popup;
  }

  void AddJoystick() {
    engine::GameObject& canvas = Obj("JoystickCanvas", nullptr, false);
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& area = Obj("Joystick", &canvas);
    area.AddComponent<engine::RectTransform>();
    joystickBackground = &Obj("Background", &area);
    auto& base = joystickBackground->AddComponent<engine::RectTransform>();
    engine::GameObject& handle = Obj("Handle", joystickBackground);
    auto& knob = handle.AddComponent<engine::RectTransform>();
    auto& stick = area.AddComponent<FloatingJoystick>();
    stick.background = &base;
    stick.handle = &knob;
    gm->joystick = &stick;
    canvas.SetActive(true);
  }

  // Seeds the world's random source so that its next draw from {0, 1} is `draw`.
  void NextDrawIs(int draw) {
    for (std::uint64_t seed = 1;; ++seed) {
      engine::Random probe(seed);
      if (probe.Range(0, 2) == draw) {
        world->random().Seed(seed);
        return;
      }
    }
  }

  Enenmy& seeker() const { return *gm->Enemy_Player->GetComponent<Enenmy>(); }
  static float AgentSpeed(const engine::GameObject& object) {
    return object.GetComponent<engine::NavMeshAgent>()->speed;
  }
  float SelectButtonScale() const { return gm->SelectButton->transform().localScale().x; }
  // The log's texts in order, since the last Clear.
  std::vector<std::string> Lines() const {
    std::vector<std::string> texts;
    for (const engine::LogEntry& entry : log.entries()) texts.push_back(entry.text);
    return texts;
  }
  // Every text of `expected` was logged since the last Clear, in this order (others may come
  // between them).
  testing::AssertionResult LoggedInOrder(const std::vector<std::string>& expected) const {
    const std::vector<std::string> lines = Lines();
    std::size_t next = 0;
    for (const std::string& line : lines)
      if (next < expected.size() && line == expected[next]) ++next;
    if (next == expected.size()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\"" << expected[next] << "\" missing or out of order in "
                                       << testing::PrintToString(lines);
  }
  int Requests(const std::string& operation) const { return SDKManager::Instance()->Count(operation); }

  engine::GameObject* timerObject = nullptr;
  ::Timer* timer = nullptr;
  EnemyAiPlayer* second = nullptr;
  engine::CanvasGroup* gamePlayBg = nullptr;
  engine::GameObject* joystickBackground = nullptr;
  HideAndSeekSelect* select = nullptr;
};

}  // namespace role_scene
