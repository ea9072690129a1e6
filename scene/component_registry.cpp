/*
 * Builds the shared table of scene component types once, engine types before the game's, and lists
 * the registered names in sorted order.
 */
#include "scene/component_registry.h"

namespace scene {

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, type] : types_) names.push_back(name);
  return names;
}

const ComponentRegistry& ComponentRegistry::Default() {
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    RegisterEngineComponents(r);
    RegisterGameComponents(r);
    return r;
  }();
  return registry;
}

}  // namespace scene
