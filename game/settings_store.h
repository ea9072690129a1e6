#pragma once
// The stored settings the game reads and writes: SettingsOf(world()) is the engine's store of
// the world (the app run's, or an in-memory one when the world has none).
#include "engine/core/settings_of.h"

using engine::SettingsOf;
