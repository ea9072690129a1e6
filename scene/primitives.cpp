/*
 * Generates the vertices and triangle indices of the primitive shapes and wraps them in a mesh.
 * The shape functions append points to one Builder and hand their indices to Triangle, which
 * settles the winding from a point inside the shape, so they may name corners in either direction.
 * Triangles that share vertices get smooth normals, and edges meant to be sharp have vertices of
 * their own on both sides. MakePrimitiveMesh picks the shape and computes normals once both lists
 * are in the mesh.
 */
#include "scene/primitives.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/effects/effects.h"

namespace scene {

using engine::Vec3;

namespace {

struct Builder {
  std::vector<Vec3> vertices;
  std::vector<int> triangles;

  // Returns the index of the new vertex, which is what Triangle takes. Indices stay valid as the
  // vector grows; references into it may not.
  int Add(Vec3 v) {
    vertices.push_back(v);
    return static_cast<int>(vertices.size()) - 1;
  }
  // A triangle facing away from `inside`: the winding is chosen so cross(b - a, c - a) points
  // outwards.
  void Triangle(int a, int b, int c, Vec3 inside) {
    // The normal is left unnormalised because just the sign of the dot product matters.
    const Vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    const Vec3 centre = (vertices[a] + vertices[b] + vertices[c]) / 3.f;
    if (glm::dot(n, centre - inside) >= 0.f) triangles.insert(triangles.end(), {a, b, c});
    else triangles.insert(triangles.end(), {a, c, b});
  }
};

// Flat faces: four vertices of their own per face, so the normals stay sharp.
void AddBox(Builder& b) {
  const Vec3 axes[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {1.f, -1.f}) {
      const Vec3 n = axes[axis] * sign;
      // The two other axes in cyclic order span the face: for axis 1 (y), u is z and v is x.
      const Vec3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
      const Vec3 c = n * 0.5f;
      const int i0 = b.Add(c - 0.5f * u - 0.5f * v), i1 = b.Add(c + 0.5f * u - 0.5f * v);
      const int i2 = b.Add(c + 0.5f * u + 0.5f * v), i3 = b.Add(c - 0.5f * u + 0.5f * v);
      b.Triangle(i0, i1, i2, Vec3(0));
      b.Triangle(i0, i2, i3, Vec3(0));
    }
  }
}

// Rings of latitude between two poles; a capsule stretches the two hemispheres apart by
// `stretch` on each side.
void AddRoundBody(Builder& b, float radius, float stretch, int segments, int rings) {
  const float pi = std::numbers::pi_v<float>;
  const int top = b.Add(Vec3(0, radius + stretch, 0));
  std::vector<std::vector<int>> rows;
  for (int r = 1; r < rings; ++r) {
    const float phi = pi * static_cast<float>(r) / static_cast<float>(rings);
    // The equator row belongs to the upper half. For the capsule, row 5 of 10 lies at y = 0 + 0.5,
    // its copy at 0.5 - 2 * 0.5 = -0.5, and row 6 continues below that at about -0.65.
    const float y = radius * std::cos(phi) + (r <= rings / 2 ? stretch : -stretch);
    const float ring = radius * std::sin(phi);
    std::vector<int> row;
    for (int s = 0; s < segments; ++s) {
      const float theta = 2.f * pi * static_cast<float>(s) / static_cast<float>(segments);
      row.push_back(b.Add(Vec3(ring * std::cos(theta), y, ring * std::sin(theta))));
    }
    rows.push_back(std::move(row));
    // A capsule's equator is doubled so the straight middle part has its own band.
    if (stretch > 0.f && r == rings / 2) {
      std::vector<int> lower;
      for (int s = 0; s < segments; ++s) {
        // Copied out by value, since Add may reallocate the vertices.
        Vec3 v = b.vertices[rows.back()[s]];
        lower.push_back(b.Add(Vec3(v.x, v.y - 2.f * stretch, v.z)));
      }
      rows.push_back(std::move(lower));
    }
  }
  const int bottom = b.Add(Vec3(0, -radius - stretch, 0));
  auto insideAt = [](Vec3 p) { return Vec3(0, p.y, 0); };  // the axis: every face faces away
  for (int s = 0; s < segments; ++s) {
    // The last segment wraps round to vertex 0, so there is no duplicated seam.
    const int n = (s + 1) % segments;
    b.Triangle(top, rows.front()[s], rows.front()[n], Vec3(0, b.vertices[rows.front()[s]].y, 0));
    b.Triangle(bottom, rows.back()[s], rows.back()[n], Vec3(0, b.vertices[rows.back()[s]].y, 0));
  }
  for (std::size_t r = 0; r + 1 < rows.size(); ++r)
    for (int s = 0; s < segments; ++s) {
      const int n = (s + 1) % segments;
      const Vec3 mid = 0.5f * (b.vertices[rows[r][s]] + b.vertices[rows[r + 1][s]]);
      b.Triangle(rows[r][s], rows[r + 1][s], rows[r + 1][n], insideAt(mid));
      b.Triangle(rows[r][s], rows[r + 1][n], rows[r][n], insideAt(mid));
    }
}

// The caps and the side have separate rim vertices, which keeps the rim sharp: 16 segments give 2
// * 17 for the caps and 2 * 16 for the side, 66 in all.
void AddCylinder(Builder& b, float radius, float halfHeight, int segments) {
  const float pi = std::numbers::pi_v<float>;
  for (float y : {halfHeight, -halfHeight}) {
    const int centre = b.Add(Vec3(0, y, 0));
    std::vector<int> cap;
    for (int s = 0; s < segments; ++s) {
      const float theta = 2.f * pi * static_cast<float>(s) / static_cast<float>(segments);
      cap.push_back(b.Add(Vec3(radius * std::cos(theta), y, radius * std::sin(theta))));
    }
    for (int s = 0; s < segments; ++s) b.Triangle(centre, cap[s], cap[(s + 1) % segments], Vec3(0));
  }
  std::vector<int> upper, lower;
  for (int s = 0; s < segments; ++s) {
    const float theta = 2.f * pi * static_cast<float>(s) / static_cast<float>(segments);
    const float x = radius * std::cos(theta), z = radius * std::sin(theta);
    upper.push_back(b.Add(Vec3(x, halfHeight, z)));
    lower.push_back(b.Add(Vec3(x, -halfHeight, z)));
  }
  for (int s = 0; s < segments; ++s) {
    const int n = (s + 1) % segments;
    b.Triangle(upper[s], lower[s], lower[n], Vec3(0));
    b.Triangle(upper[s], lower[n], upper[n], Vec3(0));
  }
}

}  // namespace

std::optional<Primitive> PrimitiveFromName(std::string_view name) {
  if (name == "box") return Primitive::Box;
  if (name == "sphere") return Primitive::Sphere;
  if (name == "capsule") return Primitive::Capsule;
  if (name == "cylinder") return Primitive::Cylinder;
  if (name == "quad") return Primitive::Quad;
  return std::nullopt;
}

std::shared_ptr<engine::Mesh> MakePrimitiveMesh(Primitive primitive) {
  Builder b;
  const char* name = "box";
  switch (primitive) {
    case Primitive::Box:
      AddBox(b);
      break;
    case Primitive::Sphere:
      name = "sphere";
      AddRoundBody(b, 0.5f, 0.f, 16, 10);
      break;
    case Primitive::Capsule:
      name = "capsule";
      AddRoundBody(b, 0.5f, 0.5f, 16, 10);
      break;
    case Primitive::Cylinder:
      name = "cylinder";
      AddCylinder(b, 0.5f, 1.f, 16);
      break;
    case Primitive::Quad: {
      name = "quad";
      const int a = b.Add(Vec3(-0.5f, 0, -0.5f)), c = b.Add(Vec3(0.5f, 0, -0.5f));
      const int d = b.Add(Vec3(0.5f, 0, 0.5f)), e = b.Add(Vec3(-0.5f, 0, 0.5f));
      // A flat shape has no inside, so a point below it stands in. Here cross(c - a, d - a) is (0,
      // -1, 0), pointing down, so Triangle stores a, d, c and the face looks up.
      b.Triangle(a, c, d, Vec3(0, -1, 0));
      b.Triangle(a, d, e, Vec3(0, -1, 0));
      break;
    }
  }
  auto mesh = std::make_shared<engine::Mesh>(name);
  mesh->SetVertices(std::move(b.vertices));
  mesh->SetTriangles(std::move(b.triangles));
  mesh->RecalculateNormals();
  return mesh;
}

}  // namespace scene
