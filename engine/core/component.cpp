/*
 * Gives components access to their owner's data, and behaviours their enable switch and routines.
 * The accessors go through owner_, so they may be called only once an owner is set; routine calls
 * are passed on to the world's scheduler.
 */
#include "engine/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }
const std::string& Component::name() const { return owner_->name(); }

std::string Component::typeName() const { return PlainTypeName(typeid(*this)); }

// Cuts after the last "::" that comes before any template bracket: "engine::Camera" gives
// "Camera", while "engine::Ref<engine::Camera>" gives "Ref<engine::Camera>". If demangling fails,
// the raw name is used.
std::string PlainTypeName(const std::type_info& type) {
  const char* mangled = type.name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string full = status == 0 && demangled ? demangled : mangled;
  // __cxa_demangle allocates its result with malloc, so it is released with free, which also
  // accepts the null of a failed call.
  std::free(demangled);
  // Drop namespaces, but keep template arguments whole.
  std::size_t angle = full.find('<');
  std::size_t cut = full.rfind("::", angle == std::string::npos ? std::string::npos : angle);
  return cut == std::string::npos ? full : full.substr(cut + 2);
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && !isDestroying() && gameObject().activeInHierarchy();
}

void Behaviour::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (isDestroying() || !gameObject().activeInHierarchy()) return;
  World& w = world();
  if (enabled && !enableDelivered_) {
    // Set before the callback, so an OnEnable that disables its own behaviour finds the flag true
    // and gets its OnDisable.
    enableDelivered_ = true;
    w.CallSafely(*this, "OnEnable", &Behaviour::OnEnable);
  } else if (!enabled && enableDelivered_) {
    enableDelivered_ = false;
    w.CallSafely(*this, "OnDisable", &Behaviour::OnDisable);
  }
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
  return StartCoroutine(std::make_unique<Routine>(std::move(routine)));
}

RoutineHandle Behaviour::StartCoroutine(std::unique_ptr<StepObject> routine) {
  // The enabled flag is not asked for: a disabled behaviour on an active object may still start
  // routines.
  if (isDestroying() || !gameObject().activeInHierarchy()) {
    Log::Warning("a routine of " + typeName() + " could not start: '" + name() + "' is inactive");
    return {};
  }
  return world().routines().Start(*this, std::move(routine));
}

void Behaviour::StopCoroutine(const RoutineHandle& handle) { world().routines().Stop(handle); }

void Behaviour::StopAllCoroutines() { world().routines().StopAllOf(*this); }

}  // namespace engine
