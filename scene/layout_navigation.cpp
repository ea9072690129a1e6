/*
 * Turns the box colliders of each layout into a navigation mesh, registers it under the layout's
 * id and switches to it when the layout is enabled. BuildLayoutMeshes gathers plain geometry on
 * the calling thread, looks its bytes up in a process-wide cache guarded by a mutex, starts a task
 * for each miss, then collects the results in layout order. It has to run before the layouts are
 * enabled, because OnEnable can only select a mesh that NavSystem already holds.
 */
#include "scene/layout_navigation.h"

#include <cmath>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <string>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics.h"
#include "scene/scene.h"

namespace scene {

namespace {

std::mutex cacheMutex;
// Takes no lock itself: callers hold cacheMutex for as long as they use the returned map or an
// iterator into it.
std::map<std::string, std::shared_ptr<const engine::NavMesh>>& Cache() {
  static std::map<std::string, std::shared_ptr<const engine::NavMesh>> cache;
  return cache;
}

// The exact bytes of everything the build reads: equal keys give equal meshes.
std::string CacheKey(const engine::NavGeometry& g, const engine::NavBuildSettings& s) {
  std::string key;
  auto put = [&key](float f) { key.append(reinterpret_cast<const char*>(&f), sizeof f); };
  put(s.cellSize), put(s.cellHeight), put(s.agentRadius), put(s.agentHeight), put(s.agentMaxClimb);
  for (const auto* list : {&g.ground, &g.obstacles}) {
    // The count goes in ahead of the boxes so the two lists cannot run together: one ground box
    // and no obstacle gives a different key from no ground and one obstacle.
    put(static_cast<float>(list->size()));
    for (const engine::NavBox& b : *list) {
      put(b.center.x), put(b.center.y), put(b.center.z);
      put(b.size.x), put(b.size.y), put(b.size.z), put(b.yaw);
    }
  }
  return key;
}

bool ActiveBelow(const engine::GameObject& object, const engine::GameObject& root) {
  // The root test comes before the flag test, so the root's own inactive flag is not looked at; an
  // inactive object anywhere between the box and the root rules the box out.
  for (const engine::Transform* t = &object.transform(); t; t = t->parent()) {
    if (&t->gameObject() == &root) return true;
    if (!t->gameObject().activeSelf()) return false;
  }
  return true;
}

void Collect(const engine::GameObject& root, int groundLayer, engine::NavGeometry& out) {
  for (engine::BoxCollider* box : root.GetComponentsInChildren<engine::BoxCollider>(true)) {
    const engine::GameObject& object = box->gameObject();
    if (box->isTrigger || !box->enabled() || !ActiveBelow(object, root)) continue;
    const engine::Transform& t = object.transform();
    // A mirrored object has a negative scale, and a box needs positive sizes: width 1 under scale
    // -2 becomes 2.
    const engine::Vec3 scale = glm::abs(t.lossyScale());
    engine::NavBox nav{t.TransformPoint(box->center), box->size * scale, t.eulerAngles().y};
    (object.layer() == groundLayer ? out.ground : out.obstacles).push_back(nav);
  }
}

}  // namespace

void LayoutNavigation::OnEnable() {
  auto& nav = world().System<engine::NavSystem>();
  // A layout whose mesh could not be built is not registered, so the layout active before it stays
  // active.
  if (nav.HasLayout(layoutId)) nav.SetActiveLayout(layoutId);
  engine::Physics::Of(world()).RebuildStatics();
}

const engine::FieldTable* LayoutNavigation::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<LayoutNavigation>()
                                              .Add("layoutId", &LayoutNavigation::layoutId)
                                              .Add("shared", &LayoutNavigation::shared);
  return &table;
}

engine::NavGeometry CollectLayoutGeometry(const LayoutNavigation& layout) {
  engine::NavGeometry geometry;
  const int ground = layout.world().layers().NameToLayer("Ground");
  Collect(layout.gameObject(), ground, geometry);
  // Each shared object is the root of its own walk, so its own inactive flag is ignored as well.
  // Empty references are skipped.
  for (const auto& shared : layout.shared)
    if (shared) Collect(*shared, ground, geometry);
  return geometry;
}

void BuildLayoutMeshes(engine::World& world, SceneBuild& report, bool useCache) {
  auto layouts = world.FindObjectsOfType<LayoutNavigation>(true);
  struct Job {
    LayoutNavigation* layout;
    std::string key;
    std::shared_ptr<const engine::NavMesh> mesh;
    std::future<std::pair<std::shared_ptr<const engine::NavMesh>, std::string>> build;
  };
  std::vector<Job> jobs;
  std::map<int, std::string> seen;
  const engine::NavBuildSettings settings;
  for (LayoutNavigation* layout : layouts) {
    // The first layout with an id keeps it; a later one is reported and gets no job, so an id is
    // registered at most once per call.
    if (auto it = seen.find(layout->layoutId); it != seen.end()) {
      const std::string line = "layout '" + layout->gameObject().path() + "' has the layout id " +
                               std::to_string(layout->layoutId) + " of '" + it->second + "'";
      engine::Log::Error(line);
      report.errors.push_back(line);
      continue;
    }
    seen[layout->layoutId] = layout->gameObject().path();
    engine::NavGeometry geometry = CollectLayoutGeometry(*layout);
    // The key must be made before the geometry is moved into the task. The task owns its data and
    // does not touch the world from its thread.
    Job job{layout, CacheKey(geometry, settings), nullptr, {}};
    if (useCache) {
      std::lock_guard lock(cacheMutex);
      if (auto it = Cache().find(job.key); it != Cache().end()) job.mesh = it->second;
    }
    if (!job.mesh)
      // The ten builds are independent; running them side by side keeps start-up short.
      job.build = std::async(std::launch::async, [geometry = std::move(geometry), settings] {
        std::string error;
        std::shared_ptr<const engine::NavMesh> mesh = engine::NavMesh::Build(geometry, settings, &error);
        return std::make_pair(mesh, error);
      });
    jobs.push_back(std::move(job));
  }
  auto& nav = world.System<engine::NavSystem>();
  // Waiting in list order keeps error lines and AddLayout calls on the calling thread and in a
  // fixed order, whichever build finishes first.
  for (Job& job : jobs) {
    if (job.mesh) {
      ++report.navMeshesCached;
    } else {
      auto [mesh, error] = job.build.get();
      if (!mesh) {
        const std::string line = "layout '" + job.layout->gameObject().path() + "': no navigation mesh (" + error + ")";
        engine::Log::Error(line);
        report.errors.push_back(line);
        continue;
      }
      ++report.navMeshesBuilt;
      job.mesh = mesh;
      std::lock_guard lock(cacheMutex);
      Cache()[job.key] = mesh;
    }
    nav.AddLayout(job.layout->layoutId, job.mesh);
  }
}

void ClearLayoutMeshCache() {
  std::lock_guard lock(cacheMutex);
  Cache().clear();
}

}  // namespace scene
