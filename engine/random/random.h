#pragma once
// Random: the world's seeded random source (xoshiro256**), so a run with the same seed
// repeats exactly on every machine. Range(int, int) excludes max; Range(float, float)
// includes both ends.
#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { Seed(seed); }
  void Seed(std::uint64_t seed);

  // Uniform in [min, max); min when max <= min.
  int Range(int min, int max);
  // Uniform in [min, max]; the ends may come in either order.
  float Range(float min, float max);
  // Uniform in [0, 1].
  float value();
  std::uint64_t NextBits();

 private:
  std::uint64_t s_[4];
};

}  // namespace engine
