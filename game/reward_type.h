#pragma once
// RewardType: what the next completed reward video or role offer grants. The game manager's
// reward dispatcher acts on it; the role offers and the special-level popups read Hide and
// Seek from it.
#include <cstdint>

enum class RewardType : std::int32_t {
  None = 0,
  ExtraTime = 1,
  ExtraKey = 2,
  Money = 3,
  SkipLevel = 4,
  Prop = 5,
  Hide = 6,
  Seek = 7,
  Skin = 8,
  Skip = 9,
  WinScreenProps = 10,
  WinScreenSkin = 11,
};
