#pragma once
// GameHooks: the few things the SDK side asks of the game without depending on it. The game
// sets them once at start-up; a hook left empty is passed over.
#include <cstdint>

struct GameHooks {
  // A completed reward video of the shared reward path: grant what the pending reward kind
  // names, then the seeker shop's share of it.
  static inline void (*GiveReward)() = nullptr;
  static inline void (*OnRewardCharcter)() = nullptr;
  // The number of role choices made so far, the current one included.
  static inline std::int32_t (*GetLevelCount)() = nullptr;
};
