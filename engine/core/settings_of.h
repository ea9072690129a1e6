#pragma once
// The stored settings of a world: the app run's store when the world was given one, otherwise
// an in-memory store that lives as long as the world (tests and tools that run without a data
// folder). Either way every read has a default, so a missing key leaves the value in memory
// as it was.
#include "engine/core/world.h"
#include "engine/storage/storage.h"

namespace engine {

StoredSettings& SettingsOf(World& world);

}  // namespace engine
