#include "sdk/global_object.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

void GlobalObjectManager::Retain(std::shared_ptr<IGlobalObject> go) {
  if (!_globalObjects) _globalObjects.emplace();
  _globalObjects->push_back(std::move(go));
}

void GlobalObjectManager::Retain(engine::GameObject& go) {
  if (!_sceneObjects) _sceneObjects.emplace();
  _sceneObjects->emplace_back(go);
}

void GlobalObjectManager::Release() {
  // Taken out first, so that a Release() that retains something new keeps it retained; the
  // local list keeps every object alive while its own Release() runs.
  std::vector<std::shared_ptr<IGlobalObject>> globals;
  std::vector<engine::Ref<engine::GameObject>> objects;
  if (_globalObjects) globals = std::exchange(*_globalObjects, {});
  if (_sceneObjects) objects = std::exchange(*_sceneObjects, {});
  for (const auto& go : globals)
    if (go) go->Release();
  for (const auto& ref : objects)
    if (engine::GameObject* object = ref.get()) object->world().Destroy(*object);
  ResourcesCleanUp();
}

void GlobalObjectManager::ResourcesCleanUp() {}

std::size_t GlobalObjectManager::RetainedGlobalObjectCount() {
  return _globalObjects ? _globalObjects->size() : 0;
}

std::size_t GlobalObjectManager::RetainedSceneObjectCount() {
  return _sceneObjects ? _sceneObjects->size() : 0;
}
