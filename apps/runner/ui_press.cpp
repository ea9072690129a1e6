/*
 * Rules a button out one test at a time, from its active state to a hit test at its centre, and
 * returns the first reason found. The order matters: the centre is read from a rect that the size
 * test has already shown to exist.
 */
#include "apps/runner/ui_press.h"

#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace runner {

std::string WhyNotPressable(engine::World& world, engine::Button& button, engine::Vec2& centre,
                            const std::vector<engine::Canvas*>* canvases) {
  engine::GameObject& object = button.gameObject();
  if (!object.activeInHierarchy()) return object.activeSelf() ? "is inactive (a parent is inactive)" : "is inactive";
  engine::Canvas* canvas = engine::RootCanvas(object);
  if (!canvas) return "is not under a canvas";
  if (!canvas->isActiveAndEnabled()) return "is under a disabled canvas";
  std::optional<engine::UiRect> rect = engine::ScreenRect(object);
  engine::Vec2 size = rect ? rect->size() : engine::Vec2(0.f);
  // A missing rect has become a zero size and ends here. The negated form also turns away a NaN
  // size.
  if (!(size.x > 0.f && size.y > 0.f)) return "has no size on the screen";
  engine::Vec2 point = rect->center();
  engine::Vec2 screen = engine::ScreenSize(world);
  if (!(point.x >= 0.f && point.y >= 0.f && point.x < screen.x && point.y < screen.y))
    return "has its centre off the screen";
  engine::GameObject* hit = canvases ? engine::HitTestUi(*canvases, point) : engine::HitTestUi(world, point);
  if (!hit) return "takes no press (its canvas groups let presses through)";
  if (engine::ButtonFor(*hit) != &button) return "is covered at its centre by " + hit->path();
  centre = point;
  return {};
}

}  // namespace runner
