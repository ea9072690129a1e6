// Layout meshes: which boxes make a layout's mesh, the active mesh following the layout shown,
// the process cache, and a layout whose mesh cannot be built.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/nav/nav_system.h"
#include "scene/component_registry.h"
#include "scene/layout_navigation.h"
#include "scene/scene.h"

namespace {

namespace fs = std::filesystem;

// Two layouts on a shared floor: layout 1 has a crate, a trigger pad and a hidden crate;
// layout 2 a wall. Their ids are given by the test.
std::string TwoLayouts(int first, int second, const std::string& extra = "") {
  return R"({"layers": {"Ground": 11, "Obstacle": 10}, "objects": [
    {"name": "Arena", "children": [
      {"name": "Floor", "layer": "Ground", "position": [0, -0.5, 0], "scale": [20, 1, 20],
       "components": [{"type": "BoxCollider"}]},
      {"name": "Edge", "layer": "Obstacle", "position": [9.5, 1, 0], "scale": [1, 2, 20],
       "components": [{"type": "BoxCollider"}]}]},
    {"name": "Levels", "children": [
      {"name": "L1", "components": [{"type": "LayoutNavigation", "fields": {"layoutId": )" +
         std::to_string(first) + R"(, "shared": ["Arena"]}}],
       "children": [
         {"name": "Crate", "layer": "Obstacle", "position": [3, 1, 3], "rotation": [0, 45, 0], "scale": [2, 2, 2],
          "components": [{"type": "BoxCollider"}]},
         {"name": "Pad", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]},
         {"name": "Hidden", "active": false, "layer": "Obstacle", "components": [{"type": "BoxCollider"}]}]},
      {"name": "L2", "active": false, "components": [{"type": "LayoutNavigation", "fields": {"layoutId": )" +
         std::to_string(second) + R"(, "shared": ["Arena"]}}],
       "children": [{"name": "Wall", "layer": "Obstacle", "position": [0, 1, -3], "scale": [12, 2, 0.5],
                     "components": [{"type": "BoxCollider"}]})" + extra + R"(]}]}]})";
}

class LayoutNavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("layout_navigation_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    engine::Log::SetStderrEnabled(false);
  }
  void TearDown() override {
    engine::Log::SetStderrEnabled(true);
    fs::remove_all(dir_);
  }

  // Loads the scene text with the layout meshes built before the scene wakes, as the game does.
  scene::SceneBuild Load(engine::World& world, const std::string& text, bool cache = true) {
    std::ofstream(dir_ / "scene.json") << text;
    scene::LoadOptions options;
    options.beforeActivation = [cache](engine::World& w, scene::SceneBuild& report) {
      scene::BuildLayoutMeshes(w, report, cache);
    };
    return scene::LoadScene(world, (dir_ / "scene.json").string(), options);
  }

  fs::path dir_;
};

TEST_F(LayoutNavigationTest, GeometryIsTheLayoutsSolidBoxesAndTheSharedOnes) {
  engine::World world;
  ASSERT_TRUE(Load(world, TwoLayouts(1, 2)).ok());
  auto* l1 = world.Find("Levels/L1")->GetComponent<scene::LayoutNavigation>();
  auto geometry = scene::CollectLayoutGeometry(*l1);
  // The floor is ground; the crate and the arena edge are obstacles; the trigger pad and the
  // hidden crate are neither.
  ASSERT_EQ(geometry.ground.size(), 1u);
  EXPECT_EQ(geometry.ground[0].size, engine::Vec3(20, 1, 20));
  ASSERT_EQ(geometry.obstacles.size(), 2u);
  const engine::NavBox& crate = geometry.obstacles[0];
  EXPECT_EQ(crate.center, engine::Vec3(3, 1, 3));
  EXPECT_EQ(crate.size, engine::Vec3(2, 2, 2));
  EXPECT_NEAR(crate.yaw, 45.f, 1e-3f);
  // A hidden layout still has its mesh built from its own boxes.
  auto g2 = scene::CollectLayoutGeometry(*world.Find("Levels/L2")->GetComponent<scene::LayoutNavigation>());
  EXPECT_EQ(g2.obstacles.size(), 2u);
}

TEST_F(LayoutNavigationTest, TheShownLayoutsMeshIsTheActiveOne) {
  engine::World world;
  auto build = Load(world, TwoLayouts(1, 2));
  ASSERT_TRUE(build.ok()) << ::testing::PrintToString(build.errors);
  auto& nav = world.System<engine::NavSystem>();
  ASSERT_TRUE(nav.HasLayout(1));
  ASSERT_TRUE(nav.HasLayout(2));
  EXPECT_EQ(nav.activeLayout(), 1);
  // The level manager's way of showing a layout: hide the others, show it.
  world.Find("Levels/L1")->SetActive(false);
  world.Find("Levels/L2")->SetActive(true);
  EXPECT_EQ(nav.activeLayout(), 2);
  // Layout 2's wall blocks the middle of the floor; layout 1's crate corner does not.
  engine::NavHit hit;
  EXPECT_FALSE(nav.SamplePosition(engine::Vec3(0, 0, -3), 0.2f, &hit));
  world.Find("Levels/L2")->SetActive(false);
  world.Find("Levels/L1")->SetActive(true);
  EXPECT_EQ(nav.activeLayout(), 1);
  EXPECT_TRUE(nav.SamplePosition(engine::Vec3(0, 0, -3), 0.2f, &hit));
}

TEST_F(LayoutNavigationTest, ASecondBuildTakesTheMeshesFromTheCache) {
  scene::ClearLayoutMeshCache();
  engine::World first;
  auto a = Load(first, TwoLayouts(1, 2));
  EXPECT_EQ(a.navMeshesBuilt, 2);
  EXPECT_EQ(a.navMeshesCached, 0);
  engine::World second;
  auto b = Load(second, TwoLayouts(1, 2));
  EXPECT_EQ(b.navMeshesBuilt, 0);
  EXPECT_EQ(b.navMeshesCached, 2);
  EXPECT_EQ(second.System<engine::NavSystem>().layoutMesh(1), first.System<engine::NavSystem>().layoutMesh(1));
  // A moved crate is another layout: built anew.
  engine::World third;
  auto c = Load(third, TwoLayouts(1, 2, R"(, {"name": "More", "layer": "Obstacle", "position": [-4, 1, 4],
                                          "components": [{"type": "BoxCollider"}]})"));
  EXPECT_EQ(c.navMeshesBuilt, 1);
  EXPECT_EQ(c.navMeshesCached, 1);
  // Without the cache everything is built.
  engine::World fourth;
  EXPECT_EQ(Load(fourth, TwoLayouts(1, 2), false).navMeshesBuilt, 2);
}

TEST_F(LayoutNavigationTest, TwoLayoutsWithOneIdAreAnError) {
  engine::World world;
  auto build = Load(world, TwoLayouts(3, 3));
  ASSERT_EQ(build.errors.size(), 1u);
  EXPECT_NE(build.errors[0].find("has the layout id 3 of 'Levels/L1'"), std::string::npos) << build.errors[0];
  EXPECT_TRUE(world.System<engine::NavSystem>().HasLayout(3));
}

TEST_F(LayoutNavigationTest, ALayoutWithoutGroundIsAnErrorNotACrash) {
  engine::World world;
  auto build = Load(world, R"({"objects": [{"name": "L", "components": [{"type": "LayoutNavigation", "fields": {"layoutId": 4}}],
      "children": [{"name": "Crate", "components": [{"type": "BoxCollider"}]}]}]})");
  ASSERT_EQ(build.errors.size(), 1u);
  EXPECT_NE(build.errors[0].find("layout 'L': no navigation mesh"), std::string::npos) << build.errors[0];
  EXPECT_FALSE(world.System<engine::NavSystem>().HasLayout(4));
  // The layout is still shown; there is just nothing to walk on.
  EXPECT_TRUE(world.Find("L")->activeInHierarchy());
}

}  // namespace
