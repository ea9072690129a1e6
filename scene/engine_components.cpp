// The engine's components as scene files name them, with the fields their FieldTables do not
// carry (colours, 2D vectors, meshes, materials, controllers, button bindings, agent settings).
#include <nlohmann/json.hpp>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/effects/effects.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "scene/component_registry.h"
#include "scene/json_values.h"
#include "scene/layout_navigation.h"

namespace scene {

namespace {

using nlohmann::json;

// Wraps a typed function as a special-field setter. The value is parsed first, so a bad one
// reports an error and leaves the component as it was. The cast to T is unchecked: register the
// result only on the type it was made for.
template <class T, class F>
SpecialSetter Vec2Setter(F apply) {
  return [apply](engine::Component& c, const json& v, FieldContext& ctx) {
    std::string error;
    auto value = ReadVec2(v, error);
    if (!value) return ctx.Error(error);
    apply(static_cast<T&>(c), *value);
    return true;
  };
}

template <class T, class F>
SpecialSetter FloatSetter(F apply) {
  return [apply](engine::Component& c, const json& v, FieldContext& ctx) {
    std::string error;
    auto value = ReadFloat(v, error);
    if (!value) return ctx.Error(error);
    apply(static_cast<T&>(c), *value);
    return true;
  };
}

// Takes JSON true and false alone; 1 or "true" is an error and is not converted.
template <class T, class F>
SpecialSetter BoolSetter(F apply) {
  return [apply](engine::Component& c, const json& v, FieldContext& ctx) {
    if (!v.is_boolean()) return ctx.Error("wants true or false, got " + v.dump());
    apply(static_cast<T&>(c), v.get<bool>());
    return true;
  };
}

// Writes through a pointer to member, so one template serves each type with an accessible Color
// field.
template <class T>
SpecialSetter ColorSetter(engine::Color T::*member) {
  return [member](engine::Component& c, const json& v, FieldContext& ctx) {
    std::string error;
    auto value = ReadColor(v, error);
    if (!value) return ctx.Error(error);
    static_cast<T&>(c).*member = engine::Color{value->r, value->g, value->b, value->a};
    return true;
  };
}

// Anchor presets: where on the parent an element is pinned ("stretch" fills it).
bool ApplyAnchor(engine::RectTransform& r, const std::string& preset) {
  struct Preset {
    const char* name;
    float minX, minY, maxX, maxY;
  };
  // Each row is anchorMin then anchorMax, as fractions of the parent with y = 1 at the top. Equal
  // corners pin a point: "top" gives (0.5, 1) twice. Unequal ones span an edge, a line or an area:
  // "stretch-top" runs from (0, 1) to (1, 1), the parent's full width.
  static const Preset presets[] = {
      {"center", .5f, .5f, .5f, .5f},     {"top", .5f, 1, .5f, 1},          {"bottom", .5f, 0, .5f, 0},
      {"left", 0, .5f, 0, .5f},           {"right", 1, .5f, 1, .5f},        {"top-left", 0, 1, 0, 1},
      {"top-right", 1, 1, 1, 1},          {"bottom-left", 0, 0, 0, 0},      {"bottom-right", 1, 0, 1, 0},
      {"stretch", 0, 0, 1, 1},            {"stretch-top", 0, 1, 1, 1},      {"stretch-bottom", 0, 0, 1, 0},
      {"stretch-middle", 0, .5f, 1, .5f},
  };
  for (const Preset& p : presets)
    if (preset == p.name) {
      r.anchorMin = engine::Vec2(p.minX, p.minY);
      r.anchorMax = engine::Vec2(p.maxX, p.maxY);
      return true;
    }
  return false;
}

// Serves both renderer types through their shared base. Reporting an unknown name is left to
// FindMaterial, so failure returns false without a second line, and the renderer keeps the
// material it had.
SpecialSetter MaterialSetter() {
  return [](engine::Component& c, const json& v, FieldContext& ctx) {
    auto material = ctx.FindMaterial(v);
    if (!material) return false;
    static_cast<engine::Renderer&>(c).setSharedMaterial(material);
    return true;
  };
}

// [{ "target": path, "call": "Type.Operation", "argument": ... }]: the operation of the
// target's component of that type, as the button's click binding.
bool BindClicks(engine::Component& c, const json& v, FieldContext& ctx) {
  auto& button = static_cast<engine::Button&>(c);
  if (!v.is_array()) return ctx.Error("wants [{ \"target\": path, \"call\": \"Type.Operation\" }]");
  // Turns false at the first bad binding and is never set back. The loop still goes on, so one
  // pass reports the bad bindings and binds the good ones.
  bool ok = true;
  for (const json& binding : v) {
    // The order of the tests matters: reading a key of a const json needs an object that holds it,
    // so "call" is read only once it is known to exist.
    if (!binding.is_object() || !binding.contains("target") || !binding.contains("call") || !binding["call"].is_string()) {
      ok = ctx.Error("a binding wants { \"target\": path, \"call\": \"Type.Operation\" }, got " + binding.dump());
      continue;
    }
    const std::string call = binding["call"].get<std::string>();
    const auto dot = call.find('.');
    if (dot == std::string::npos) {
      ok = ctx.Error("\"call\" wants \"Type.Operation\", got \"" + call + "\"");
      continue;
    }
    // Splits at the first dot: "GameManagerH.Hide" becomes type GameManagerH and operation Hide. A
    // further dot would stay in the operation's name.
    const std::string typeName = call.substr(0, dot), method = call.substr(dot + 1);
    const ComponentType* type = ctx.registry().Find(typeName);
    // Stays null both for an unknown type and for an operation the type did not register, so the
    // two share one error below.
    const MethodBinder* binder = nullptr;
    if (type)
      if (auto it = type->methods.find(method); it != type->methods.end()) binder = &it->second;
    if (!binder) {
      ok = ctx.Error("no operation " + call + " that a button may call");
      continue;
    }
    engine::GameObject* target = ctx.ResolveObject(binding["target"]);
    if (!target) {
      ok = false;
      continue;
    }
    engine::Component* component = type->find ? type->find(*target) : nullptr;
    if (!component) {
      ok = ctx.Error(std::string("'").append(target->path()).append("' has no ").append(typeName));
      continue;
    }
    // A binding without "argument" passes null. An empty function back means the argument did not
    // fit and the binder has said so; adding it would give the button a click action that cannot
    // be called.
    auto action = (*binder)(*component, binding.value("argument", json()), ctx);
    if (!action) {
      ok = false;
      continue;
    }
    button.AddListener(call, std::move(action));
  }
  return ok;
}

}  // namespace

// Register returns the entry stored in the registry, so the chained calls fill it in place. A type
// without chained calls still has to be listed, or scene files could not name it; it simply has no
// special fields.
void RegisterEngineComponents(ComponentRegistry& registry) {
  using namespace engine;

  // ---- UI ----
  registry.Register<Canvas>().Special("referenceResolution",
                                      Vec2Setter<Canvas>([](Canvas& c, Vec2 v) { c.referenceResolution = v; }));
  // "anchor" writes the same two members as "anchorMin" and "anchorMax"; where a file gives both,
  // the one applied later stays. The anchored position goes through its setter, the others
  // straight into the members.
  registry.Register<RectTransform>()
      .Special("anchorMin", Vec2Setter<RectTransform>([](RectTransform& r, Vec2 v) { r.anchorMin = v; }))
      .Special("anchorMax", Vec2Setter<RectTransform>([](RectTransform& r, Vec2 v) { r.anchorMax = v; }))
      .Special("pivot", Vec2Setter<RectTransform>([](RectTransform& r, Vec2 v) { r.pivot = v; }))
      .Special("sizeDelta", Vec2Setter<RectTransform>([](RectTransform& r, Vec2 v) { r.sizeDelta = v; }))
      .Special("anchoredPosition",
               Vec2Setter<RectTransform>([](RectTransform& r, Vec2 v) { r.setAnchoredPosition(v); }))
      .Special("anchor", [](Component& c, const json& v, FieldContext& ctx) {
        // Reading a string from a value of another type throws, so the type is tested first; a
        // wrong type and an unknown name end in the same error.
        if (v.is_string() && ApplyAnchor(static_cast<RectTransform&>(c), v.get<std::string>())) return true;
        return ctx.Error("unknown anchor preset " + v.dump() +
                         " (center, top, bottom, left, right, top-left, top-right, bottom-left, bottom-right, "
                         "stretch, stretch-top, stretch-bottom, stretch-middle)");
      });
  registry.Register<Image>()
      .Special("color", ColorSetter<Image>(&Image::color))
      .Special("fillAmount", FloatSetter<Image>([](Image& i, float f) { i.setFillAmount(f); }));
  registry.Register<Text>().Special("color", ColorSetter<Text>(&Text::color));
  registry.Register<Slider>().Special("value", FloatSetter<Slider>([](Slider& s, float f) { s.setValue(f); }));
  registry.Register<CanvasGroup>().Special("alpha",
                                           FloatSetter<CanvasGroup>([](CanvasGroup& g, float f) { g.setAlpha(f); }));
  // The one field here that is set in the reference pass: a click's target may be an object made
  // after the button.
  registry.Register<Button>().SpecialRef("onClick", BindClicks);

  // ---- looks ----
  registry.Register<MeshFilter>().Special("mesh", [](Component& c, const json& v, FieldContext& ctx) {
    auto mesh = ctx.FindMesh(v);
    // The mesh is assigned even when null, so a failed lookup leaves the filter without one; the
    // return value passes the failure on.
    static_cast<MeshFilter&>(c).mesh = mesh;
    return mesh != nullptr;
  });
  registry.Register<MeshRenderer>()
      .Special("material", MaterialSetter())
      .Special("enabled", BoolSetter<MeshRenderer>([](MeshRenderer& r, bool b) { r.enabled = b; }));
  registry.Register<SkinnedMeshRenderer>()
      .Special("material", MaterialSetter())
      .Special("enabled", BoolSetter<SkinnedMeshRenderer>([](SkinnedMeshRenderer& r, bool b) { r.enabled = b; }))
      .Special("mesh", [](Component& c, const json& v, FieldContext& ctx) {
        auto mesh = ctx.FindMesh(v);
        static_cast<SkinnedMeshRenderer&>(c).sharedMesh = mesh;
        return mesh != nullptr;
      });
  registry.Register<ParticleSystem>();
  registry.Register<RenderCamera>();
  registry.Register<Animator>().Special("controller", [](Component& c, const json& v, FieldContext& ctx) {
    auto controller = ctx.FindController(v);
    // Fails on either ground: no controller was found, or the animator refused it. The && keeps
    // SetController from being called with null.
    return controller && static_cast<Animator&>(c).SetController(controller);
  });
  registry.Register<AudioSource>()
      .Special("mute", BoolSetter<AudioSource>([](AudioSource& s, bool b) { s.setMute(b); }))
      .Special("volume", FloatSetter<AudioSource>([](AudioSource& s, float f) { s.setVolume(f); }));

  // ---- physics and navigation ----
  registry.Register<BoxCollider>();
  registry.Register<SphereCollider>();
  registry.Register<CapsuleCollider>();
  registry.Register<CharacterController>();
  registry.Register<KinematicBody>();
  registry.Register<NavMeshAgent>()
      .Special("speed", FloatSetter<NavMeshAgent>([](NavMeshAgent& a, float f) { a.speed = f; }))
      .Special("acceleration", FloatSetter<NavMeshAgent>([](NavMeshAgent& a, float f) { a.acceleration = f; }))
      .Special("angularSpeed", FloatSetter<NavMeshAgent>([](NavMeshAgent& a, float f) { a.angularSpeed = f; }))
      .Special("stoppingDistance", FloatSetter<NavMeshAgent>([](NavMeshAgent& a, float f) { a.stoppingDistance = f; }))
      .Special("radius", FloatSetter<NavMeshAgent>([](NavMeshAgent& a, float f) { a.radius = f; }))
      .Special("height", FloatSetter<NavMeshAgent>([](NavMeshAgent& a, float f) { a.height = f; }))
      .Special("baseOffset", FloatSetter<NavMeshAgent>([](NavMeshAgent& a, float f) { a.baseOffset = f; }))
      .Special("isStopped", BoolSetter<NavMeshAgent>([](NavMeshAgent& a, bool b) { a.isStopped = b; }))
      .Special("autoTraverseOffMeshLink",
               BoolSetter<NavMeshAgent>([](NavMeshAgent& a, bool b) { a.autoTraverseOffMeshLink = b; }))
      .Special("autoRepath", BoolSetter<NavMeshAgent>([](NavMeshAgent& a, bool b) { a.autoRepath = b; }))
      .Special("areaMask", [](Component& c, const json& v, FieldContext& ctx) {
        // A name or a whole number is accepted; a fraction such as 2.5 fails both tests and is
        // reported.
        if (v.is_string()) {
          static_cast<NavMeshAgent&>(c).areaMask = NavAreas::GetAreaFromName(v.get<std::string>());
          return true;
        }
        if (v.is_number_integer()) {
          static_cast<NavMeshAgent&>(c).areaMask = v.get<int>();
          return true;
        }
        return ctx.Error("wants an area name (\"Everything\", \"Nothing\") or a mask, got " + v.dump());
      });
  registry.Register<LayoutNavigation>();
}

}  // namespace scene
