#pragma once
// Player: the behaviour on the user's own character, reached everywhere through
// Player::instanc. Role selection writes `player_state` and calls Agent():
//   PLAYER    the user steers it with the floating joystick (joyin); it picks up coins, keys
//             and the two power-ups, and a catch ends the match in game over;
//   AIPLAYER  it is one more AI hider: its navigation agent walks it to random points inside
//             the level's bounds, it ignores pickups, and a catch counts one hider caught.
// It moves only while `playerplay` and the match timer's `gametime` are both true.
//
// Rules a reader would not guess:
// - Steering drags, not the stick: the heading is the pointer's drag since it went down,
//   screen right -> world +z and screen up -> world -x (DragHeading); the stick's axes are
//   not read. Forward motion uses the facing before this frame's turn. Where the pointer went
//   down is taken every frame, in or out of play, so a held finger counts from its own touch.
// - In the hide role the disabled agent keeps a speed above 0: the seekers read an agent at
//   0 as a hider already caught.
// - "Ensure state X": fire trigger X unless the animator's current state is already X.
//   Animator names are "Idel" and "RunPlayer"; only RemoveFrezeAgent uses "Idle".
// - The power routine and the speed-power routine share one counter, `powerTime`: each takes
//   1 from it at once and then every second, and whichever finds it below 0 first puts it back
//   to 7 and ends. A power started at 10 lasts 11 s, one at 7 lasts 8 s.
// - While a power is on the character is in layer "Player", outside the seeker's vision
//   (which looks in "Target"); it goes back to "Target" when the power ends.
// - Its routines (powers, dust chains, death, the coins it collected) stop when it is
//   deactivated, as the death does.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "sdk/client_event.h"

namespace engine {
class Animator;
class AudioSource;
class CharacterController;
class Material;
class NavMeshAgent;
class ParticleSystem;
class SkinnedMeshRenderer;
}  // namespace engine
class FloatingJoystick;
class Timer;

enum class SelctPlayer : std::int32_t { PLAYER = 0, AIPLAYER = 1 };

// The world heading of a drag from `start` to `end` (screen pixels): (-(dy), 0, dx).
// Zero when the pointer has not moved.
engine::Vec3 DragHeading(engine::Vec2 start, engine::Vec2 end);
// `from` turned towards `to` by at most maxDegrees (exactly `to` when it is nearer).
engine::Quat RotateTowards(engine::Quat from, engine::Quat to, float maxDegrees);

class Player : public engine::Behaviour, public IClientEventListener {
 public:
  using ObjectRef = engine::Ref<engine::GameObject>;
  using ParticleRef = engine::Ref<engine::ParticleSystem>;

  // Degrees per second the character turns towards the drag heading.
  static constexpr float kTurnRate = 740.f;
  static constexpr float kAgentSpeed = 8.f;  // navigation speed of NVmeshOn and the AI set-up
  static constexpr float kUsePowerStart = 10.f;
  static constexpr float kPickupPowerStart = 7.f;  // also the value a finished routine leaves
  static constexpr float kSpeedBoost = 3.f;

  static inline Player* instanc = nullptr;

  SelctPlayer player_state = SelctPlayer::PLAYER;
  float speed = 0.f;  // (scene) until role selection sets it
  engine::Ref<engine::Animator> ani;                                   // (scene)
  engine::Ref<engine::CharacterController> characterController;       // (scene)
  engine::Ref<FloatingJoystick> joystick;                             // (scene)
  bool joyin = false;
  engine::Ref<::Timer> timer;                                         // (scene)
  ObjectRef playerTarget;                                             // (scene)
  std::vector<ParticleRef> Dust_Parti;                                // (scene)
  std::int32_t minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  float powerTime = 0.f;  // (scene) first value
  bool playerplay = false;
  ObjectRef Playercam;                                                // (scene)
  ParticleRef Dust;                                                   // (scene)
  ParticleRef Coin_Parti, Key_Parti, CollectParti, SpeedParti, ExtraDust;  // (scene)
  std::shared_ptr<engine::Material> Power_material, my_material, DefultMatireal;  // (scene)
  engine::Ref<engine::SkinnedMeshRenderer> Body;                      // (scene)
  engine::Ref<engine::AudioSource> My_Sound;                          // (scene)
  std::string Coin_Sound, Power_Sound, Hit_Sound;                     // (scene) clip names
  bool IsOver = false;
  std::string DedBody;  // (scene) name of the dead-body template
  float gravity = -10.f;
  std::int32_t AiSpeed = 0;  // (scene)
  bool IsPowerTime = false;

  // Before any game manager start-up that places the characters (see executionOrder of
  // GameManagerH), so `instanc` is there when the placement asks whether it is in play.
  int executionOrder() const override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnTriggerEnter(engine::Collider& other) override;
  // Animation events may call RemoveFrezeAgent.
  bool ReceiveMessage(std::string_view method, std::string_view argument) override;
  void OnClientEventHandler(ClientEventType type, const ClientEventArgs& param) override;

  void Agent();
  void NVmeshOn();
  void NVmeshOnOffPlayer();
  void PlayerStop();
  void ActivePlayer();
  void UsePowerTime();
  void RemoveFrezeAgent();

  engine::Routine power_Time();
  engine::Routine SpeedPower();
  engine::Routine PlayerDie();
  engine::Routine Dust_Particle_Play();

  // The destination of the AI role now (null when none is chosen), for tests and dumps.
  engine::GameObject* currentTarget() const { return Target.get(); }
  float startHeight() const { return posY; }

  const engine::FieldTable* fields() const override;

 private:
  void Steer();
  void Roam();
  // Fires `state` as a trigger unless the animator is in it; true when it fired.
  bool EnsureState(std::string_view state);
  void SetLayer(std::string_view layerName);
  void SetBodyMaterial(const std::shared_ptr<engine::Material>& material);
  void PlayClip(const std::string& clip);
  void StartDustChain();

  engine::Ref<engine::NavMeshAgent> agent;
  ObjectRef Target;
  float posY = 0.f;
  engine::Vec3 Start_pos{0.f};
  engine::Vec3 End_pos{0.f};
  engine::Vec3 velocity{0.f};
};
