// Where UI elements sit on the screen, and which one a press lands on.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace engine {
namespace {

// An element's local space mapped to the screen: screen = origin + scale * local, where the
// local origin is the element's pivot and its rect spans rectMin..rectMax in local units.
// The root canvas's local origin is its bottom-left corner.
struct UiFrame {
  Vec2 origin{0.f};
  Vec2 scale{1.f};
  Vec2 rectMin{0.f};
  Vec2 rectMax{0.f};

  UiRect Screen() const;
  bool HasArea() const;
};

UiFrame CanvasFrame(const Canvas& canvas);
UiFrame ChildFrame(const UiFrame& parent, const GameObject& child);

bool PositiveFinite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y) && v.x > 0.f && v.y > 0.f; }

// The canvas's size in its own units: its reference resolution, or the screen when that
// resolution is unusable.
Vec2 CanvasUnits(const Canvas& canvas, Vec2 screen) {
  return PositiveFinite(canvas.referenceResolution) ? canvas.referenceResolution : screen;
}

bool IsEnabledHandler(const Component& c) {
  if (!dynamic_cast<const PointerHandler*>(&c)) return false;
  const auto* b = dynamic_cast<const Behaviour*>(&c);
  return !b || b->enabled();
}

bool TakesPresses(const GameObject& object) {
  bool target = false;
  for (const auto& c : object.components()) {
    if (c->isDestroying()) continue;
    if (auto* image = dynamic_cast<const Image*>(c.get())) target = target || image->raycastTarget;
    else if (auto* text = dynamic_cast<const Text*>(c.get())) target = target || text->raycastTarget;
    else if (dynamic_cast<const Button*>(c.get())) target = true;
    else if (IsEnabledHandler(*c)) target = true;
  }
  // One willing component is enough, but GroupsBlockRaycasts can still veto the whole object.
  return target && GroupsBlockRaycasts(object);
}

// The element's placement under its parent: the anchor reference point (in the parent's
// local units) and its own size.
struct Placement {
  Vec2 reference;
  Vec2 size;
  Vec2 pivot;
};

Placement PlaceIn(const UiFrame& parent, const GameObject& child) {
  // Without a RectTransform these defaults stretch the child over its parent's whole rect.
  Vec2 anchorMin(0.f), anchorMax(1.f), pivot(0.5f), sizeDelta(0.f);
  if (const auto* rect = child.GetComponent<RectTransform>()) {
    anchorMin = rect->anchorMin;
    anchorMax = rect->anchorMax;
    pivot = rect->pivot;
    sizeDelta = rect->sizeDelta;
  }
  const Vec2 parentSize = parent.rectMax - parent.rectMin;
  const Vec2 lo = parent.rectMin + anchorMin * parentSize;
  const Vec2 hi = parent.rectMin + anchorMax * parentSize;
  // With a parent of 0..800 by 0..600, both anchors at (0.5, 0.5) and sizeDelta (200, 100), lo and
  // hi meet at (400, 300), so that is the reference and the size is 200 by 100. With anchors 0 and
  // 1 and sizeDelta (-20, -20), the size is 780 by 580.
  return {lo + (hi - lo) * pivot, hi - lo + sizeDelta, pivot};
}

// Walks depth first and lets a later match overwrite `hit`, so a child beats its parent and a
// later sibling beats an earlier one. Children are visited even when the point misses the parent,
// because they may reach outside its rect.
void Visit(const UiFrame& frame, const GameObject& object, Vec2 point, const GameObject*& hit) {
  if (TakesPresses(object) && frame.HasArea() && frame.Screen().Contains(point)) hit = &object;
  for (const Transform* t : object.transform().children()) {
    const GameObject& child = t->gameObject();
    if (!child.activeInHierarchy() || child.isDestroying()) continue;
    // A disabled nested canvas takes its whole subtree out; an enabled one is placed like any
    // other child.
    if (const Canvas* nested = child.GetComponent<Canvas>(); nested && !nested->enabled()) continue;
    Visit(ChildFrame(frame, child), child, point, hit);
  }
}

UiRect UiFrame::Screen() const {
  const Vec2 a = origin + scale * rectMin, b = origin + scale * rectMax;
  return {glm::min(a, b), glm::max(a, b)};
}

// Tested on the unscaled rect: Screen() sorts its corners, to allow for a negative scale, and
// would make a negative size look like a real area.
bool UiFrame::HasArea() const {
  const Vec2 size = rectMax - rectMin;
  return size.x > 0.f && size.y > 0.f && scale.x != 0.f && scale.y != 0.f;
}

UiFrame CanvasFrame(const Canvas& canvas) {
  const Vec2 screen = ScreenSize(canvas.world());
  const Vec2 units = CanvasUnits(canvas, screen);
  const CanvasFit fit = FitCanvas(units, screen);
  return {fit.offset, Vec2(fit.scale), Vec2(0.f), units};
}

UiFrame ChildFrame(const UiFrame& parent, const GameObject& child) {
  const Placement p = PlaceIn(parent, child);
  const Vec3 local = child.transform().localPosition();
  const Vec3 scale = child.transform().localScale();
  UiFrame f;
  // The local position is an offset from the anchor reference, and it is scaled by the parent's
  // scale, not the child's own.
  f.origin = parent.origin + parent.scale * (p.reference + Vec2(local.x, local.y));
  f.scale = parent.scale * Vec2(scale.x, scale.y);
  // The rect is laid around the pivot, which is the local origin: size (200, 100) with pivot (0.5,
  // 0) spans -100..100 by 0..100.
  f.rectMin = -p.pivot * p.size;
  f.rectMax = (Vec2(1.f) - p.pivot) * p.size;
  return f;
}

std::optional<UiFrame> FrameOf(const GameObject& element) {
  Canvas* root = RootCanvas(element);
  if (!root) return std::nullopt;
  std::vector<const GameObject*> chain;  // from the element up to, not including, the canvas
  // RootCanvas found the canvas on this same parent chain, so the walk reaches it before running
  // out of parents. Each frame needs its parent's, hence collecting upwards and placing downwards;
  // for the canvas itself the chain is empty.
  for (const Transform* t = &element.transform(); &t->gameObject() != &root->gameObject(); t = t->parent())
    chain.push_back(&t->gameObject());
  UiFrame frame = CanvasFrame(*root);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) frame = ChildFrame(frame, **it);
  return frame;
}

}  // namespace

CanvasFit FitCanvas(Vec2 reference, Vec2 screen) {
  if (!PositiveFinite(reference)) reference = screen;
  CanvasFit fit;
  // The smaller ratio keeps the whole canvas visible: 800 by 600 on a 1600 by 900 screen gives
  // min(2, 1.5) = 1.5, and the spare 400 pixels of width become an offset of (200, 0).
  fit.scale = std::min(screen.x / reference.x, screen.y / reference.y);
  fit.offset = 0.5f * (screen - reference * fit.scale);
  return fit;
}

Vec2 ScreenSize(World& world) {
  const Input& input = Input::Of(world);
  return Vec2(static_cast<float>(input.screenWidth()), static_cast<float>(input.screenHeight()));
}

Canvas* RootCanvas(const GameObject& object) {
  Canvas* root = nullptr;
  // No early exit: the last canvas found on the way up is the outermost.
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
  return root;
}

std::optional<UiRect> ScreenRect(const GameObject& element) {
  std::optional<UiFrame> frame = FrameOf(element);
  if (!frame) return std::nullopt;
  return frame->Screen();
}

std::optional<Vec2> AnchoredPositionAt(const GameObject& element, Vec2 pixels) {
  const Transform* parent = element.transform().parent();
  if (!parent || !RootCanvas(element) || RootCanvas(element) == element.GetComponent<Canvas>()) return std::nullopt;
  std::optional<UiFrame> parentFrame = FrameOf(parent->gameObject());
  if (!parentFrame || parentFrame->scale.x == 0.f || parentFrame->scale.y == 0.f) return std::nullopt;
  const Placement p = PlaceIn(*parentFrame, element);
  const Vec2 pivotInParent = (pixels - parentFrame->origin) / parentFrame->scale;
  return pivotInParent - p.reference;
}

// Where an object stands in scene order (roots in creation order, depth first): its root's
// place among the roots, then its place among its siblings at each level down.
std::vector<std::size_t> ScenePlace(const World& world, const GameObject& object) {
  std::vector<std::size_t> place;
  const Transform* t = &object.transform();
  for (; t->parent(); t = t->parent()) {
    const auto& siblings = t->parent()->children();
    place.push_back(static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), t) - siblings.begin()));
  }
  const auto& roots = world.roots();
  place.push_back(static_cast<std::size_t>(std::find(roots.begin(), roots.end(), &t->gameObject()) - roots.begin()));
  // Indices were gathered from the object upwards; the root's must come first for vector
  // comparison to follow scene order. The third child of the second root gives {1, 2}.
  std::reverse(place.begin(), place.end());
  return place;
}

std::vector<Canvas*> CanvasesInDrawOrder(World& world) {
  std::vector<Canvas*> canvases;
  for (Canvas* c : world.FindObjectsOfType<Canvas>())
    if (c->isActiveAndEnabled() && !c->isDestroying() && RootCanvas(c->gameObject()) == c) canvases.push_back(c);
  // Stable, so canvases with equal sortingOrder keep the order FindObjectsOfType gave them.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return canvases;
}

std::vector<Canvas*> CanvasesTopFirst(World& world) {
  std::vector<std::pair<std::vector<std::size_t>, Canvas*>> found;
  // With no UiPointer in the world the list stays empty, and a hit test over it finds nothing.
  if (const UiPointer* pointer = world.FindSystem<UiPointer>())
    for (Canvas* c : pointer->canvases())
      if (c->isActiveAndEnabled() && !c->isDestroying() && RootCanvas(c->gameObject()) == c)
        found.emplace_back(ScenePlace(world, c->gameObject()), c);
  // Higher sorting orders first; within one, the later canvas in scene order is on top.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    if (a.second->sortingOrder != b.second->sortingOrder) return a.second->sortingOrder > b.second->sortingOrder;
    return a.first > b.first;
  });
  std::vector<Canvas*> canvases;
  canvases.reserve(found.size());
  for (const auto& entry : found) canvases.push_back(entry.second);
  return canvases;
}

GameObject* HitTestUi(const std::vector<Canvas*>& canvasesTopFirst, Vec2 pixels) {
  for (const Canvas* canvas : canvasesTopFirst) {
    const GameObject* hit = nullptr;
    Visit(CanvasFrame(*canvas), canvas->gameObject(), pixels, hit);
    // The first canvas with a hit ends the search, so canvases below it get no say.
    if (hit) return const_cast<GameObject*>(hit);
  }
  return nullptr;
}

GameObject* HitTestUi(World& world, Vec2 pixels) { return HitTestUi(CanvasesTopFirst(world), pixels); }

// Starts at the element itself and climbs to the nearest button, so a hit on a label inside a
// button finds that button.
Button* ButtonFor(const GameObject& element) {
  for (const Transform* t = &element.transform(); t; t = t->parent())
    if (Button* b = t->gameObject().GetComponent<Button>()) return b;
  return nullptr;
}

}  // namespace engine
