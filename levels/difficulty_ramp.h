#pragma once
// DifficultyRamp: how hard the AI seeker searches, per band of main levels, as scene data.
//
// A band starts at main level `FromLevel` and runs up to the next band's start; the last band
// holds for every level above it. For the first `OpeningSeconds` of the match clock the AI
// seeker searches away from the player's start point: a patrol point it draws less than
// `SpawnClearance` units from `LevelSet::playerpos` (on the ground plane) is mirrored through
// the centre of the level's bounds, so the seeker sweeps the far side first and a hider has
// time to get into cover. After the opening it patrols the whole arena. The AI hiders'
// roaming points follow the same rule, so that in the opening they do not flee to the
// player's spawn and lead the seeker there.
//
// - instance is assigned at creation, unconditionally.
// - The scene sets the bands through the field "Bands", a JSON text of the record
//   {"Bands":[{"FromLevel":n,"OpeningSeconds":s,"SpawnClearance":u},...]}, in rising
//   `FromLevel` order. A text that does not read leaves the bands as they were, with one
//   error line. Without bands (or below the first band) the seeker patrols as before.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"

class Timer;

class DifficultyRamp : public engine::Behaviour {
 public:
  struct Table {
    struct Band {
      std::int32_t FromLevel = 1;
      float OpeningSeconds = 0.f;   // seconds of the clock the seeker keeps off the spawn
      float SpawnClearance = 0.f;   // units around the player's start point it keeps off
    };
    std::vector<Band> Bands;
  };

  static inline DifficultyRamp* instance = nullptr;

  Table Ramp;  // (scene)

  void Awake() override;
  void OnDestroy() override;

  // The band of main level `level`, or null when no band starts at or below it.
  const Table::Band* ForLevel(std::int32_t level) const;
  // The band of the current main level (the game manager's progress record).
  const Table::Band* Current() const;

  // A random roaming point (x, z) drawn inside the bounds, as the opening of the current
  // band leaves it: mirrored through the centre of the bounds when it lies within the band's
  // clearance of the player's start point while the clock (`timer`) is in the opening.
  // Unchanged outside a hide match (MatchTool::GameMode 1), without a ramp, a band, a
  // placement or a timer, and after the opening.
  static void KeepOffSpawn(const Timer* timer, std::int32_t minX, std::int32_t maxX, std::int32_t minZ,
                           std::int32_t maxZ, int& x, int& z);

  // The bands as JSON text, and back; false (and the bands unchanged) when it does not read.
  std::string RampJson() const;
  bool SetRampJson(const std::string& text);

  const engine::FieldTable* fields() const override;
};
