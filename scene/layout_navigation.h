#pragma once
// LayoutNavigation: marks the root of a level layout and makes its navigation mesh the active
// one whenever the layout is shown.
//
// A layout's mesh is built from the boxes below its root and below every object of `shared`
// (the arena all layouts stand on): the BoxColliders that are not triggers, on objects active
// relative to that root (a layout root itself may be hidden). A box on the "Ground" layer is
// walkable ground; every other box is an obstacle. Boxes turn only about y.
//
// BuildLayoutMeshes builds the mesh of every layout in the world before the scene wakes, and
// keeps them in a cache for the process: a layout whose boxes and settings are unchanged takes
// the mesh built before (meshes are never changed once built, so worlds may share them).
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/nav/nav_mesh.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace scene {

struct SceneBuild;

class LayoutNavigation final : public engine::Behaviour {
 public:
  int layoutId = 0;
  std::vector<engine::Ref<engine::GameObject>> shared;

  void OnEnable() override;
  const engine::FieldTable* fields() const override;
};

engine::NavGeometry CollectLayoutGeometry(const LayoutNavigation& layout);

// Every layout of the world; errors (two layouts with one id, a mesh that cannot be built) go
// to the build's error lines.
void BuildLayoutMeshes(engine::World& world, SceneBuild& report, bool useCache);

// Forgets the meshes built so far in this process (for benchmarks of a cold start).
void ClearLayoutMeshCache();

}  // namespace scene
