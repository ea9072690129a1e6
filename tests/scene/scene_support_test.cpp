// The primitive meshes the scene's bodies are drawn with, and where the assets are found.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <glm/geometric.hpp>

#include "engine/effects/effects.h"
#include "scene/primitives.h"
#include "scene/scene.h"

namespace {

using engine::Vec3;

// Builds each primitive from its name and measures the mesh itself: its extent, the winding of its
// triangles and the length of its normals. Each row gives a name and the box that mesh should
// fill, and one parameterized test runs the same checks on every row. Two further tests cover
// names that give no primitive and the order in which the assets directory is chosen. The
// directory test changes an environment variable of the whole process, so it puts the old state
// back at its end.
struct PrimitiveCase {
  const char* name;
  Vec3 min, max;  // the bounds the mesh must fill
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, FillsItsBoundsWithOutwardFacingTriangles) {
  const PrimitiveCase& c = GetParam();
  auto kind = scene::PrimitiveFromName(c.name);
  ASSERT_TRUE(kind.has_value());
  auto mesh = scene::MakePrimitiveMesh(*kind);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->name, c.name);
  const auto& v = mesh->vertices();
  const auto& t = mesh->triangles();
  ASSERT_FALSE(t.empty());
  // The winding loop reads three indices at a time, so a count that is not a multiple of three
  // would send it past the end.
  ASSERT_EQ(t.size() % 3, 0u);
  ASSERT_EQ(mesh->normals().size(), v.size());
  // The bounds start inverted, so the first vertex replaces both of them.
  Vec3 lo(1e9f), hi(-1e9f);
  for (const Vec3& p : v) lo = glm::min(lo, p), hi = glm::max(hi, p);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(lo[axis], c.min[axis], 1e-4f) << c.name << " axis " << axis;
    EXPECT_NEAR(hi[axis], c.max[axis], 1e-4f) << c.name << " axis " << axis;
  }
  // Each face points away from the body's centre, so the renderer's back-face culling keeps
  // the outside.
  const bool flat = std::string(c.name) == "quad";
  for (std::size_t i = 0; i < t.size(); i += 3) {
    const Vec3 a = v[t[i]], b = v[t[i + 1]], d = v[t[i + 2]];
    // The sign depends on the vertex order: for (-0.5,0,-0.5), (-0.5,0,0.5), (0.5,0,0.5) the edges
    // are (0,0,1) and (1,0,1), and their cross product is (0,1,0), which points up.
    const Vec3 n = glm::cross(b - a, d - a);
    ASSERT_GT(glm::length(n), 1e-8f) << c.name << " has a degenerate triangle";
    const Vec3 centre = (a + b + d) / 3.f;
    // The solid bodies are convex around the origin, so a triangle's centre serves as its outward
    // direction. The quad lies in the plane y = 0, where that product would be 0, so up is used.
    const Vec3 outward = flat ? Vec3(0, 1, 0) : centre;
    EXPECT_GT(glm::dot(n, outward), 0.f) << c.name << " triangle " << i / 3 << " faces inwards";
  }
  for (const Vec3& n : mesh->normals()) EXPECT_NEAR(glm::length(n), 1.f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Primitives, PrimitiveTest,
                         ::testing::Values(PrimitiveCase{"box", Vec3(-0.5f), Vec3(0.5f)},
                                           PrimitiveCase{"sphere", Vec3(-0.5f), Vec3(0.5f)},
                                           PrimitiveCase{"capsule", Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f)},
                                           PrimitiveCase{"cylinder", Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f)},
                                           PrimitiveCase{"quad", Vec3(-0.5f, 0, -0.5f), Vec3(0.5f, 0, 0.5f)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrimitiveNames, UnknownNamesAreNone) {
  EXPECT_FALSE(scene::PrimitiveFromName("teapot").has_value());
  // The lookup is case-sensitive: "box" is known, "Box" is not.
  EXPECT_FALSE(scene::PrimitiveFromName("Box").has_value());
}

// The flag wins over the environment, which wins over the build's source tree.
TEST(AssetsDirectory, FlagThenEnvironmentThenSourceTree) {
  const char* saved = std::getenv("HIDESEEK_ASSETS_DIR");
  // The text is copied because a later setenv or unsetenv may invalidate the pointer from getenv.
  const std::string keep = saved ? saved : "";
  ::unsetenv("HIDESEEK_ASSETS_DIR");
  const std::string builtIn = scene::AssetsDirectory();
  EXPECT_EQ(builtIn.substr(builtIn.size() - 7), "/assets");
  // A trailing slash is dropped from the flag's path.
  EXPECT_EQ(scene::AssetsDirectory("/opt/game/assets/"), "/opt/game/assets");
  ::setenv("HIDESEEK_ASSETS_DIR", "/env/assets", 1);
  EXPECT_EQ(scene::AssetsDirectory(), "/env/assets");
  EXPECT_EQ(scene::AssetsDirectory("/flag"), "/flag");
  ::setenv("HIDESEEK_ASSETS_DIR", "", 1);
  // A variable that is set but empty counts as not set.
  EXPECT_EQ(scene::AssetsDirectory(), builtIn);
  if (saved) ::setenv("HIDESEEK_ASSETS_DIR", keep.c_str(), 1);
  else ::unsetenv("HIDESEEK_ASSETS_DIR");
}

}  // namespace
