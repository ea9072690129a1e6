#pragma once
// Small steps the game's behaviours take on scene references again and again. A reference
// the scene left empty is passed over (the scene test makes sure every reference is set),
// so a half-built test scene runs the rest of an operation.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

namespace ops {

using ObjectRef = engine::Ref<engine::GameObject>;
using ObjectList = std::vector<ObjectRef>;

inline void SetActive(const ObjectRef& object, bool active) {
  if (object) object->SetActive(active);
}

inline void SetActiveAll(const ObjectList& list, bool active) {
  for (const ObjectRef& object : list) SetActive(object, active);
}

inline void SetText(const engine::Ref<engine::Text>& text, std::string value) {
  if (text) text->text = std::move(value);
}

// The entry at index, or null past either end of the list.
inline engine::GameObject* At(const ObjectList& list, long long index) {
  if (index < 0 || static_cast<unsigned long long>(index) >= list.size()) return nullptr;
  return list[static_cast<std::size_t>(index)].get();
}

// Uniform scale of an object or of a component's object; an empty handle when it is missing.
inline engine::Tween ScaleTo(const ObjectRef& object, float to, float duration) {
  return object ? engine::TweenScale(object->transform(), to, duration) : engine::Tween{};
}
template <class C>
engine::Tween ScaleTo(const engine::Ref<C>& component, float to, float duration) {
  return component ? engine::TweenScale(component->transform(), to, duration) : engine::Tween{};
}

inline engine::Tween FadeTo(const engine::Ref<engine::CanvasGroup>& group, float to, float duration) {
  return group ? engine::TweenAlpha(*group, to, duration) : engine::Tween{};
}

}  // namespace ops
