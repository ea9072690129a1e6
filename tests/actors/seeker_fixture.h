#pragma once
// SeekerWorld: a small world around the main seeker, wired by hand as the scene does (objects
// built asleep, fields set, then woken) and stepped on the fixed 60 fps clock.
//
// It holds: a flat ground 80 x 80 with its top at y 0, walkable for navigation too; the
// match timer with the clock stopped (RunClock() starts it as the timer would after the
// countdown); the placement object
// with the arena bounds; a main camera high above the origin looking straight down; a game
// manager that is not started (its start-up needs the whole scene) but is `instanc`, with
// the seeker as its Enemy_Player; and the seeker "Enemy_Player" standing at the origin facing
// +z, with a character controller, a navigation agent, an animator (SeekerAnimator), a sound
// source, an off-screen indicator, its patrol point, its `trigger` child and its effects.
// Hiders are added by each test (AddHider), and the driver is chosen by AiDriven() or
// UserSteered(), which do role selection's part.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "actors/enemy_ai_player.h"
#include "actors/enenmy.h"
#include "actors/timer.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/haptics/haptics.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics.h"
#include "game/game_manager.h"
#include "levels/level_set.h"
#include "sdk/global_object.h"
#include "tests/actors/actor_test_world.h"

namespace seeker_test {

using namespace engine;
using actor_test::kStep;
using actor_test::Frames;

constexpr float kFeetY = 0.05f;  // the seeker starts this far above the ground
constexpr float kGround = 80.f;  // side of the square ground, centred on the origin


// The seeker's controller as the game needs it: "Idle" (entry), "Walk", "WalkAndAtteck" and
// "Win", each entered by its own trigger. The attack is not cut short by "Walk": it runs its
// 0.8 s, calls Set_Attack near its end and then goes on to "Walk", taking a waiting "Walk"
// trigger with it.
inline std::shared_ptr<const AnimatorController> SeekerAnimator() {
  auto c = std::make_shared<AnimatorController>();
  c->name = "Seeker";
  c->entry = "Idle";
  c->AddState("Idle", 1.2f).On("Walk", "Walk").On("WalkAndAtteck", "WalkAndAtteck");
  c->AddState("Walk", 0.7f).On("Idle", "Idle").On("WalkAndAtteck", "WalkAndAtteck");
  c->AddState("WalkAndAtteck", 0.8f, false).Event(0.95f, "Set_Attack").On("Walk", "Walk", 1.f).Then("Walk", 1.f);
  c->AddState("Win", 1.f).On("Idle", "Idle").On("Walk", "Walk");
  c->AnyState("Win", "Win", false);
  return c;
}

class SeekerWorld : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderrEnabled(false);

    ground = &world.CreateObject("Ground");
    ground->transform().setPosition({0.f, -0.5f, 0.f});
    groundCollider = &ground->AddComponent<BoxCollider>();
    groundCollider->size = Vec3(kGround, 1.f, kGround);
    NavSystem& nav = world.System<NavSystem>();
    ASSERT_NE(GroundMesh(), nullptr);
    nav.AddLayout(1, GroundMesh());
    EXPECT_TRUE(nav.SetActiveLayout(1));

    timer = &world.CreateObject("Timer").AddComponent<Timer>();
    timer->gametime = false;
    timer->playTime = false;

    placement = &world.CreateObject("LevelSet").AddComponent<LevelSet>();
    placement->minX = -6;
    placement->maxX = 7;
    placement->minZ = -5;
    placement->maxZ = 6;

    cameraObject = &world.CreateObject("Main Camera");
    cameraObject->setTag("MainCamera");
    cameraObject->transform().setPosition({0.f, 40.f, 0.f});
    LookDown();
    cameraObject->AddComponent<Camera>();

    // Not started: only what the seeker calls (coins, keys, the haptic pulse) is used.
    GameObject& managerObject = world.CreateObject("GameManager");
    gm = &managerObject.AddComponent<GameManagerH>();
    gm->setEnabled(false);
    GameManagerH::instanc = gm;
    world.ClearOnTeardown(GameManagerH::instanc);

    seekerObject = &world.CreateObject("Enemy_Player");
    seekerObject->SetActive(false);
    seeker = &BuildSeeker<Enenmy>(*seekerObject);
    gm->Enemy_Player = seekerObject;
    seekerObject->SetActive(true);
    Step();
  }

  // The ground's navigation mesh, built once for every test of the process.
  static std::shared_ptr<const NavMesh> GroundMesh() { return actor_test::SquareGroundMesh(kGround); }

  void TearDown() override {
    world_.reset();
    GlobalObjectManager::Release();
    Log::SetStderrEnabled(true);
  }

  // Builds the seeker's parts on an inactive object; the caller wakes it.
  template <class S>
  S& BuildSeeker(GameObject& o) {
    o.transform().setPosition({0.f, kFeetY, 0.f});
    auto& controller = o.AddComponent<CharacterController>();
    controller.center = Vec3(0.f, 1.f, 0.f);
    auto& navAgent = o.AddComponent<NavMeshAgent>();
    navAgent.acceleration = 400.f;
    navAgent.angularSpeed = 720.f;
    navAgent.setEnabled(false);
    auto& animator = o.AddComponent<Animator>();
    animator.SetController(SeekerAnimator());
    auto& sound = o.AddComponent<AudioSource>();
    o.AddComponent<OffScreenIndicator>().setEnabled(false);
    S& s = o.AddComponent<S>();
    s.anim = &animator;
    s.characterController = &controller;
    s.timer = timer;
    s.My_Sound = &sound;
    s.Coin_Sound = "Coin";
    s.Power_Sound = "Power";
    s.Hit_Sound = "Hit";
    s.speed = 20;
    s.EnemyTarget = &world.CreateObject(o.name() + "Target");
    s.trigger = &world.CreateObject("trigger", &o.transform());
    s.Coin_Parti = &Particles(o.name() + "CoinParti");
    s.SpeedParti = &Particles(o.name() + "SpeedParti");
    s.CollectParti = &Particles(o.name() + "CollectParti");
    s.fillbar = &world.CreateObject(o.name() + "Fill").AddComponent<Image>();
    s.fillbar->setFillAmount(0.f);
    return s;
  }

  ParticleSystem& Particles(const std::string& name) {
    ParticleSystem& ps = world.CreateObject(name).AddComponent<ParticleSystem>();
    ps.loop = true;
    return ps;
  }

  // Role selection's part for each driver of the main seeker.
  void AiDriven() {
    seeker->playerState = Seeker::EnemyPlayer::ENENMY;
    seeker->Agent();
    agent()->speed = 20.f;
  }
  void UserSteered() {
    seeker->playerState = Seeker::EnemyPlayer::PLAYER;
    seeker->Agent();
    seeker->speed = 20;
  }

  // The clock as the timer leaves it: the countdown (gametime and playTime), the running
  // match (gametime alone), and the end (neither).
  void Countdown() {
    timer->gametime = true;
    timer->playTime = true;
  }
  void RunClock() {
    timer->gametime = true;
    timer->playTime = false;
  }
  void StopClock() { timer->gametime = false; }

  // A hider standing at `at`: a capsule on a moving body, a navigation agent that is switched
  // off (so only the test moves it) with the given speed.
  GameObject& AddHider(Vec3 at, float navSpeed = 12.f, const std::string& tag = "AiPlayer") {
    GameObject& h = world.CreateObject("Hider" + std::to_string(hiders.size()));
    h.setTag(tag);
    h.transform().setPosition(at);
    h.AddComponent<KinematicBody>();
    h.AddComponent<CapsuleCollider>().center = Vec3(0.f, 1.f, 0.f);
    auto& a = h.AddComponent<NavMeshAgent>();
    a.speed = navSpeed;
    a.setEnabled(false);
    hiders.push_back(&h);
    return h;
  }

  void LookDown() {
    cameraObject->transform().setRotation(LookRotation(Vec3(0.f, -1.f, 0.f), Vec3(0.f, 0.f, 1.f)));
  }
  void LookUp() { cameraObject->transform().setRotation(LookRotation(Vec3(0.f, 1.f, 0.f), Vec3(0.f, 0.f, 1.f))); }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Tick(kStep);
  }
  void StepSeconds(float seconds) { Step(Frames(seconds)); }

  NavMeshAgent* agent() const { return seekerObject->GetComponent<NavMeshAgent>(); }
  Animator& animator() const { return *seekerObject->GetComponent<Animator>(); }
  OffScreenIndicator& indicator() const { return *seekerObject->GetComponent<OffScreenIndicator>(); }
  std::string State() const { return animator().GetCurrentStateName(); }
  Vec3 Position() const { return seekerObject->transform().position(); }
  Vec3 Forward() const { return seekerObject->transform().forward(); }
  Input& input() { return Input::Of(world); }
  int Played(const std::string& clip) { return world.System<AudioSystem>().silent()->Count(clip); }
  int Pulses() { return static_cast<int>(world.System<Haptics>().requests().size()); }
  static float Flat(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

  std::unique_ptr<World> world_ = std::make_unique<World>();
  World& world = *world_;
  GameObject* ground = nullptr;
  BoxCollider* groundCollider = nullptr;
  Timer* timer = nullptr;
  LevelSet* placement = nullptr;
  GameObject* cameraObject = nullptr;
  GameManagerH* gm = nullptr;
  GameObject* seekerObject = nullptr;
  Enenmy* seeker = nullptr;
  std::vector<GameObject*> hiders;
};

}  // namespace seeker_test
