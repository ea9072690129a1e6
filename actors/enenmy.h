#pragma once
// Enenmy: the main seeker, the game manager's `Enemy_Player`. Role selection writes
// `playerState` and calls Agent(): ENENMY hunts by itself (tag "Enemy"), PLAYER follows the
// user's joystick (tag "Player") and picks up coins, keys and speed power-ups. The kill
// trigger calls EnemyAtteck() after a catch. The shared behaviour is told in actors/seeker.h.
//
// `Instanc` is the last Enenmy that started; it is cleared when that seeker is destroyed.
#include "actors/seeker.h"

class Enenmy final : public Seeker {
 public:
  static inline Enenmy* Instanc = nullptr;

  // Disables an enabled agent and sets its speed to 0; a failure is logged, not raised.
  void NVmeshOnOffEnemy() override;
  void OnDestroy() override;

 protected:
  void RegisterInstance() override;
  std::int32_t SpeedBoost() const override { return 5; }
  void PlayAttack() override;
};
