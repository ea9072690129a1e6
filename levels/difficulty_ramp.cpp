/*
 * Looks up the difficulty band of the current main level and, in the opening of a hide match,
 * moves roaming points away from the player's start. KeepOffSpawn goes through instance to Current
 * and ForLevel, then rewrites the caller's x and z in place. ForLevel relies on the rising order
 * that SetRampJson enforces.
 */
#include "levels/difficulty_ramp.h"

#include <cstddef>
#include <utility>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/storage/record_json.h"
#include "actors/timer.h"
#include "game/game_manager.h"
#include "levels/level_set.h"
#include "levels/match_tool.h"
#include "progress/progress_record.h"

namespace {

const engine::RecordFields<DifficultyRamp::Table>& RampFields() {
  static const engine::RecordFields<DifficultyRamp::Table> fields = [] {
    using Band = DifficultyRamp::Table::Band;
    engine::RecordFields<Band> entry;
    entry.Int("FromLevel", &Band::FromLevel)
        .Float("OpeningSeconds", &Band::OpeningSeconds)
        .Float("SpawnClearance", &Band::SpawnClearance);
    engine::RecordFields<DifficultyRamp::Table> table;
    table.List("Bands", &DifficultyRamp::Table::Bands, entry);
    return table;
  }();
  return fields;
}

}  // namespace

void DifficultyRamp::Awake() {
  instance = this;
  world().ClearOnTeardown(instance);
}

void DifficultyRamp::OnDestroy() {
  // A ramp created later may already hold instance; destroying the older one must not clear it.
  if (instance == this) instance = nullptr;
}

const DifficultyRamp::Table::Band* DifficultyRamp::ForLevel(std::int32_t level) const {
  const Table::Band* found = nullptr;
  for (const Table::Band& band : Ramp.Bands) {
    // The last band that fits wins, so there is no early exit. With starts 1, 5 and 10, level 7
    // gives the band from 5 and level 0 gives null.
    if (band.FromLevel <= level) found = &band;
  }
  return found;
}

const DifficultyRamp::Table::Band* DifficultyRamp::Current() const {
  GameManagerH* game = GameManagerH::instanc;
  if (!game || !game->gameData) return nullptr;
  return ForLevel(game->gameData->record.LevelNoMain);
}

void DifficultyRamp::KeepOffSpawn(const Timer* timer, std::int32_t minX, std::int32_t maxX, std::int32_t minZ,
                                  std::int32_t maxZ, int& x, int& z) {
  // Only a hide match has the player's hider at its spawn for the seeker to keep away from.
  if (!instance || !timer || !LevelSet::instance || MatchTool::GameMode != 1) return;
  const Table::Band* band = instance->Current();
  // The clock counts down, so the difference is the time elapsed: 60 s with 50 left gives 10,
  // which already ends a 10 s opening.
  if (!band || Timer::MatchSeconds() - timer->timer >= band->OpeningSeconds) return;
  const engine::Vec3 spawn = LevelSet::instance->playerpos;
  const engine::Vec2 offset(float(x) - spawn.x, float(z) - spawn.z);
  if (glm::length(offset) >= band->SpawnClearance) return;
  // The upper bound counts as exclusive, hence the - 1: with bounds -77 and 87, -77 becomes 86 and
  // 86 becomes -77.
  x = minX + maxX - 1 - x;
  z = minZ + maxZ - 1 - z;
}

std::string DifficultyRamp::RampJson() const { return engine::ToJsonText(RampFields(), Ramp); }

bool DifficultyRamp::SetRampJson(const std::string& text) {
  // Reading into a copy keeps Ramp whole when the text or the order check fails.
  Table read = Ramp;
  if (auto error = engine::ApplyJsonText(RampFields(), text, read)) {
    engine::Log::Error("DifficultyRamp: bands not read (" + *error + ")");
    return false;
  }
  for (std::size_t i = 1; i < read.Bands.size(); ++i) {
    if (read.Bands[i].FromLevel <= read.Bands[i - 1].FromLevel) {
      engine::Log::Error("DifficultyRamp: bands not read (FromLevel must rise from band to band)");
      return false;
    }
  }
  Ramp = std::move(read);
  return true;
}

const engine::FieldTable* DifficultyRamp::fields() const {
  using D = DifficultyRamp;
  static const engine::FieldTable table = engine::FieldTable::Of<D>().AddProperty(
      "Bands", [](const D& d) { return d.RampJson(); }, [](D& d, const std::string& text) { d.SetRampJson(text); });
  return &table;
}
