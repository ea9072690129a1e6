#pragma once
// The match's pickups: coins, keys and the two power-up containers.
//
// - Coins spins about its own x and z axes at `Speed` degrees per second. Its value `CoinsNo`
//   is fixed before its first frame: 15 for a coin whose `Speed` is exactly 60, 30 for any
//   other. The game manager counts that value when a character collects the coin.
// - StratReSpown is the respawn routine that the collecting character hosts, so it ends early
//   when that character is deactivated: 5 s after the pickup it shows the coin again, but
//   only while the game manager's Is_CoinSpown is set (bonus levels).
// - Key spins about its own z axis at `Speed` degrees per second.
// - Power and SpeedPower are containers of pickup objects, each carrying a Look. At creation
//   they take the Looks on themselves and on their active descendants, hide those objects,
//   and listen to the client events ShowProp (show them all) and HidenProp (hide them all)
//   until they are destroyed. The pickup is collected through its child named "Power" or
//   "SpeedPower" that carries the collider; the collecting character hides the pickup.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "sdk/client_event.h"

class Look;

class Coins : public engine::Behaviour {
 public:
  std::int32_t CoinsNo = 0;  // value in coins
  std::int32_t Speed = 5;    // spin rate, degrees per second

  void Start() override;
  void Update() override;

  engine::Routine StratReSpown();
  void Play() {}
  void Reset();

  const engine::FieldTable* fields() const override;
};

class Key : public engine::Behaviour {
 public:
  std::int32_t Speed = 5;  // spin rate, degrees per second

  void Update() override;

  const engine::FieldTable* fields() const override;
};

// What Power and SpeedPower share; they differ only by name.
class PowerPickups : public engine::Behaviour, public IClientEventListener {
 public:
  void Awake() override;
  void OnDestroy() override;
  void OnClientEventHandler(ClientEventType type, const ClientEventArgs& param) override;

  // The pickups taken at creation (empty slots until then).
  const std::vector<engine::Ref<Look>>& pickups() const { return items; }

 private:
  void ShowAll(bool shown);

  std::vector<engine::Ref<Look>> items = std::vector<engine::Ref<Look>>(10);
};

class Power final : public PowerPickups {};
class SpeedPower final : public PowerPickups {};
