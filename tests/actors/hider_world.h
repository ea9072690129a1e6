#pragma once
// HiderWorld: a small world around one AI hider, wired by hand as the scene does (objects
// built asleep, fields set, then woken) and stepped on the fixed 60 fps clock.
//
// It holds: a flat walkable ground 60 x 60 centred on the origin with its top at y 0; the
// match timer with its clock enabled (gametime) and no countdown; the placement object with
// the roaming bounds; a game manager without its start-up (the match-score members are the
// real ones), whose Enemy_Player is the seeker "Seeker", a bare object standing far away;
// the dead-body template; and the hider "Hider" at the origin with its navigation agent
// (off until NVmeshOn), an animator whose states "Idle" (entry) and "RunAi" are each entered
// by their own trigger, its destination marker and its body renderer. The hider's scene
// seeker (`Enemy`) is "Seeker" too. Portals are added by each test.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "actors/ai_movement.h"
#include "actors/player.h"
#include "actors/timer.h"
#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/log/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics.h"
#include "game/game_manager.h"
#include "levels/level_set.h"
#include "sdk/global_object.h"
#include "tests/actors/actor_test_world.h"

namespace hider_test {

using namespace engine;
using actor_test::kStep;
using actor_test::Frames;
using actor_test::BareManager;

constexpr const char* kBodyTemplate = "DedBody";



inline std::shared_ptr<const AnimatorController> HiderAnimator() {
  auto c = std::make_shared<AnimatorController>();
  c->name = "Hider";
  c->entry = "Idle";
  c->AddState("Idle");
  c->AddState("RunAi");
  c->AnyState("Idle", "Idle", false).AnyState("RunAi", "RunAi", false);
  return c;
}


class HiderWorld : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderrEnabled(false);
    world.layers().Define(8, "Target");
    world.layers().Define(9, "Player");

    GameObject& ground = world.CreateObject("Ground");
    ground.transform().setPosition({0.f, -0.5f, 0.f});
    ground.AddComponent<BoxCollider>().size = Vec3(60.f, 1.f, 60.f);
    NavSystem& nav = world.System<NavSystem>();
    nav.AddLayout(1, actor_test::SquareGroundMesh(60.f));
    EXPECT_TRUE(nav.SetActiveLayout(1));

    timer = &world.CreateObject("Timer").AddComponent<Timer>();
    timer->gametime = true;
    timer->playTime = false;

    placement = &world.CreateObject("LevelSet").AddComponent<LevelSet>();
    SetBounds(-10, 10, -10, 10);

    world.RegisterTemplate(kBodyTemplate, [](World& w) -> GameObject& {
      GameObject& body = w.CreateObject("DeadBody");
      body.SetActive(false);
      body.AddComponent<SpownDedBody>();
      auto& sphere = body.AddComponent<SphereCollider>();
      sphere.isTrigger = true;
      sphere.radius = 1.5f;
      sphere.setEnabled(false);
      for (const char* part : {"Part0", "Part1"}) w.CreateObject(part, &body.transform()).AddComponent<MeshRenderer>();
      return body;
    });

    seekerObject = &world.CreateObject("Seeker");
    seekerObject->transform().setPosition({100.f, 0.f, 100.f});
    GameObject& managerObject = world.CreateObject("GameManager");
    manager = &managerObject.AddComponent<BareManager>();
    manager->Enemy_Player = seekerObject;
    manager->timer = timer;
    manager->EnemyScore = 5;
    manager->GamePlay = true;

    hiderObject = &world.CreateObject("Hider");
    hiderObject->SetActive(false);
    hiderObject->setTag("AiPlayer");
    hiderObject->setLayer(8);
    agent = &hiderObject->AddComponent<NavMeshAgent>();
    agent->acceleration = 200.f;
    agent->angularSpeed = 720.f;
    agent->stoppingDistance = 0.5f;
    agent->setEnabled(false);
    animator = &hiderObject->AddComponent<Animator>();
    animator->SetController(HiderAnimator());
    auto& body = world.CreateObject("Body", &hiderObject->transform()).AddComponent<SkinnedMeshRenderer>();
    body.setMaterial(look);
    hider = &hiderObject->AddComponent<AiMovement>();
    hider->ani = animator;
    hider->agent = agent;
    hider->timer = timer;
    hider->playerTarget = &world.CreateObject("AiTarget");
    hider->playerTarget->SetActive(false);
    hider->playerTarget->transform().setPosition({-100.f, 0.f, -100.f});
    hider->Run_Speed = 15;
    hider->Enemy = seekerObject;
    hider->Body = &body;
    hider->DedBody = kBodyTemplate;
    hiderObject->SetActive(true);
    manager->AiPlayer.emplace_back(hiderObject);
    Step();
  }

  void TearDown() override {
    world_.reset();
    GlobalObjectManager::Release();
    Log::SetStderrEnabled(true);
  }

  void SetBounds(int minX, int maxX, int minZ, int maxZ) {
    placement->minX = minX;
    placement->maxX = maxX;
    placement->minZ = minZ;
    placement->maxZ = maxZ;
  }
  // The match's start for this hider, as role selection does it in the hide role.
  void Play() {
    hider->NVmeshOn();
    agent->speed = 15.f;
  }
  GameObject& Portal(const std::string& name, Vec3 at) {
    GameObject& portal = world.CreateObject(name);
    portal.transform().setPosition(at);
    hider->CurrentLevelPortalList.emplace_back(&portal);
    return portal;
  }
  void SeekerAt(Vec3 at) { seekerObject->transform().setPosition(at); }

  // The user's character in the hide role, standing at `at`.
  Player& UserHider(Vec3 at) {
    GameObject& o = world.CreateObject("Player_Main");
    o.SetActive(false);
    o.setTag("Player");
    o.transform().setPosition(at);
    o.AddComponent<CharacterController>().center = Vec3(0.f, 1.f, 0.f);
    Player& p = o.AddComponent<Player>();
    p.player_state = SelctPlayer::PLAYER;
    p.AiSpeed = 12;
    o.SetActive(true);
    return p;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Tick(kStep);
  }
  void StepSeconds(float seconds) { Step(Frames(seconds)); }

  std::string State() const { return animator->GetCurrentStateName(0); }
  Vec3 Marker() const { return hider->playerTarget->transform().position(); }
  bool HeadsForMarker() const { return hider->Target && hider->Target.get() == hider->playerTarget.get(); }

  std::unique_ptr<World> world_ = std::make_unique<World>();
  World& world = *world_;
  Timer* timer = nullptr;
  LevelSet* placement = nullptr;
  GameObject* seekerObject = nullptr;
  BareManager* manager = nullptr;
  GameObject* hiderObject = nullptr;
  NavMeshAgent* agent = nullptr;
  Animator* animator = nullptr;
  AiMovement* hider = nullptr;
  std::shared_ptr<Material> look = std::make_shared<Material>("Hider");
};

}  // namespace hider_test
