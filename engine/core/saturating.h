#pragma once
// Whole-number arithmetic on the int32 values the game keeps and stores (coins, keys, counters,
// prices, levels) that stops at the ends of the int32 range instead of wrapping round: a
// balance at the top stays at the top when coins are added, where a wrap would turn it into
// a large debt. The values come from files a player can edit, so any int32 may arrive here.
#include <cstdint>
#include <limits>

namespace engine {

// The int32 nearest to `value`.
constexpr std::int32_t ClampToInt32(std::int64_t value) {
  constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value < lowest ? lowest : value > highest ? highest : value);
}

// The exact result held in 64 bits always fits (a product of two int32 is below 2^62), and is
// then clamped.
constexpr std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
  return ClampToInt32(std::int64_t{a} + std::int64_t{b});
}
constexpr std::int32_t SaturatingSub(std::int32_t a, std::int32_t b) {
  return ClampToInt32(std::int64_t{a} - std::int64_t{b});
}
constexpr std::int32_t SaturatingMul(std::int32_t a, std::int32_t b) {
  return ClampToInt32(std::int64_t{a} * std::int64_t{b});
}

}  // namespace engine
