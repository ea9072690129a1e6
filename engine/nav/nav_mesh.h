#pragma once
// NavMesh: the walkable surface of one layout, built from plain boxes, and the queries on it.
//
// A layout hands in walkable ground boxes (their tops are walked on) and obstacle boxes (solid
// from bottom to top; they block where they stand). A box is a centre, a full size and a turn
// about the vertical axis in degrees, the same turn an object's y rotation gives. The mesh keeps
// `agentRadius` clear of every obstacle and ground edge; an obstacle whose top is within
// `agentMaxClimb` of the ground is stepped over.
//
// Build never throws: boxes that are not finite or have no extent are skipped, and a layout with
// no walkable ground left (or one too large for the cell size) gives null, one warning and the
// reason. The floor at the lowest ground top keeps its exact height; other ground tops are
// placed within half a cell height.
//
// Areas: the builder makes one area, "Walkable" (bit 0). A name resolves to an area mask,
// because the game stores the value it gets for a name directly as an agent's mask:
// "Everything" is every bit (-1), "Nothing" is 0.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace engine {

class Random;

struct NavAreas {
  static constexpr int AllAreas = -1;
  static constexpr int WalkableMask = 1;
  // "Everything" -1, "Nothing" 0, "Walkable" 1; any other name is 0 with one warning.
  static int GetAreaFromName(std::string_view name);
};

struct NavBox {
  Vec3 center{0.f};
  Vec3 size{1.f};
  float yaw = 0.f;  // degrees about +y
};

struct NavGeometry {
  std::vector<NavBox> ground;
  std::vector<NavBox> obstacles;
};

struct NavBuildSettings {
  float cellSize = 0.25f;    // horizontal voxel size
  float cellHeight = 0.2f;   // vertical voxel size
  float agentRadius = 0.5f;  // clearance kept from obstacles and edges
  float agentHeight = 2.f;   // headroom needed under anything overhead
  float agentMaxClimb = 0.4f;
};

// A point found on the mesh.
struct NavHit {
  bool hit = false;
  Vec3 position{0.f};
  float distance = 0.f;  // from the point asked about
  int mask = 0;          // area mask of the polygon found
};

class NavMesh {
 public:
  // Null, one warning and `error` set when nothing walkable can be built.
  static std::shared_ptr<NavMesh> Build(const NavGeometry& geometry, const NavBuildSettings& settings = {},
                                        std::string* error = nullptr);
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  const NavBuildSettings& settings() const { return settings_; }
  int polygonCount() const;
  Vec3 boundsMin() const { return boundsMin_; }
  Vec3 boundsMax() const { return boundsMax_; }

  // The nearest mesh point no farther than maxDistance from `point` on the given areas.
  bool SamplePosition(Vec3 point, float maxDistance, NavHit* hit, int areaMask = NavAreas::AllAreas) const;
  // The nearest mesh point inside the box `point` ± halfExtents (what agents use to snap).
  bool FindNearest(Vec3 point, Vec3 halfExtents, int areaMask, NavHit* hit) const;
  // A uniformly spread random point of the part of the mesh that can be walked to from the
  // mesh point nearest `from` (within 2 units). Repeats with the same Random state.
  bool RandomReachablePoint(Vec3 from, Random& random, NavHit* hit, int areaMask = NavAreas::AllAreas) const;

  // The underlying Detour mesh, for the crowd and for benchmarks against the raw library.
  dtNavMesh* detourMesh() const { return mesh_; }

 private:
  NavMesh() = default;
  NavBuildSettings settings_;
  Vec3 boundsMin_{0.f}, boundsMax_{0.f};
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
};

}  // namespace engine
