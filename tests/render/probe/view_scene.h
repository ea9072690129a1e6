#pragma once
// The view-area test scene: a grey ground seen from straight above ("Main Camera"), a view
// camera "ViewCamera" a metre above the ground at (0, 1, -6) looking along +z (tilted 10
// degrees down, 512 x 256 pixels, so its clip volume is wider than its view angle), a wall
// "Wall" across part of its sight at z = 0, and a Fild on "ViewArea" (a unit square in xz)
// tinting the ground magenta where the camera sees it: ViewDistance 10, ViewAngle 60; the
// square, made 20 x 20 by the Fild, is centred on the origin.
// Once, on its third frame, it logs "view point NAME X Y" for each of the points below:
// where they land on the game screen (pixels from the bottom-left).
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class World;
}

namespace viewdemo {

struct ViewPoint {
  std::string name;
  engine::Vec3 world;
  bool tinted;  // the view camera sees this spot of ground
};
// Ground points, seen or not, with the reason in the name.
const std::vector<ViewPoint>& ViewPoints();

void BuildViewScene(engine::World& world);

}  // namespace viewdemo
