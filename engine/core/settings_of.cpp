/*
 * Returns the world's own store if it has one, otherwise the store inside a system that the world
 * holds.
 */
#include "engine/core/settings_of.h"

namespace engine {

namespace {

class InMemorySettings final : public WorldSystem {
 public:
  explicit InMemorySettings(World&) {}
  StoredSettings store;  // never touches a file
};

}  // namespace

StoredSettings& SettingsOf(World& world) {
  if (StoredSettings* settings = world.settings()) return *settings;
  return world.System<InMemorySettings>().store;
}

}  // namespace engine
