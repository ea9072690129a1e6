#pragma once
// SceneSingleton<T>: the base of a scene component of which a world holds one.
//
// - Instance() returns the live T: the stored one, else the first active T in the world
//   (scene order), else a new one: it logs the error "<T>is nothing" (type name, no space)
//   and makes an object named after the type carrying a T. A component whose Destroy is
//   pending no longer counts as live.
// - Instance() looks in World::Current(); Instance(world) in the given world (a stored T of
//   another world is not returned). Without any world it returns the stored T or null and
//   creates nothing.
// - At creation (Awake) a T runs CheckInstance(): when Instance is not this component, the
//   component destroys itself (the component only, its object stays) and CheckInstance
//   returns false. So a second T removes itself and the first stays. A T that overrides
//   Awake calls SceneSingleton<T>::Awake() first and does nothing more when isDestroying().
#include <string>
#include <typeinfo>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

// The class name without namespaces, as Component::typeName() gives it for an instance.
std::string PlainTypeName(const std::type_info& type);

template <class T>
class SceneSingleton : public engine::Behaviour {
 public:
  static inline engine::Ref<T> instance;

  static T* Instance() {
    if (engine::World* world = engine::World::Current()) return Instance(*world);
    return Live(nullptr);
  }

  static T* Instance(engine::World& world) {
    if (T* live = Live(&world)) return live;
    instance = world.FindObjectOfType<T>();
    if (!instance) {
      const std::string name = PlainTypeName(typeid(T));
      engine::Log::Error(name + "is nothing");
      // Its Awake runs CheckInstance, which finds it, so it stays.
      instance = &world.CreateObject(name).AddComponent<T>();
    }
    return instance.get();
  }

  void Awake() override { CheckInstance(); }

  bool CheckInstance() {
    if (Instance(world()) == static_cast<T*>(this)) return true;
    world().Destroy(*this);
    return false;
  }

 protected:
  SceneSingleton() = default;

 private:
  static T* Live(const engine::World* world) {
    T* t = instance.get();
    if (!t || t->isDestroying()) return nullptr;
    if (world && &t->world() != world) return nullptr;
    return t;
  }
};
