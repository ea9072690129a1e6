#pragma once
// PlayerWorld: a small world around the player's character, wired by hand as the scene does
// (objects built asleep, fields set, then woken) and stepped on the fixed 60 fps clock.
//
// It holds: layers "Target" (8) and "Player" (9); a flat ground 200 x 200 with its top at
// y 0, of which the middle 60 x 60 is walkable; the match timer (clock running); the
// placement object with the arena bounds; the character standing at the origin facing +z,
// just above the ground, with a character controller, a navigation agent, an animator whose
// states are "Idel", "RunPlayer" and "Idle" (each entered by its own trigger), a body
// renderer, a sound source, the effects it plays and a "DeadBody" template. The character is
// in the Target layer, as the scene starts it; the roles are left to each test (Hide, Seek).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "actors/enenmy.h"
#include "actors/field_of_view.h"
#include "actors/kill_trigger.h"
#include "actors/player.h"
#include "actors/timer.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/haptics/haptics.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics.h"
#include "game/game_manager.h"
#include "game/settings_store.h"
#include "levels/level_set.h"
#include "sdk/event_manager.h"
#include "sdk/global_object.h"
#include "tests/actors/actor_test_world.h"

namespace player_test {

using namespace engine;
using actor_test::kStep;
using actor_test::Frames;

constexpr int kTargetLayer = 8;
constexpr int kPlayerLayer = 9;
constexpr float kFeetY = 0.05f;  // the character starts this far above the ground


inline std::shared_ptr<const AnimatorController> PlayerAnimator() {
  auto c = std::make_shared<AnimatorController>();
  c->name = "Player";
  c->AddState("Idel");
  c->AddState("RunPlayer");
  c->AddState("Idle");
  c->AnyState("Idel", "Idel", false).AnyState("RunPlayer", "RunPlayer", false).AnyState("Idle", "Idle", false);
  return c;
}


class PlayerWorld : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderrEnabled(false);
    world.layers().Define(kTargetLayer, "Target");
    world.layers().Define(kPlayerLayer, "Player");

    GameObject& ground = world.CreateObject("Ground");
    ground.transform().setPosition({0.f, -0.5f, 0.f});
    ground.AddComponent<BoxCollider>().size = Vec3(200.f, 1.f, 200.f);
    NavSystem& nav = world.System<NavSystem>();
    nav.AddLayout(1, actor_test::SquareGroundMesh(60.f));
    EXPECT_TRUE(nav.SetActiveLayout(1));

    timer = &world.CreateObject("Timer").AddComponent<Timer>();
    timer->gametime = true;

    GameObject& placementObject = world.CreateObject("LevelSet");
    placement = &placementObject.AddComponent<LevelSet>();
    placement->minX = -10;
    placement->maxX = 10;
    placement->minZ = -8;
    placement->maxZ = 6;

    world.RegisterTemplate("DeadBody", [](World& w) -> GameObject& {
      GameObject& body = w.CreateObject("DeadBody(Clone)");
      body.SetActive(false);
      return body;
    });

    playerObject = &world.CreateObject("Player");
    playerObject->SetActive(false);
    playerObject->setLayer(kTargetLayer);
    playerObject->transform().setPosition({0.f, kFeetY, 0.f});
    controller = &playerObject->AddComponent<CharacterController>();
    controller->center = Vec3(0.f, 1.f, 0.f);
    agent = &playerObject->AddComponent<NavMeshAgent>();
    agent->acceleration = 200.f;
    agent->angularSpeed = 720.f;
    animator = &playerObject->AddComponent<Animator>();
    animator->SetController(PlayerAnimator());
    sound = &playerObject->AddComponent<AudioSource>();
    body = &world.CreateObject("Body", &playerObject->transform()).AddComponent<SkinnedMeshRenderer>();
    player = &playerObject->AddComponent<Player>();

    Player& p = *player;
    p.ani = animator;
    p.characterController = controller;
    p.timer = timer;
    p.playerTarget = &world.CreateObject("PlayerTarget");
    p.playerTarget->SetActive(false);
    p.powerTime = 7.f;
    p.speed = 10.f;
    p.AiSpeed = 12;
    p.Dust = &Particles("Dust");
    p.Coin_Parti = &Particles("CoinParti");
    p.Key_Parti = &Particles("KeyParti");
    p.CollectParti = &Particles("CollectParti");
    p.SpeedParti = &Particles("SpeedParti");
    p.ExtraDust = &Particles("ExtraDust");
    for (int i = 0; i < 3; ++i) p.Dust_Parti.push_back(&Particles("Dust" + std::to_string(i)));
    p.Power_material = powerLook;
    p.my_material = ownLook;
    p.DefultMatireal = aiLook;
    p.Body = body;
    p.My_Sound = sound;
    p.Coin_Sound = "Coin";
    p.Power_Sound = "Power";
    p.Hit_Sound = "Hit";
    p.DedBody = "DeadBody";

    playerObject->SetActive(true);
    Step();
  }

  void TearDown() override {
    world_.reset();
    GlobalObjectManager::Release();
    Log::SetStderrEnabled(true);
  }

  ParticleSystem& Particles(const std::string& name) {
    ParticleSystem& ps = world.CreateObject(name).AddComponent<ParticleSystem>();
    ps.loop = true;
    return ps;
  }

  // Role selection's part for the hide role and for the seek role (a step of the match set-up).
  void Hide() {
    player->player_state = SelctPlayer::PLAYER;
    player->Agent();
    player->speed = 16.f;
  }
  void Seek() {
    player->player_state = SelctPlayer::AIPLAYER;
    player->Agent();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Tick(kStep);
  }
  // The match around the character: a game manager (its own start-up and frame work left
  // out: the component is disabled, its instance set by hand) with `hiders` hiders to catch,
  // and its seeker Enemy_Player driven as `driver`, whose child "trigger" carries the vision
  // cone (radius 10, 90 degrees, looking in "Target") and the kill trigger. The seeker's own
  // movement is left out too (disabled), so the cone stays where it is put: `coneAt`, facing
  // +z. The cone checks every 0.2 s from the frame after this call.
  void AddMatch(Enenmy::EnemyPlayer driver, int hiders, Vec3 coneAt = {0.f, 1.f, -5.f}) {
    GameObject& managerObject = world.CreateObject("GameManager");
    gm = &managerObject.AddComponent<GameManagerH>();
    gm->setEnabled(false);
    GameManagerH::instanc = gm;
    world.ClearOnTeardown(GameManagerH::instanc);
    gm->timer = timer;
    gm->EnemyScore = hiders;
    gm->GamePlay = true;

    GameObject& seekerObject = world.CreateObject("Enemy_Player");
    seekerObject.setTag(driver == Enenmy::EnemyPlayer::ENENMY ? "Enemy" : "Player");
    seeker = &seekerObject.AddComponent<Enenmy>();
    seeker->setEnabled(false);
    seeker->playerState = driver;
    seeker->My_Sound = &seekerObject.AddComponent<AudioSource>();
    seeker->Hit_Sound = "SeekerHit";
    gm->Enemy_Player = &seekerObject;
    seekerObject.transform().setPosition(coneAt);

    GameObject& coneObject = world.CreateObject("trigger", &seekerObject.transform());
    seeker->trigger = &coneObject;
    cone = &coneObject.AddComponent<FieldOfView>();
    cone->viewRadius = 10.f;
    cone->viewAngle = 90.f;
    cone->targetMask = 1u << kTargetLayer;
    cone->obstacleMask = 1u << 10;
    coneObject.AddComponent<Treigger>();
    Step();
  }
  bool ConeSeesPlayer() const {
    for (const auto& seen : cone->visibleTargets)
      if (seen.get() == playerObject) return true;
    return false;
  }
  int StoredDieScore() { return SettingsOf(world).GetInt("DieScore", -1); }

  Input& input() { return Input::Of(world); }
  Vec3 Position() const { return playerObject->transform().position(); }
  Vec3 Forward() const { return playerObject->transform().forward(); }
  int Played(const std::string& clip) { return world.System<AudioSystem>().silent()->Count(clip); }
  int Pulses() { return static_cast<int>(world.System<Haptics>().requests().size()); }

  std::unique_ptr<World> world_ = std::make_unique<World>();
  World& world = *world_;
  Timer* timer = nullptr;
  LevelSet* placement = nullptr;
  GameObject* playerObject = nullptr;
  Player* player = nullptr;
  CharacterController* controller = nullptr;
  NavMeshAgent* agent = nullptr;
  Animator* animator = nullptr;
  AudioSource* sound = nullptr;
  SkinnedMeshRenderer* body = nullptr;
  GameManagerH* gm = nullptr;
  Enenmy* seeker = nullptr;
  FieldOfView* cone = nullptr;
  std::shared_ptr<Material> powerLook = std::make_shared<Material>("Power");
  std::shared_ptr<Material> ownLook = std::make_shared<Material>("Own");
  std::shared_ptr<Material> aiLook = std::make_shared<Material>("Ai");
};

}  // namespace player_test
