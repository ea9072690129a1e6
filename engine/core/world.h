#pragma once
// World: owns every GameObject and runs the frame.
//
// One frame (Tick), in this order:
//   1. input is sampled; work posted to the main-thread dispatcher runs; queued native
//      messages are delivered;
//   2. Start for behaviours that have not started;
//   3. physics step: trigger enter / stay / exit;
//   4. Update;
//   5. routines whose wait is over resume;
//   6. navigation agents move;
//   7. tweens advance and their completion callbacks run;
//   8. LateUpdate;
//   9. end of frame: deferred destroys.
// Engine modules (input, physics, navigation, tweens, ...) join the frame as WorldSystems.
// An exception thrown by a lifecycle call, a routine step or a system callback is caught
// here, logged as an error naming the behaviour's type and object, and the frame goes on.
//
// Tearing a world down destroys every object (OnDisable, OnDestroy) and then clears every
// static singleton slot registered with ClearOnTeardown, so many worlds can live one after
// another in one process.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_set>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/routine_scheduler.h"
#include "engine/debug/debug_gui.h"
#include "engine/random/random.h"
#include "engine/time/time.h"

namespace engine {

class StoredSettings;

// A module that takes part in the frame. Each hook runs at its frame step; all default to
// nothing. Systems are made on first use by World::System<S>() and live as long as the world.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void OnInput() {}                            // step 1
  virtual void OnPhysics() {}                          // step 3
  virtual void OnNavigation() {}                       // step 6
  virtual void OnTweens() {}                           // step 7
  virtual void OnEndOfFrame() {}                       // step 9, before destroys
  virtual void OnObjectDestroyed(GameObject& object) {}  // during step 9
};

struct WorldOptions {
  std::uint64_t seed = 1;
  Platform platform = Platform::Headless;
  std::string persistentDataPath;
  // The stored settings of the app run; the world saves them on pause and on quit.
  StoredSettings* settings = nullptr;
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();

  // The active world: the most recently created world that is still alive. Only static
  // helpers that the game defines without a world to hand (a scene singleton's Instance,
  // the routine helper's runner) use it; everything else is given its world.
  static World* Current() { return current_; }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // A new active object at the origin, as the last child of `parent` (or a new root).
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // Deferred to the end of the frame; the object (and its children) leave queries at once.
  void Destroy(GameObject& object);
  void Destroy(Component& component);

  // By path of names from the scene root, "/"-separated; finds inactive objects too.
  GameObject* Find(std::string_view path) const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  // Every live component of type T, in scene order (roots in creation order, depth first).
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (GameObject* root : roots_)
      if (!root->isDestroying())
        for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (GameObject* root : roots_)
      if (!root->isDestroying())
        if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }

  // Template objects: a builder registered by the scene, placed by Instantiate.
  using Builder = std::function<GameObject&(World&)>;
  void RegisterTemplate(std::string name, Builder builder);
  bool HasTemplate(std::string_view name) const;
  // Null for an unknown template, with one error line the first time a name is asked for.
  GameObject* Instantiate(std::string_view templateName, Vec3 position, Quat rotation,
                          Transform* parent = nullptr);

  // Registers a static singleton slot to be cleared when this world is torn down.
  template <class T>
  void ClearOnTeardown(T*& slot) {
    T** p = &slot;
    singletonClearers_.push_back([p] { *p = nullptr; });
  }

  // Runs one frame of the given real duration (seconds).
  void Tick(float unscaledDelta);

  // App life: going to the background (true) and back, and quitting. Going to the background
  // and quitting save the stored settings.
  void ApplicationPause(bool paused);
  void ApplicationQuit();

  // Sends a named message to every behaviour of the named root object (frame step 1 for
  // queued native messages). False when no live object of that name exists.
  bool SendMessage(std::string_view objectName, std::string_view method, std::string_view argument);

  // The debug text boxes every active behaviour draws now.
  std::vector<std::string> DrawDebugGui();

  template <class S>
  S& System() {
    auto it = systems_.find(std::type_index(typeid(S)));
    if (it != systems_.end()) return static_cast<S&>(*it->second);
    auto owned = std::make_unique<S>(*this);
    S& ref = *owned;
    systemOrder_.push_back(owned.get());
    systems_.emplace(std::type_index(typeid(S)), std::move(owned));
    return ref;
  }
  template <class S>
  S* FindSystem() const {
    auto it = systems_.find(std::type_index(typeid(S)));
    return it == systems_.end() ? nullptr : static_cast<S*>(it->second.get());
  }

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Application& app() { return app_; }
  Layers& layers() { return layers_; }
  const Layers& layers() const { return layers_; }
  RoutineScheduler& routines() { return routines_; }
  StoredSettings* settings() const { return settings_; }
  bool tearingDown() const { return tearingDown_; }
  // Grows whenever an object changes layer: what a system that keeps layers at hand checks.
  std::uint64_t layerChanges() const { return layerChanges_; }

  // Runs a callback at an engine boundary: an exception is logged with `what` (usually
  // "Update of Type on 'object'") and swallowed.
  static void Guarded(const std::function<void()>& call, const std::function<std::string()>& what);

 private:
  friend class GameObject;
  friend class Transform;
  friend class Behaviour;

  void RegisterBehaviour(Behaviour& b);
  void MergeNewBehaviours();
  void RunStarts();
  void ProcessDestroys();
  void DeleteObject(GameObject* object);
  void RemoveRoot(GameObject* object);
  void AddRoot(GameObject* object);
  void CallSafely(Behaviour& b, const char* phase, void (Behaviour::*method)());
  void RunSystems(void (WorldSystem::*hook)(), const char* step);

  static inline World* current_ = nullptr;
  World* previous_ = nullptr;

  Time time_;
  Random random_;
  Application app_;
  Layers layers_;
  RoutineScheduler routines_;
  StoredSettings* settings_;

  std::vector<GameObject*> roots_;
  std::vector<std::unique_ptr<GameObject>> owned_;  // every object, in creation order
  std::vector<Behaviour*> behaviours_;               // sorted by (executionOrder, sequence)
  std::vector<Behaviour*> newBehaviours_;            // created since the last step 2
  std::vector<Behaviour*> unstarted_;                // sorted like behaviours_
  std::vector<GameObject*> pendingObjects_;
  std::unordered_set<GameObject*> freed_;  // deleted this frame, freed in one pass
  std::vector<Component*> pendingComponents_;
  std::uint64_t nextSequence_ = 1;
  bool tearingDown_ = false;
  std::uint64_t layerChanges_ = 0;

  std::map<std::string, Builder, std::less<>> templates_;
  std::set<std::string, std::less<>> missingTemplates_;  // names Instantiate has reported
  std::vector<std::function<void()>> singletonClearers_;
  std::map<std::type_index, std::unique_ptr<WorldSystem>> systems_;
  std::vector<WorldSystem*> systemOrder_;
};

}  // namespace engine
