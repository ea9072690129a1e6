/*
 * Holds a mesh's vertices, triangle indices and normals, and keeps the triangle indices within the
 * vertex list. Vertices must be set before the triangles that use them, and normals are worked out
 * from both on request. Each accepted change raises version_, so comparing it shows whether the
 * data changed.
 */
#include <glm/geometric.hpp>

#include "engine/effects/effects.h"
#include "engine/log/log.h"

namespace engine {

void Mesh::SetVertices(std::vector<Vec3> vertices) {
  if (vertices.size() != vertices_.size()) normals_.clear();
  vertices_ = std::move(vertices);
  const int count = static_cast<int>(vertices_.size());
  for (int index : triangles_)
    if (index >= count) {
      Log::Error("mesh '" + name + "': fewer vertices than its triangles use; triangles dropped");
      triangles_.clear();
      // clear() has invalidated this loop's iterators, so the loop must end here.
      break;
    }
  ++version_;
}

bool Mesh::SetTriangles(std::vector<int> triangles) {
  if (triangles.size() % 3 != 0) {
    Log::Error("mesh '" + name + "': " + std::to_string(triangles.size()) + " triangle indices are not whole triangles");
    return false;
  }
  const int count = static_cast<int>(vertices_.size());
  // The whole list is checked before the move, so a refused one leaves the old triangles and
  // version_ as they were.
  for (int index : triangles)
    if (index < 0 || index >= count) {
      Log::Error("mesh '" + name + "': triangle index " + std::to_string(index) + " is outside its " +
                 std::to_string(count) + " vertices");
      return false;
    }
  triangles_ = std::move(triangles);
  ++version_;
  return true;
}

void Mesh::RecalculateNormals() {
  std::vector<Vec3>& sums = normals_;  // summed in place: a mesh redrawn every frame keeps its buffer
  sums.assign(vertices_.size(), Vec3(0.f));
  for (std::size_t i = 0; i + 2 < triangles_.size(); i += 3) {
    const int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
    // Unnormalised, so larger faces weigh more.
    const Vec3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    // The cross product's length is twice the face's area: right-angled legs of 2 and 3 add 6.
    sums[a] += face;
    sums[b] += face;
    sums[c] += face;
  }
  for (Vec3& n : sums) {
    const float length = glm::length(n);
    // A vertex in no triangle has a zero sum, and dividing by its length would give NaN.
    n = length > 0.f ? n / length : Vec3(0.f);
  }
  ++version_;
}

void Mesh::Clear() {
  vertices_.clear();
  triangles_.clear();
  normals_.clear();
  ++version_;
}

}  // namespace engine
