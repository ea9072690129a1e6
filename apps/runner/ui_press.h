#pragma once
// Where a button takes a press now: what a scenario's `click` and the autoplay bot both ask
// before they press one through the real pointer.
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Button;
class Canvas;
class World;
}  // namespace engine

namespace runner {

// Why the button cannot take a press at its centre now (inactive, not under an enabled
// canvas, no size, centre off the screen, presses let through, covered by another element),
// in words that follow its path; empty when it can, and then `centre` holds the point in
// pixels. A button that is there but not interactable still takes the press. `canvases` is
// engine::CanvasesTopFirst(world) when the caller already holds it for this frame.
std::string WhyNotPressable(engine::World& world, engine::Button& button, engine::Vec2& centre,
                            const std::vector<engine::Canvas*>* canvases = nullptr);

}  // namespace runner
