#pragma once
// ComponentRegistry: the component types a scene file may name, by type name, each with the
// factory that adds it to an object and the fields its FieldTable cannot take.
//
// A scene file sets a component's fields by the names of its FieldTable (engine/core/fields.h).
// What a table cannot carry (colours, 2D vectors, meshes, materials, animator controllers, the
// shared progress record, authored records such as a task table) is a "special" field: a setter
// registered here that reads the JSON value itself. Special fields that point at other objects
// run in the reference pass, after every object of the scene exists; the others run as the
// component is made.
//
// Default() lists the engine's components and the game's; tests may build their own registry.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {
class Material;
class Mesh;
struct AnimatorController;
}  // namespace engine

namespace scene {

class ComponentRegistry;

// What a special field's setter may ask of the scene being built.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  // The object carrying the component.
  virtual engine::GameObject& object() = 0;
  virtual engine::World& world() = 0;
  // Writes one error line naming the file, the object and the field; returns false so a setter
  // can `return context.Error(...)`.
  virtual bool Error(const std::string& message) = 0;
  // A scene path ("Canvas/HUD/Timer", "./Body", "..", "Player#Animator"; see scene.h) to an
  // object, or to a component of it. Null after an error line when it names nothing (null
  // without one when the file that would have made the object failed and said so).
  virtual engine::GameObject* ResolveObject(const nlohmann::json& path) = 0;
  virtual engine::Component* ResolveComponent(const nlohmann::json& path,
                                              const std::function<bool(engine::Component&)>& accepts,
                                              std::string_view wanted) = 0;
  // Named assets of the scene; null after an error line when unknown (null without one when
  // the name's definition, or the file it was in, already gave its line).
  virtual std::shared_ptr<engine::Material> FindMaterial(const nlohmann::json& nameOrInline) = 0;
  virtual std::shared_ptr<engine::Mesh> FindMesh(const nlohmann::json& name) = 0;
  virtual std::shared_ptr<const engine::AnimatorController> FindController(const nlohmann::json& name) = 0;
  virtual const ComponentRegistry& registry() = 0;
};

using SpecialSetter = std::function<bool(engine::Component&, const nlohmann::json&, FieldContext&)>;
// Makes the call a button binding runs: the operation on the target component, with the
// binding's argument (null when none). An empty function after an error line when the
// argument does not fit.
using MethodBinder =
    std::function<std::function<void()>(engine::Component&, const nlohmann::json&, FieldContext&)>;

struct SpecialField {
  SpecialSetter set;
  bool needsScene = false;  // reads other objects: runs in the reference pass
};

struct ComponentType {
  std::string name;
  std::function<engine::Component&(engine::GameObject&)> add;
  // Finds an existing component of this type on an object (for templates' overrides).
  std::function<engine::Component*(engine::GameObject&)> find;
  std::map<std::string, SpecialField, std::less<>> special;
  // Operations a button may call, by name without the type ("Hide" of "GameManagerH.Hide").
  std::map<std::string, MethodBinder, std::less<>> methods;

  // Chaining helpers for registration code.
  ComponentType& Special(std::string field, SpecialSetter set) {
    special[std::move(field)] = {std::move(set), false};
    return *this;
  }
  ComponentType& SpecialRef(std::string field, SpecialSetter set) {
    special[std::move(field)] = {std::move(set), true};
    return *this;
  }
  ComponentType& Method(std::string method, MethodBinder binder) {
    methods[std::move(method)] = std::move(binder);
    return *this;
  }
  // An operation without arguments.
  template <class T>
  ComponentType& Method(std::string method, void (T::*operation)()) {
    return Method(std::move(method), [operation](engine::Component& c, const nlohmann::json&, FieldContext&) {
      engine::Ref<T> target(dynamic_cast<T*>(&c));
      return std::function<void()>([target, operation] {
        if (T* t = target.get()) (t->*operation)();
      });
    });
  }
};

class ComponentRegistry {
 public:
  template <class T>
  ComponentType& Register(std::string name = engine::TypeNameOf<T>()) {
    ComponentType& type = types_[name];
    type.name = name;
    type.add = [](engine::GameObject& object) -> engine::Component& { return object.AddComponent<T>(); };
    type.find = [](engine::GameObject& object) -> engine::Component* { return object.GetComponent<T>(); };
    return type;
  }

  const ComponentType* Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
  }
  std::vector<std::string> Names() const;

  // Engine components and game components.
  static const ComponentRegistry& Default();

 private:
  std::map<std::string, ComponentType, std::less<>> types_;
};

// Registration of the engine's components (engine_components.cpp) and of the game's
// (game_components.cpp).
void RegisterEngineComponents(ComponentRegistry& registry);
void RegisterGameComponents(ComponentRegistry& registry);

}  // namespace scene
