/*
 * Holds the component side of the UI: canvases enter and leave the world's pointer system, values
 * are kept inside their ranges, and a button press is turned into calls. Fade and input permission
 * are not stored per element but worked out on demand by walking up the transform parents through
 * the canvas groups, so a change to a group takes effect at the next query. A button asks that
 * walk before it runs its bindings. Each component also exposes its state by name through a field
 * table.
 */
#include "engine/ui/ui.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// Field tables carry no 2D vectors; 2D values read as (x, y, 0).
Vec3 Flat(Vec2 v) { return Vec3(v.x, v.y, 0.f); }

// NaN goes to the low end, so a garbled value can never escape the range.
float ClampTo(float v, float lo, float hi) {
  // A comparison with NaN is false, so the negated test catches it; a plain v < lo would let NaN
  // through both checks.
  if (!(v >= lo)) return lo;
  return v > hi ? hi : v;
}

}  // namespace

void Canvas::Awake() { UiPointer::Of(world()).Join(*this); }

void Canvas::OnDestroy() {
  // The pointer keeps raw Canvas pointers, so a canvas that did not leave would dangle in its
  // list. The lookup may find no pointer, and then there is nothing to leave.
  if (UiPointer* pointer = world().FindSystem<UiPointer>()) pointer->Leave(*this);
}

const FieldTable* Canvas::fields() const {
  // Built on the first call and shared by all instances; the getters receive the instance to read.
  static const FieldTable table = FieldTable::Of<Canvas>()
      .AddGetter("referenceResolution", [](const Canvas& c) { return Flat(c.referenceResolution); })
      .Add("sortingOrder", &Canvas::sortingOrder);
  return &table;
}

Vec2 RectTransform::anchoredPosition() const {
  Vec3 p = transform().localPosition();
  return Vec2(p.x, p.y);
}

void RectTransform::setAnchoredPosition(Vec2 position) {
  // Only x and y are the anchored position, so the current z is read back and kept.
  Vec3 p = transform().localPosition();
  transform().setLocalPosition(Vec3(position.x, position.y, p.z));
}

const FieldTable* RectTransform::fields() const {
  static const FieldTable table = FieldTable::Of<RectTransform>()
      .AddGetter("anchorMin", [](const RectTransform& r) { return Flat(r.anchorMin); })
      .AddGetter("anchorMax", [](const RectTransform& r) { return Flat(r.anchorMax); })
      .AddGetter("pivot", [](const RectTransform& r) { return Flat(r.pivot); })
      .AddGetter("sizeDelta", [](const RectTransform& r) { return Flat(r.sizeDelta); })
      .AddGetter("anchoredPosition", [](const RectTransform& r) { return Flat(r.anchoredPosition()); });
  return &table;
}

void Image::setFillAmount(float amount) { fillAmount_ = ClampTo(amount, 0.f, 1.f); }

const FieldTable* Image::fields() const {
  static const FieldTable table = FieldTable::Of<Image>()
      .AddGetter("fillAmount", [](const Image& i) { return i.fillAmount(); })
      .AddGetter("alpha", [](const Image& i) { return i.color.a; })
      .Add("raycastTarget", &Image::raycastTarget)
      .Add("shape", &Image::shape);
  return &table;
}

const FieldTable* Text::fields() const {
  static const FieldTable table = FieldTable::Of<Text>()
      .Add("text", &Text::text)
      .Add("fontSize", &Text::fontSize)
      .Add("raycastTarget", &Text::raycastTarget);
  return &table;
}

// Clamps again on reading because the limits are public and may change after the value was set.
// With 0.8 stored and maxValue lowered to 0.5 this gives 0.5, while the stored 0.8 stays and shows
// again if the range widens. Sorting the limits lets a reversed range work.
float Slider::value() const {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  return ClampTo(value_, lo, hi);
}

void Slider::setValue(float value) {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  value_ = ClampTo(value, lo, hi);
}

float Slider::normalizedValue() const {
  // The span keeps its sign, so a reversed range still runs from 0 to 1: min 10, max 0 and value 4
  // give -6 / -10 = 0.6. Equal limits give 0 instead of a division by zero.
  const float span = maxValue - minValue;
  return span == 0.f ? 0.f : (value() - minValue) / span;
}

const FieldTable* Slider::fields() const {
  static const FieldTable table = FieldTable::Of<Slider>()
      .Add("minValue", &Slider::minValue)
      .Add("maxValue", &Slider::maxValue)
      .AddGetter("value", [](const Slider& s) { return s.value(); });
  return &table;
}

void CanvasGroup::setAlpha(float alpha) { alpha_ = ClampTo(alpha, 0.f, 1.f); }

const FieldTable* CanvasGroup::fields() const {
  static const FieldTable table = FieldTable::Of<CanvasGroup>()
      .AddGetter("alpha", [](const CanvasGroup& g) { return g.alpha(); })
      .Add("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Add("interactable", &CanvasGroup::interactable)
      .Add("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  return &table;
}

namespace {

// Visits the groups that govern `object`, nearest first, stopping after one that ignores
// its parents. The visitor returns false to stop early.
template <class F>
void ForEachGroup(const GameObject& object, F&& visit) {
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
      if (!visit(*g)) return;
      // Tested after the visit, so the group that ignores its parents still counts itself.
      if (g->ignoreParentGroups) return;
    }
  }
}

}  // namespace

float GroupAlpha(const GameObject& object) {
  float alpha = 1.f;
  ForEachGroup(object, [&](const CanvasGroup& g) {
    alpha *= g.alpha();
    return true;
  });
  return alpha;
}

bool GroupsInteractable(const GameObject& object) {
  bool ok = true;
  // The assignment is also the visitor's result: the first group that forbids ends the walk with
  // false, and no groups at all leaves true.
  ForEachGroup(object, [&](const CanvasGroup& g) { return ok = g.interactable; });
  return ok;
}

bool GroupsBlockRaycasts(const GameObject& object) {
  bool ok = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { return ok = g.blocksRaycasts; });
  return ok;
}

void Button::AddListener(std::string name, std::function<void()> call) {
  onClick.push_back({std::move(name), std::move(call)});
}

bool Button::HasBinding(std::string_view name) const {
  return std::any_of(onClick.begin(), onClick.end(), [name](const Binding& b) { return b.name == name; });
}

bool Button::IsInteractable() const {
  const GameObject& object = gameObject();
  return interactable && !isDestroying() && object.activeInHierarchy() && GroupsInteractable(object);
}

bool Button::Click() {
  if (!IsInteractable()) return false;
  // A handler may rebind this button or destroy its object; the press runs what was bound
  // when it began.
  const std::vector<Binding> bindings = onClick;
  // Copied for the same reason as the bindings: the label may be needed after a handler has
  // destroyed this button.
  const std::string objectName = name();
  for (const Binding& b : bindings) {
    // Calling an empty std::function throws, so a binding that has only a name is skipped;
    // HasBinding still finds it.
    if (!b.call) continue;
    World::Guarded(b.call, [&] { return "click handler " + b.name + " on '" + objectName + "'"; });
  }
  return true;
}

const FieldTable* Button::fields() const {
  static const FieldTable table = FieldTable::Of<Button>()
      .Add("interactable", &Button::interactable)
      .AddGetter("onClick", [](const Button& b) {
        std::string names;
        for (const Binding& binding : b.onClick) names += (names.empty() ? "" : ",") + binding.name;
        return names;
      });
  return &table;
}

}  // namespace engine
