// Unit primitives as triangle lists.
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "engine/render/draw_list.h"

namespace engine::render {
namespace {

// Builds the unit shapes as indexed triangle lists with normals. Round shapes come from sweeping a
// profile about the y axis, flat ones from a grid, and the cylinder joins a swept side to two
// fans. Triangles pass through Builder, which fixes their winding from an outward direction, so
// the shape code need not order its corners by facing.
constexpr float kPi = std::numbers::pi_v<float>;

struct Builder {
  Geometry g;
  std::uint32_t Vertex(Vec3 p, Vec3 n) {
    g.positions.push_back(p);
    g.normals.push_back(n);
    return static_cast<std::uint32_t>(g.positions.size() - 1);
  }
  // Adds a triangle, turned so that cross(b - a, c - a) points along `outward`.
  // Degenerate triangles (at a pole) are left out.
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, Vec3 outward) {
    // The cross product's length is twice the triangle's area, and its direction tells which way
    // the current order faces.
    const Vec3 n = glm::cross(g.positions[b] - g.positions[a], g.positions[c] - g.positions[a]);
    // A threshold, not a test for zero: the cosine at a pole comes out as a tiny number, so the
    // corners there nearly coincide.
    if (glm::dot(n, n) < 1e-12f) return;
    if (glm::dot(n, outward) < 0.f) std::swap(b, c);
    g.indices.insert(g.indices.end(), {a, b, c});
  }
  // Corners go round the edge, and the split runs from a to c.
  void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, Vec3 outward) {
    Triangle(a, b, c, outward);
    Triangle(a, c, d, outward);
  }
};

// A surface of revolution about y: `profile` gives (radius, y, normal radial part, normal y)
// for v in 0..1 from bottom to top.
template <class Profile>
Geometry Revolve(int segments, int rings, Profile profile) {
  Builder b;
  // Both counts must be above 0, as they are divisors.
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / rings;
    const glm::vec4 p = profile(v);
    // The last column repeats the first one's position at a full turn, so the indices below need
    // no wrap-around.
    for (int s = 0; s <= segments; ++s) {
      const float a = 2.f * kPi * s / segments;
      const Vec3 radial(std::cos(a), 0.f, std::sin(a));
      b.Vertex(Vec3(radial.x * p.x, p.y, radial.z * p.x), glm::normalize(radial * p.z + Vec3(0.f, p.w, 0.f)));
    }
  }
  const int row = segments + 1;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // With 20 segments a row is 21 vertices: r = 1, s = 2 gives 23, 24, 45 and 44.
      const std::uint32_t i0 = r * row + s, i1 = i0 + 1, i2 = i0 + row + 1, i3 = i0 + row;
      // Only the sign of its dot product with the face matters, so the sum of two opposite corner
      // normals is close enough.
      const Vec3 out = b.g.normals[i0] + b.g.normals[i2];
      b.Triangle(i0, i1, i2, out);
      b.Triangle(i0, i2, i3, out);
    }
  return b.g;
}

// Each face gets its own four corners, 24 in all, because a vertex holds one normal and the faces
// must stay flat.
Geometry Cube() {
  Builder b;
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = -1; sign <= 1; sign += 2) {
      Vec3 n(0.f);
      n[axis] = static_cast<float>(sign);
      // u must not be parallel to n, or the cross product below would be zero; hence x for the top
      // and bottom faces.
      const Vec3 u = axis == 1 ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
      const Vec3 v = glm::cross(n, u);
      const Vec3 c = 0.5f * n;
      const std::uint32_t a = b.Vertex(c - 0.5f * u - 0.5f * v, n), bb = b.Vertex(c + 0.5f * u - 0.5f * v, n),
                          cc = b.Vertex(c + 0.5f * u + 0.5f * v, n), d = b.Vertex(c - 0.5f * u + 0.5f * v, n);
      b.Quad(a, bb, cc, d, n);
    }
  return b.g;
}

// `u` and `v` are expected to be perpendicular unit vectors. The grid has (cells + 1) squared
// vertices, so the plane's 10 cells give 121.
Geometry FlatSquare(Vec3 u, Vec3 v, Vec3 normal, float half, int cells) {
  Builder b;
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      const float x = -half + 2.f * half * i / cells, y = -half + 2.f * half * j / cells;
      b.Vertex(u * x + v * y, normal);
    }
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      const std::uint32_t a = j * (cells + 1) + i;
      b.Quad(a, a + 1, a + cells + 2, a + cells + 1, normal);
    }
  return b.g;
}

void Append(Geometry& into, const Geometry& part) {
  // Taken before the insert, since the part's indices count from its own first vertex. The first
  // cylinder cap follows 42 side vertices, so its index 0 becomes 42.
  const auto base = static_cast<std::uint32_t>(into.positions.size());
  into.positions.insert(into.positions.end(), part.positions.begin(), part.positions.end());
  into.normals.insert(into.normals.end(), part.normals.begin(), part.normals.end());
  for (std::uint32_t i : part.indices) into.indices.push_back(base + i);
}

}  // namespace

Geometry BuildPrimitive(Primitive primitive, int detail) {
  const bool coarse = detail > 0;
  switch (primitive) {
    case Primitive::Cube: return Cube();
    case Primitive::Sphere:
      return Revolve(coarse ? 10 : 20, coarse ? 6 : 12, [](float v) {
        // v runs from the south pole to the north: 0.75 is 45 degrees up, with radius and y both
        // about 0.354.
        const float a = kPi * (v - 0.5f);
        return glm::vec4(0.5f * std::cos(a), 0.5f * std::sin(a), std::cos(a), std::sin(a));
      });
    case Primitive::Capsule:
    {
      const int capRings = coarse ? 3 : 6;
      const float caps = static_cast<float>(capRings);
      return Revolve(coarse ? 10 : 16, 2 * capRings + 1, [caps](float v) {
        // Rings 0..caps the lower cap, caps+1..2caps+1 the upper one, the straight side between.
        const float k = std::round(v * (2.f * caps + 1.f));
        if (k <= caps) {
          const float a = kPi * 0.5f * (k / caps - 1.f);
          return glm::vec4(0.5f * std::cos(a), -0.5f + 0.5f * std::sin(a), std::cos(a), std::sin(a));
        }
        // With caps = 6, ring 7 is the upper rim at y = 0.5 and ring 13 the pole at y = 1.
        const float a = kPi * 0.5f * ((k - caps - 1.f) / caps);
        return glm::vec4(0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a), std::cos(a), std::sin(a));
      });
    }
    case Primitive::Cylinder: {
      // The caps get separate rim vertices with vertical normals, which keeps the edge sharp.
      // Their 20 steps must match this segment count for the rims to meet.
      Geometry g = Revolve(20, 1, [](float v) { return glm::vec4(0.5f, -1.f + 2.f * v, 1.f, 0.f); });
      for (int side = -1; side <= 1; side += 2) {
        Builder cap;
        const Vec3 n(0.f, static_cast<float>(side), 0.f);
        const std::uint32_t centre = cap.Vertex(Vec3(0.f, side, 0.f), n);
        // Rim vertices are 1 to 21, the last repeating the first, so the fan's 2 + s stays in
        // range at s = 19.
        for (int s = 0; s <= 20; ++s) {
          const float a = 2.f * kPi * s / 20;
          cap.Vertex(Vec3(0.5f * std::cos(a), side, 0.5f * std::sin(a)), n);
        }
        for (int s = 0; s < 20; ++s) cap.Triangle(centre, 1 + s, 2 + s, n);
        Append(g, cap.g);
      }
      return g;
    }
    case Primitive::Plane: return FlatSquare(Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0), 5.f, 10);
    // The quad's front faces -z.
    case Primitive::Quad: return FlatSquare(Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, -1), 0.5f, 1);
    case Primitive::None: break;
  }
  // None yields empty geometry.
  return {};
}

}  // namespace engine::render
