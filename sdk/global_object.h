#pragma once
// Global objects: plain (non-scene) objects that live for the whole app run, across worlds.
//
// - GlobalObject<T>::Instance() makes the one T on first access (parameterless constructor),
//   stores it in _instance, calls its Init(), then hands it to GlobalObjectManager::Retain.
//   Later accesses return the same T until Release() clears _instance; the next access then
//   makes a fresh T.
// - GlobalObjectManager keeps the retained objects alive. Its Release() calls Release() on
//   every retained global object (first to last), then destroys every retained scene object
//   that still exists (first to last), then forgets both. Objects retained while that runs
//   stay retained. With nothing retained yet, Release() and ResourcesCleanUp() do nothing.
// - A world is the one scene of a run and is never reloaded, so retaining a scene object
//   only records it for Release(); it is gone with its world like any other object.
// - Tests that need a fresh bus call GlobalObjectManager::Release() between cases.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/object.h"

namespace engine {
class GameObject;
}

class IGlobalObject {
 public:
  virtual ~IGlobalObject() = default;
  virtual void Active() = 0;
  virtual void Release() = 0;
};

class GlobalObjectManager {
 public:
  GlobalObjectManager() = delete;

  static void Retain(std::shared_ptr<IGlobalObject> go);
  static void Retain(engine::GameObject& go);
  static void Release();
  // Unloading unreferenced assets is the platform's business; our assets are owned by the
  // objects that use them, so this is only the hook the game names.
  static void ResourcesCleanUp();

  // How many global objects / scene objects are retained now.
  static std::size_t RetainedGlobalObjectCount();
  static std::size_t RetainedSceneObjectCount();

 private:
  static inline std::optional<std::vector<std::shared_ptr<IGlobalObject>>> _globalObjects;
  static inline std::optional<std::vector<engine::Ref<engine::GameObject>>> _sceneObjects;
};

template <class T>
class GlobalObject : public IGlobalObject {
 public:
  static T* Instance() {
    if (!_instance) {
      std::shared_ptr<T> created(new T());
      _instance = created;
      created->Init();
      GlobalObjectManager::Retain(std::move(created));
    }
    return _instance.get();
  }

  virtual void Init() {}
  void Active() override {}
  void Release() override { _instance.reset(); }

 protected:
  GlobalObject() = default;

 private:
  static inline std::shared_ptr<T> _instance;
};
