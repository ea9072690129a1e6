#pragma once
// Seeker: what the two seeker behaviours share, `Enenmy` (the main seeker, AI-driven or
// steered by the user) and `EnemyAiPlayer` (the boss level's second seeker, always AI). Both
// have the same fields, construction values, animator names and steps; the hooks at the
// bottom are where the twin differs.
//
// Per frame, while the match clock runs (timer.gametime and not timer.playTime):
//   AI-driven:    off-screen indicator on while the seeker is off screen; chase the nearest
//                 hider found within `radius` whose agent speed is not 0, drop it past 20
//                 units, otherwise patrol random points inside the level's bounds (in the
//                 match's opening, away from the player's spawn: levels/difficulty_ramp.h).
//   user-steered: indicator off; steer like the hider (drag heading, 740 deg/s turn); gravity.
// Where the pointer went down is taken in every frame, the 3-2-1 included, so a finger held
// from the countdown into the clock steers from its own touch.
// The `trigger` child (vision cone and kill trigger) is switched on while the clock runs and
// off in the first frame in which `timer.gametime` is false; during the 3-2-1 countdown it
// keeps its state.
//
// Rules a reader would not guess:
// - "Ensure state X" fires trigger X only when the animator's current state is not X, so the
//   AI seeker asks for "Walk" in every frame it is not chasing. The controller must not leave
//   "WalkAndAtteck" on that trigger before the attack's end, where Set_Attack() runs;
//   otherwise the attack latch `M` never clears and the attack plays once per match.
// - The attack reads `Enenmy::Instanc->Is_Attack`, the last seeker that started, which is not
//   always the seeker being asked to attack.
// - The vertical velocity of the steered seeker is never reset during a match.
// - Every speed-power routine of one seeker counts down the one `powerTime`.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/routine/routine.h"

namespace engine {
class Animator;
class AudioSource;
class CharacterController;
class Collider;
class Image;
class NavMeshAgent;
class OffScreenIndicator;
class ParticleSystem;
}  // namespace engine
class Timer;
class FloatingJoystick;

class Seeker : public engine::Behaviour {
 public:
  using ObjectRef = engine::Ref<engine::GameObject>;

  enum class EnemyPlayer : std::int32_t { PLAYER = 0, ENENMY = 1 };

  // Distance past which a chased hider is dropped.
  static constexpr float kLoseDistance = 20.f;
  // Turn rate of the steered seeker towards the drag heading, degrees per second.
  static constexpr float kTurnRate = 740.f;

  EnemyPlayer playerState = EnemyPlayer::ENENMY;
  float radius = 5.f;               // radius of the search for hiders
  std::vector<ObjectRef> TargetList;  // candidates of the last search; the kill trigger edits it
  std::vector<engine::Ref<engine::Collider>> hitColliders;  // result of the last search
  engine::Ref<engine::Animator> anim;
  ObjectRef EnemyTarget;            // (scene) patrol point object
  ObjectRef folloTarget;            // the hider being chased
  engine::Ref<Timer> timer;
  engine::Ref<FloatingJoystick> joystick;
  bool joyin = false;
  engine::Ref<engine::CharacterController> characterController;
  ObjectRef Enemycam;
  std::int32_t speed = 0;           // (scene) speed of the steered seeker, units per second
  ObjectRef trigger;                // child holding the vision cone and kill trigger
  bool Is_Attack = false;
  engine::Ref<engine::AudioSource> My_Sound;
  std::string Coin_Sound, Power_Sound, Hit_Sound;  // clip names
  float gravity = -10.f;
  std::int32_t minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  engine::Ref<engine::Image> fillbar;
  engine::Ref<engine::ParticleSystem> Coin_Parti, SpeedParti, CollectParti;
  float powerTime = 7.f;

  // Sets the seeker up for its driver (`playerState`, written by role selection first).
  virtual void Agent();
  // The attack the kill trigger asks for; acts only while this seeker's agent is enabled.
  void EnemyAtteck();
  // The end of the attack animation: clears the request and the latch.
  void Set_Attack();
  virtual void NVmeshOnOffEnemy() = 0;
  void EnemyStart();
  void Fillbar();

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  // Animation events: "Set_Attack" and "Fillbar".
  bool ReceiveMessage(std::string_view method, std::string_view argument) override;

  std::int32_t attackLatch() const { return M; }
  const ObjectRef& patrolTarget() const { return moveTarget; }
  engine::NavMeshAgent* navAgent() const;

  const engine::FieldTable* fields() const override;

 protected:
  Seeker() = default;

  // The seeker's own navigation agent, found before the first frame.
  engine::Ref<engine::NavMeshAgent> agent;

  // ---- Where the twin differs ----
  virtual void RegisterInstance() = 0;
  // Speed a "SpeedPower" pickup adds for its 8 s.
  virtual std::int32_t SpeedBoost() const = 0;
  // The attack's animator trigger, if any.
  virtual void PlayAttack() {}
  // The AI-driven branch of Agent().
  virtual void AgentAi();
  void AgentUser();
  void CopyBounds();

  void EnsureState(std::string_view state);

 private:
  bool ClockRuns() const;
  void UpdateIndicator();
  void ChaseOrPatrol();
  void Search();
  void EnemyMovement();
  void Steer();
  engine::Routine SpeedPower();

  ObjectRef moveTarget;             // current patrol destination
  engine::Vec3 Start_pos{0.f};
  engine::Vec3 End_pos{0.f};
  engine::Vec3 velocity{0.f};
  std::int32_t M = 0;               // attack latch: 123 while an attack plays
  engine::Ref<engine::OffScreenIndicator> indicator;
  std::vector<engine::Collider*> found_;  // scratch for the search
};
