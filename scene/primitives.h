#pragma once
// Primitive meshes for the scene's simple bodies, centred on the origin:
//   box       1 x 1 x 1
//   sphere    diameter 1
//   capsule   height 2 along y, radius 0.5 (the shape of a character controller)
//   cylinder  height 2 along y, radius 0.5
//   quad      1 x 1 in the xz plane, facing +y
// Triangles face outwards (their normals point away from the centre); normals are set.
#include <memory>
#include <optional>
#include <string_view>

namespace engine {
class Mesh;
}

namespace scene {

enum class Primitive { Box, Sphere, Capsule, Cylinder, Quad };

std::optional<Primitive> PrimitiveFromName(std::string_view name);
std::shared_ptr<engine::Mesh> MakePrimitiveMesh(Primitive primitive);

}  // namespace scene
