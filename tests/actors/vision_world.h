#pragma once
// VisionWorld: a small match world wired by hand for the vision cone, the kill trigger, the
// teleports and the pickups. It has the layers the game uses ("Target", "Player" and an
// "Obstacle" layer for cover), a game manager without its start-up (the match-score members
// are the real ones), the main seeker, the player's character, AI hiders with their agents
// switched off, the dead-body template, and a cone on an object of its own (the seeker's
// `trigger` is left unset, so the seeker never switches the cone). Stepping is on the fixed
// 60 fps clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "actors/ai_movement.h"
#include "actors/enemy_ai_player.h"
#include "actors/enenmy.h"
#include "actors/field_of_view.h"
#include "actors/kill_trigger.h"
#include "actors/player.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/haptics/haptics.h"
#include "engine/log/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "game/game_manager.h"
#include "game/settings_store.h"
#include "progress/progress_record.h"
#include "progress/stored_keys.h"
#include "sdk/global_object.h"
#include "tests/actors/actor_test_world.h"

namespace vision_world {

using actor_test::BareManager;
using actor_test::Frames;
using actor_test::kStep;

constexpr int kTargetLayer = 8;
constexpr int kPlayerLayer = 9;
constexpr int kObstacleLayer = 10;
constexpr std::uint32_t kTargetMask = 1u << kTargetLayer;
constexpr std::uint32_t kObstacleMask = 1u << kObstacleLayer;
constexpr const char* kBodyTemplate = "DedBody";


class VisionWorld : public testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStderrEnabled(false);
    world = std::make_unique<engine::World>();
    world->layers().Define(kTargetLayer, "Target");
    world->layers().Define(kPlayerLayer, "Player");
    world->layers().Define(kObstacleLayer, "Obstacle");
    world->RegisterTemplate(kBodyTemplate, [](engine::World& w) -> engine::GameObject& {
      engine::GameObject& body = w.CreateObject("DeadBody");
      body.SetActive(false);
      body.AddComponent<SpownDedBody>();
      body.AddComponent<engine::SphereCollider>().isTrigger = true;
      for (const char* part : {"Part0", "Part1"})
        w.CreateObject(part, &body.transform()).AddComponent<engine::MeshRenderer>();
      return body;
    });

    managerObject = &world->CreateObject("GameManager");
    manager = &managerObject->AddComponent<BareManager>();
    manager->gameData = &managerObject->AddComponent<ProgressRecord>();

    seekerObject = &world->CreateObject("Enemy_Player");
    seekerObject->setTag("Enemy");
    seeker = &seekerObject->AddComponent<Enenmy>();
    seeker->My_Sound = &seekerObject->AddComponent<engine::AudioSource>();
    seeker->Hit_Sound = "hit";
    manager->Enemy_Player = seekerObject;
  }

  void TearDown() override {
    world.reset();
    GlobalObjectManager::Release();
    engine::Log::SetStderrEnabled(true);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world->Tick(kStep);
  }
  void StepSeconds(float seconds) { Step(Frames(seconds)); }

  engine::GameObject& Obj(const std::string& name, engine::Vec3 at = engine::Vec3(0.f), engine::GameObject* parent = nullptr) {
    engine::GameObject& o = world->CreateObject(name, parent ? &parent->transform() : nullptr);
    o.transform().setPosition(at);
    return o;
  }

  // The cone: at `at`, turned `yaw` degrees about y, with a kill trigger beside it.
  FieldOfView& Cone(engine::Vec3 at, float yaw = 0.f, float radius = 10.f, float angle = 90.f) {
    engine::GameObject& o = Obj("trigger", at);
    o.transform().setEulerAngles(engine::Vec3(0.f, yaw, 0.f));
    o.AddComponent<Treigger>();
    FieldOfView& cone = o.AddComponent<FieldOfView>();
    cone.viewRadius = radius;
    cone.viewAngle = angle;
    cone.targetMask = kTargetMask;
    cone.obstacleMask = kObstacleMask;
    cone.meshResolution = 1.f;
    cone.edgeResolveIterations = 4;
    cone.edgeDstThreshold = 0.5f;
    cone.viewMeshFilter = &o.AddComponent<engine::MeshFilter>();
    return cone;
  }

  // A sphere target on the "Target" layer.
  engine::GameObject& Target(const std::string& name, engine::Vec3 at, int layer = kTargetLayer) {
    engine::GameObject& o = Obj(name, at);
    o.setLayer(layer);
    o.AddComponent<engine::SphereCollider>().radius = 0.3f;
    return o;
  }

  // A static box of cover on the obstacle layer.
  engine::GameObject& Wall(const std::string& name, engine::Vec3 centre, engine::Vec3 size) {
    engine::GameObject& o = Obj(name, centre);
    o.setLayer(kObstacleLayer);
    o.AddComponent<engine::BoxCollider>().size = size;
    return o;
  }

  // An AI hider: tag "AiPlayer", layer "Target", a capsule, its agent switched off (no
  // navigation mesh here) at speed 15.
  AiMovement& Hider(const std::string& name, engine::Vec3 at) {
    engine::GameObject& o = Obj(name, at);
    o.SetActive(false);
    o.setTag("AiPlayer");
    o.setLayer(kTargetLayer);
    o.AddComponent<engine::CapsuleCollider>();
    auto& agent = o.AddComponent<engine::NavMeshAgent>();
    agent.setEnabled(false);
    AiMovement& hider = o.AddComponent<AiMovement>();
    hider.agent = &agent;
    hider.DedBody = kBodyTemplate;
    hider.Run_Speed = 15;
    o.SetActive(true);
    manager->AiPlayer.emplace_back(&o);
    return hider;
  }

  // The player's character, with its controller, on the "Target" layer; tag "Player" in the
  // hide role and "Enemy" in the AI role, as Agent() would set.
  Player& PlayerCharacter(SelctPlayer role, engine::Vec3 at) {
    engine::GameObject& o = Obj("Player_Main", at);
    o.SetActive(false);
    o.setTag(role == SelctPlayer::PLAYER ? "Player" : "Enemy");
    o.setLayer(kTargetLayer);
    o.AddComponent<engine::CharacterController>();
    Player& p = o.AddComponent<Player>();
    p.player_state = role;
    p.DedBody = kBodyTemplate;
    p.Hit_Sound = "caught";
    p.My_Sound = &o.AddComponent<engine::AudioSource>();
    o.SetActive(true);
    manager->Player_Main = &o;
    return p;
  }

  int StoredDieScore() { return SettingsOf(*world).GetInt(StoredKeys::DieScore, -1); }
  int Played(std::string_view clip) {
    auto* silent = world->System<engine::AudioSystem>().silent();
    return silent ? silent->Count(clip) : 0;
  }
  int Pulses() { return static_cast<int>(world->System<engine::Haptics>().requests().size()); }

  std::unique_ptr<engine::World> world;
  engine::GameObject* managerObject = nullptr;
  BareManager* manager = nullptr;
  engine::GameObject* seekerObject = nullptr;
  Enenmy* seeker = nullptr;
};

}  // namespace vision_world
