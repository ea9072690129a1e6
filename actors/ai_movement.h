#pragma once
// AiMovement: the behaviour on each AI hider (tag "AiPlayer"); SpownDedBody: the dead body a
// caught hider leaves.
//
// - before its first frame it takes its own body material, becomes `instance` (the hider
//   that started last) and gives its agent `Run_Speed`;
// - NVmeshOn() puts an active hider in play (agent on at speed 8, "Everything", the target
//   marker shown, `playerdie` set, the level's bounds copied, not caught) and makes the seeker
//   in play, the game manager's Enemy_Player, the one it runs from (`Enemy` keeps the scene's
//   seeker when there is no game manager); NVmeshOnOff() stops an active one (agent stopped,
//   off, speed 0, "Nothing", the marker hidden); ActivAiPlayer() re-activates it.
// - every frame while the clock runs (`timer`'s gametime) a hider in play with its agent on
//   heads for `Target`, choosing one when there is none: a random point of the level's
//   bounds (the `playerTarget` marker is put there) while the seeker `Enemy` is 20 units away
//   or more; while it is nearer, a portal of CurrentLevelPortalList and a random point in
//   turn (a random point when there are no portals). The destination is given up on arrival,
//   and whenever the marker lies within 20 units of the seeker, even while a portal is the
//   destination. A hider out of play, or with its agent off, stands in "Idle"; a running one
//   in "RunAi".
// - AiPlayerStop() starts the death: 0.01 s later one hider fewer is counted (while the hider
//   is still active), a copy of the `DedBody` template is placed 1 unit above the hider,
//   turned (-90, 0, 0), wearing the hider's material, listed in the game manager's DadBody,
//   and the hider is deactivated. The kill trigger has already set its agent speed to 0 and
//   `IsOverAi`.
//
// A dead body destroys itself 3 s after its first frame. AiPlayerReSpon(A) brings hider A
// back (active, not caught, navigation speed Player::instanc->AiSpeed), counts one hider more
// and destroys the body. The user's hider revives the body's hider by staying in the body's
// trigger for 1 s (leaving starts the count again); the user's seeker, which carries the
// "Player" tag in the seek role, and a caught hider do not.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/routine/routine.h"

class Timer;

namespace engine {
class Animator;
class Collider;
class Material;
class NavMeshAgent;
class SkinnedMeshRenderer;
}  // namespace engine

class AiMovement : public engine::Behaviour {
 public:
  static inline AiMovement* instance = nullptr;

  // Nearer than this (strictly), the seeker makes a hider flee and spoils a destination.
  static constexpr float kFleeDistance = 20.f;

  engine::Ref<engine::Animator> ani;                  // (scene)
  engine::Ref<engine::NavMeshAgent> agent;            // (scene)
  engine::Ref<engine::GameObject> playerTarget;       // (scene) roaming-target marker
  engine::Ref<::Timer> timer;                          // (scene) the match timer
  bool playerdie = false;                              // in play and may run
  std::int32_t minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  std::int32_t Run_Speed = 0;                          // (scene)
  std::shared_ptr<engine::Material> My_Material;
  bool IsOverAi = false;                               // caught in this match
  engine::Ref<engine::GameObject> Enemy;               // (scene) the seeker it runs from
  engine::Ref<engine::SkinnedMeshRenderer> Body;       // (scene)
  std::string DedBody;                                 // (scene) name of the dead-body template
  engine::Ref<engine::GameObject> Target;              // current destination; null: none chosen
  bool IsNearEnemy = false;                            // alternates portal and random point
  std::vector<engine::Ref<engine::GameObject>> CurrentLevelPortalList;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void NVmeshOn();
  void ActivAiPlayer();
  void NVmeshOnOff();
  void AiPlayerStop();
  engine::Routine PlayerDie();

  const engine::FieldTable* fields() const override;

 private:
  void Move();
  void ChooseDestination();
  void TakeRandomPoint();
  bool SeekerNear(const engine::GameObject& object) const;
  bool AgentOn() const;
  // Fires trigger `state` unless the animator already stands in it; true when it fired.
  bool EnsureState(std::string_view state);
};

class SpownDedBody : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> MainPlayer;  // the hider whose body this is

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void AiPlayerReSpon(engine::GameObject& A);

  const engine::FieldTable* fields() const override;

 private:
  static bool IsFreeUserHider(const engine::GameObject& object);
  engine::Routine DestroyLater();

  float stayed_ = 0.f;    // seconds the user's hider has stayed in the trigger
  bool revived_ = false;  // the hider is back; the body is on its way out
};
