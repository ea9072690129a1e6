#pragma once
// EnemyAiPlayer: the boss level's second seeker, the game manager's `Enemy_2`. It is always
// AI-driven: role selection sets `playerState` to ENENMY and calls Agent() at the start of
// every match. It follows the rules of actors/seeker.h with these differences from Enenmy:
// - Agent()'s AI branch runs only while the object is active; a failure of the navigation
//   set-up is logged and the level's bounds are then not copied;
// - its attack clears the chase and sets the latch without firing any animator trigger
//   (nothing calls it: the kill trigger always works with the main seeker);
// - a speed power-up adds 3;
// - NVmeshOnOffEnemy() stops, disables and zeroes the agent whether or not it was enabled.
// The joystick never sets its `joyin`.
#include "actors/seeker.h"

class EnemyAiPlayer final : public Seeker {
 public:
  static inline EnemyAiPlayer* Instanc = nullptr;

  void NVmeshOnOffEnemy() override;
  void OnDestroy() override;

 protected:
  void RegisterInstance() override;
  std::int32_t SpeedBoost() const override { return 3; }
  void AgentAi() override;
};
