/*
 * Records each requested pulse together with whether it was felt, and passes only the felt ones to
 * the device.
 */
#include "engine/haptics/haptics.h"

#include <string>

#include "engine/core/record_limit.h"
#include "engine/log/log.h"

namespace engine {

void Haptics::Pulse(int type) {
  if (type < 0 || type > 9) {
    Log::Warning("haptic pulse of unknown type " + std::to_string(type) + " ignored");
    AppendToRecord(requests_, HapticRequest{type, false});
    return;
  }
  const bool felt = enabled && type != static_cast<int>(HapticType::None);
  // Felt does not depend on a device: with none set, the pulse is still recorded as felt.
  AppendToRecord(requests_, HapticRequest{type, felt});
  if (felt && device_) device_->Pulse(type);
}

std::vector<int> Haptics::Felt() const {
  std::vector<int> out;
  for (const auto& r : requests_)
    if (r.felt) out.push_back(r.type);
  return out;
}

}  // namespace engine
