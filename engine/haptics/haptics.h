#pragma once
// Haptics: short vibration pulses of a numbered type, as the game asks for them.
//
//   world.System<Haptics>().Pulse(HapticType::HeavyImpact);
//
// Types 0 to 8 are pulses (2 a warning, 6 a heavy impact); 9 is the empty type, which is
// felt as nothing. Every request is recorded, felt or not, so tests can tell "asked for
// nothing" from "never asked". A request is felt when its type is a pulse and haptics are
// enabled; only felt pulses reach the device. A type outside 0..9 is warned and not felt.
#include <memory>
#include <vector>

#include "engine/core/world.h"

namespace engine {

enum class HapticType : int { Warning = 2, HeavyImpact = 6, None = 9 };

class HapticDevice {
 public:
  virtual ~HapticDevice() = default;
  virtual void Pulse(int type) = 0;
};

struct HapticRequest {
  int type;
  bool felt;
};

class Haptics final : public WorldSystem {
 public:
  explicit Haptics(World&) {}

  bool enabled = true;

  void Pulse(HapticType type) { Pulse(static_cast<int>(type)); }
  void Pulse(int type);

  // Null: no device (headless runs and tests); requests are still recorded (the latest
  // kRecordLimit, engine/core/record_limit.h).
  void SetDevice(std::unique_ptr<HapticDevice> device) { device_ = std::move(device); }

  const std::vector<HapticRequest>& requests() const { return requests_; }
  // The types felt, in order.
  std::vector<int> Felt() const;
  void Clear() { requests_.clear(); }

 private:
  std::unique_ptr<HapticDevice> device_;
  std::vector<HapticRequest> requests_;
};

}  // namespace engine
