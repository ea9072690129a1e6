#pragma once
// Component and Behaviour.
//
// A Component is a piece of a GameObject. A Behaviour is a component with an enabled flag,
// lifecycle calls and routines:
//   Awake      once, when created on an object active in the hierarchy, or when its object
//              first becomes active;
//   OnEnable   after Awake and whenever it or its object becomes enabled and active again;
//   Start      once, at frame step 2 before its first Update;
//   Update / LateUpdate   every frame while enabled and active;
//   OnDisable  when it or its object stops being enabled and active;
//   OnDestroy  when destroyed, if Awake ran.
// Within a phase behaviours run by executionOrder() (lower first), then creation order.
// Routines stop when the object becomes inactive or the behaviour is destroyed; disabling the
// behaviour alone does not stop them.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine_scheduler.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
class DebugGui;
class FieldTable;
struct RoutineEntry;

class Component : public Object {
 public:
  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  World& world() const;
  const std::string& name() const;  // the object's name

  // The class name without namespaces, as scripts and log lines name it.
  std::string typeName() const;
  // The fields a designer or a script may read and set by name; null when none are listed.
  virtual const FieldTable* fields() const { return nullptr; }

  bool isDestroying() const { return destroying_; }

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
  bool destroying_ = false;
};

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  virtual int executionOrder() const { return 0; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Contact callbacks; the physics module delivers them at frame step 3.
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}

  // The app went to the background (true) or came back (false); the app is quitting.
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}

  // Draws debug text boxes when the world's debug text is asked for.
  virtual void OnGUI(DebugGui& gui) {}

  // A named message sent to the object (native results, animation events). Return true
  // when this behaviour handled the method.
  virtual bool ReceiveMessage(std::string_view method, std::string_view argument) { return false; }

  // Starts a routine hosted by this behaviour. Refused (empty handle, one warning) when the
  // object is not active in the hierarchy.
  RoutineHandle StartCoroutine(Routine routine);
  RoutineHandle StartCoroutine(std::unique_ptr<StepObject> routine);
  void StopCoroutine(const RoutineHandle& handle);
  void StopAllCoroutines();

 protected:
  Behaviour() = default;

 private:
  friend class World;
  friend class GameObject;
  friend class RoutineScheduler;

  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableDelivered_ = false;  // OnEnable ran and OnDisable has not yet
  std::uint64_t sequence_ = 0;    // creation order
  std::vector<std::weak_ptr<RoutineEntry>> routines_;
  std::size_t routinesAfterSweep_ = 0;
};

// A class's name without namespaces, as Component::typeName() gives it for an instance.
std::string PlainTypeName(const std::type_info& type);
template <class T>
std::string TypeNameOf() {
  return PlainTypeName(typeid(T));
}

}  // namespace engine
