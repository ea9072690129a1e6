#pragma once
// MatchTool: the game mode of the current or last chosen match and the stored count of role
// choices.
//
// - GameMode: 1 hiding, 2 seeking; 1 when the app starts, never stored. The role offers set
//   it; the match timer reads it for the match length.
// - "LevelCount": role choices made so far, kept across app runs. SetLevelCount adds one and
//   flushes the stored settings to disk at once. Both use the current world's store; without
//   a world there is nothing to count (GetLevelCount gives 0).
#include <cstdint>

class MatchTool {
 public:
  MatchTool() = delete;

  static inline std::int32_t GameMode = 1;

  static void SetLevelCount();
  static std::int32_t GetLevelCount();
};
