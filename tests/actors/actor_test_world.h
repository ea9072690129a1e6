#pragma once
// What the actor test worlds share: the fixed step, seconds in frames, a square walkable
// ground built once per size for the whole test program, and a game manager that holds only
// its match-score and outcome members.
#include <cmath>
#include <map>
#include <memory>

#include "engine/core/math.h"
#include "engine/nav/nav_mesh.h"
#include "game/game_manager.h"

namespace actor_test {

constexpr float kStep = 1.f / 60.f;

inline int Frames(float seconds) { return static_cast<int>(std::lround(seconds * 60.f)); }

// A flat ground `side` long on each side, centred on the origin, its top at y 0.
inline std::shared_ptr<const engine::NavMesh> SquareGroundMesh(float side) {
  static std::map<float, std::shared_ptr<const engine::NavMesh>> built;
  std::shared_ptr<const engine::NavMesh>& mesh = built[side];
  if (!mesh) {
    engine::NavGeometry geometry;
    geometry.ground.push_back({engine::Vec3(0.f, -0.5f, 0.f), engine::Vec3(side, 1.f, side), 0.f});
    engine::NavBuildSettings settings;
    settings.cellSize = 0.5f;
    mesh = std::shared_ptr<const engine::NavMesh>(engine::NavMesh::Build(geometry, settings));
  }
  return mesh;
}

// The game manager's match-score and outcome members, without the start-up, the per-frame
// work or its client events.
class BareManager : public GameManagerH {
 public:
  void Awake() override {}
  void Start() override {
    instanc = this;
    world().ClearOnTeardown(instanc);
  }
  void Update() override {}
  void OnDestroy() override {
    if (instanc == this) instanc = nullptr;
  }
};

}  // namespace actor_test
