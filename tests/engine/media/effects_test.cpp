// Particles, meshes, materials and cameras that render by hand.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/log/log.h"

using namespace engine;

namespace {

constexpr float kStep = 0.25f;

class Script : public Behaviour {
 public:
  std::function<void(int frame)> onUpdate;
  // Counted up before the callback, so frames start at 1 and the 0 in replayAtFrame matches none
  // of them.
  int frame = 0;
  void Update() override {
    ++frame;
    if (onUpdate) onUpdate(frame);
  }
};

// ---- particles ----

struct ParticleCase {
  const char* what;
  float duration;
  bool loop;
  int replayAtFrame;  // 0: played once, in frame 1
  int expectedLastPlayingFrame;  // 0: still playing after 20 frames
};

class ParticleTest : public ::testing::TestWithParam<ParticleCase> {};

TEST_P(ParticleTest, StopsByItselfAfterItsDurationUnlessLooping) {
  const ParticleCase& c = GetParam();
  World world;
  auto& go = world.CreateObject("Coin_Parti");
  auto& p = go.AddComponent<ParticleSystem>();
  auto& script = go.AddComponent<Script>();
  p.duration = c.duration;
  p.loop = c.loop;
  script.onUpdate = [&](int frame) {
    if (frame == 1 || frame == c.replayAtFrame) p.Play();
  };
  // Holds the last frame after which the system was still playing. A system that is still playing
  // at the end is reported as 0, to match the table.
  int lastPlaying = 0;
  for (int f = 1; f <= 20; ++f) {
    world.Tick(kStep);
    if (p.isPlaying()) lastPlaying = f;
  }
  EXPECT_EQ(p.isPlaying() ? 0 : lastPlaying, c.expectedLastPlayingFrame) << c.what;
  // A replay counts as a play of its own even though it cuts the first one short.
  EXPECT_EQ(p.playCount(), c.replayAtFrame ? 2 : 1) << c.what;
}

// Traced with the time at the end of each frame: 0.5 s stands at 0, 0.25, 0.5, so frame 2 is the
// last one playing. 0.1 s is over in frame 2, leaving frame 1. Played again in frame 3, the 1 s
// system starts from 0 there, has 0.75 in frame 6 and ends in frame 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleTest,
    ::testing::Values(
        // Played in frame 1; its time counts from the end of frame 1.
        ParticleCase{"half a second", 0.5f, false, 0, 2},
        ParticleCase{"one second", 1.f, false, 0, 4},
        ParticleCase{"a fraction of a step lasts one more frame", 0.1f, false, 0, 1},
        ParticleCase{"looping never stops", 0.5f, true, 0, 0},
        ParticleCase{"playing again starts over", 1.f, false, 3, 6}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(Particles, StopAndDeactivationEndAPlayAndInactiveSystemsDoNotPlay) {
  World world;
  auto& go = world.CreateObject("Dust");
  auto& p = go.AddComponent<ParticleSystem>();
  // Looping rules out the duration as the cause, so only Stop or the deactivation can have ended
  // the play.
  p.loop = true;
  p.Play();
  EXPECT_TRUE(p.isPlaying());
  p.Stop();
  EXPECT_FALSE(p.isPlaying());
  p.Play();
  go.SetActive(false);
  EXPECT_FALSE(p.isPlaying());
  p.Play();
  EXPECT_FALSE(p.isPlaying());
  // The play refused while inactive is not counted.
  EXPECT_EQ(p.playCount(), 2);
  go.SetActive(true);
  p.Play();
  world.Destroy(go);
  world.Tick(kStep);
  // The runner has to let go of a system destroyed in the middle of a looping play.
  EXPECT_EQ(world.System<ParticleRunner>().playingCount(), 0);
}

// ---- meshes ----

struct NormalCase {
  const char* what;
  std::vector<Vec3> vertices;
  // Three vertex indices for each triangle; their order decides which way the face points.
  std::vector<int> triangles;
  std::vector<Vec3> normals;
};

class NormalTest : public ::testing::TestWithParam<NormalCase> {};

TEST_P(NormalTest, RecalculatedNormalsFaceTheClockwiseSide) {
  const NormalCase& c = GetParam();
  Mesh mesh("View Mesh");
  mesh.SetVertices(c.vertices);
  ASSERT_TRUE(mesh.SetTriangles(c.triangles));
  mesh.RecalculateNormals();
  // One normal for each vertex, checked before the loop indexes both lists.
  ASSERT_EQ(mesh.normals().size(), c.normals.size()) << c.what;
  for (std::size_t i = 0; i < c.normals.size(); ++i) {
    EXPECT_NEAR(mesh.normals()[i].x, c.normals[i].x, 1e-6f) << c.what << " vertex " << i;
    EXPECT_NEAR(mesh.normals()[i].y, c.normals[i].y, 1e-6f) << c.what << " vertex " << i;
    EXPECT_NEAR(mesh.normals()[i].z, c.normals[i].z, 1e-6f) << c.what << " vertex " << i;
  }
}

// One over the square root of two: the unit vector halfway between two perpendicular axes has this
// in both components.
const float kHalf = 0.70710678f;

// A face normal is the cross product of the edges from the first vertex to the second and third:
// (0,0,1) x (1,0,0) = (0,1,0) for the fan. In the shared-edge case the faces give (0,1,0) and
// (-1,0,0); their sum (-1,1,0) scaled to length 1 is (-kHalf, kHalf, 0). Edges on one line give a
// zero product, which must not be divided by its own length.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormalTest,
    ::testing::Values(
        // A fan triangle of the vision cone: apex, then rays at 0 and 90 degrees (+z, then +x).
        NormalCase{"cone fan faces up", {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2}, {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}},
        NormalCase{"reversed winding faces down", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2},
                   {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}}},
        NormalCase{"upright triangle faces +z", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2},
                   {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
        // Two equal faces at a right angle share the edge 0-1; the shared vertices average them.
        NormalCase{"shared edge averages",
                   {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},
                   {0, 1, 2, 0, 3, 1},
                   {{-kHalf, kHalf, 0}, {-kHalf, kHalf, 0}, {0, 1, 0}, {-1, 0, 0}}},
        NormalCase{"a vertex in no triangle gets zero", {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {5, 5, 5}}, {0, 1, 2},
                   {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 0}}},
        NormalCase{"a degenerate triangle gives zero, not NaN", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2},
                   {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(Meshes, BadTrianglesAreRefusedWithOneLine) {
  Mesh mesh("View Mesh");
  mesh.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
  ASSERT_TRUE(mesh.SetTriangles({0, 1, 2}));
  // Three ways to be wrong: a count that is not a multiple of three, an index past the last vertex
  // 2, and a negative index.
  for (const std::vector<int>& bad : {std::vector<int>{0, 1}, std::vector<int>{0, 1, 3}, std::vector<int>{0, -1, 2}}) {
    LogCapture log;
    EXPECT_FALSE(mesh.SetTriangles(bad));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    // The whole list is checked before it is taken over, so the earlier triangles survive a
    // refusal.
    EXPECT_EQ(mesh.triangles(), (std::vector<int>{0, 1, 2}));
  }
}

TEST(Meshes, TheClearSetRecalculateCycleOfAConeMesh) {
  Mesh mesh("View Mesh");
  mesh.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, -1}});
  ASSERT_TRUE(mesh.SetTriangles({0, 1, 2, 0, 2, 3}));
  mesh.RecalculateNormals();
  // The version tells whoever uses the mesh that its data changed. Clearing has to raise it too,
  // or the old shape would look current.
  const auto version = mesh.version();
  mesh.Clear();
  EXPECT_TRUE(mesh.vertices().empty());
  EXPECT_TRUE(mesh.triangles().empty());
  EXPECT_TRUE(mesh.normals().empty());
  EXPECT_GT(mesh.version(), version);

  // Fewer vertices than the triangles use: the triangles go, with a line.
  mesh.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, -1}});
  ASSERT_TRUE(mesh.SetTriangles({0, 1, 2, 0, 2, 3}));
  LogCapture log;
  // Vertex 3 is gone but the second triangle still uses it. Both triangles are dropped, not just
  // the broken one, so no index is left pointing past the end.
  mesh.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_TRUE(mesh.triangles().empty());
}

// ---- materials ----

TEST(Materials, ParametersByNameAndIdAreOneAndKindsAreApart) {
  // A name and the id from ToId lead to the same entry, whichever of them wrote it.
  Material m("Sky");
  m.SetFloat("_Rotation", 12.5f);
  EXPECT_FLOAT_EQ(m.GetFloat(ShaderProperty::ToId("_Rotation")), 12.5f);
  m.SetFloat(ShaderProperty::ToId("_Rotation"), 20.f);
  EXPECT_FLOAT_EQ(m.GetFloat("_Rotation"), 20.f);
  EXPECT_TRUE(m.HasFloat("_Rotation"));

  m.SetColor("_Rotation", Vec4(1, 0, 0, 1));  // another table: the float stays
  EXPECT_FLOAT_EQ(m.GetFloat("_Rotation"), 20.f);
  EXPECT_EQ(m.GetColor("_Rotation"), Vec4(1, 0, 0, 1));

  // Unset parameters read as neutral values.
  EXPECT_FLOAT_EQ(m.GetFloat("_ViewAngle"), 0.f);
  EXPECT_FALSE(m.HasFloat("_ViewAngle"));
  EXPECT_EQ(m.GetColor("_Color"), Vec4(0.f));
  EXPECT_EQ(m.GetTexture("_ViewDepthTexture"), nullptr);
  EXPECT_EQ(m.GetTextureName("_ViewDepthTexture"), "");
  // An unset matrix reads as identity and not as zero, so multiplying by it changes nothing.
  EXPECT_EQ(m.GetMatrix("_ViewSpaceMatrix"), Mat4(1.f));

  EXPECT_NE(ShaderProperty::ToId("_ViewDepthTexture"), ShaderProperty::ToId("_ViewSpaceMatrix"));
}

TEST(Materials, ARendererCopiesASharedMaterialOnceAndOnlyWhenAsked) {
  World world;
  auto& go = world.CreateObject("Body");
  auto& r = go.AddComponent<SkinnedMeshRenderer>();
  auto shared = std::make_shared<Material>("my_material");
  r.setSharedMaterial(shared);
  EXPECT_EQ(r.sharedMaterial(), shared);

  // The first call makes the copy and the renderer keeps it. Changes made through it stay away
  // from other holders of the shared material.
  auto own = r.material();
  ASSERT_NE(own, shared);
  EXPECT_EQ(own->name, "my_material (Instance)");
  own->SetFloat("_ViewAngle", 90.f);
  EXPECT_FALSE(shared->HasFloat("_ViewAngle"));
  EXPECT_EQ(r.material(), own);  // one copy
  // From the first material() call on, the copy has taken the place of the shared one.
  EXPECT_EQ(r.sharedMaterial(), own);

  auto power = std::make_shared<Material>("Power_material");
  r.setMaterial(power);  // made this renderer's own as it is
  EXPECT_EQ(r.material(), power);
  r.setSharedMaterial(nullptr);
  // With no material there is nothing to copy, so the answer is null and not an empty instance.
  EXPECT_EQ(r.material(), nullptr);
}

// ---- cameras ----

TEST(RenderCameras, RenderRequestsAreRecordedForTheirFrame) {
  World world;
  auto& go = world.CreateObject("ViewCamera");
  auto& cam = go.AddComponent<RenderCamera>();
  cam.targetTexture = std::make_shared<RenderTexture>(cam.pixelWidth(), cam.pixelHeight(), 50, RenderTextureFormat::Depth);
  // The texture keeps both numbers: the size it really uses and the 50 that was asked for.
  EXPECT_EQ(cam.targetTexture->depthBits(), 32);
  EXPECT_EQ(cam.targetTexture->requestedDepthBits(), 50);

  auto& script = go.AddComponent<Script>();
  script.onUpdate = [&](int frame) {
    // Frames 1 and 2 ask for a render and frame 3 does not, so the third tick shows an empty list.
    if (frame <= 2) cam.Render();
  };
  auto& requests = world.System<RenderRequests>();
  world.Tick(kStep);
  ASSERT_EQ(requests.thisFrame().size(), 1u);
  EXPECT_EQ(requests.thisFrame()[0].camera.get(), &cam);
  EXPECT_EQ(requests.thisFrame()[0].target, cam.targetTexture);
  world.Tick(kStep);
  // Still one and not two: the list starts afresh each frame, while total() and renderCount() go
  // on adding up.
  EXPECT_EQ(requests.thisFrame().size(), 1u);
  world.Tick(kStep);
  EXPECT_TRUE(requests.thisFrame().empty());
  EXPECT_EQ(requests.total(), 2);
  EXPECT_EQ(cam.renderCount(), 2);
}

TEST(RenderCameras, DepthSizesRoundDownToSupportedOnes) {
  // 31 goes down to 24 and 50 to 32. The exception is 8, which is raised to 16, as 0 is kept for a
  // texture without depth.
  const std::pair<int, int> cases[] = {{0, 0}, {8, 16}, {16, 16}, {24, 24}, {31, 24}, {32, 32}, {50, 32}};
  for (auto [requested, expected] : cases)
    EXPECT_EQ(RenderTexture(4, 4, requested, RenderTextureFormat::Depth).depthBits(), expected) << requested;
  // A width or height below 1 is raised to 1.
  EXPECT_EQ(RenderTexture(0, -3, 24, RenderTextureFormat::Depth).width(), 1);
}

// The projector's "_ViewSpaceMatrix" is projection x world-to-camera: points ahead of the
// camera land inside the clip volume, to its right at +x, above it at +y, near the far plane
// at depth 1.
TEST(RenderCameras, ViewSpaceMatrixPlacesPointsAsTheCameraSeesThem) {
  World world;
  auto& go = world.CreateObject("ViewCamera");
  auto& cam = go.AddComponent<RenderCamera>();
  // At 90 degrees the half angle is 45, so the top edge of the view rises as fast as the distance
  // grows. That gives round numbers to test with.
  cam.fieldOfView = 90.f;
  cam.nearClipPlane = 0.5f;
  cam.farClipPlane = 10.f;
  go.transform().setPosition({2, 1, 0});
  go.transform().setRotation(QuatFromEuler({0, 90, 0}));  // looks along +x; its right is -z
  // The order matters: a world point is first moved into camera space and then projected.
  const Mat4 viewSpace = cam.projectionMatrix() * cam.worldToCameraMatrix();
  auto ndc = [&](Vec3 world) {
    glm::vec4 clip = viewSpace * glm::vec4(world, 1.f);
    // The division by w makes the perspective; without it the coordinates would still grow with
    // the distance.
    return Vec3(clip) / clip.w;
  };
  // Five units straight ahead at the camera's own height, so it falls on the centre of the view.
  const Vec3 ahead = ndc({7, 1, 0});
  EXPECT_NEAR(ahead.x, 0.f, 1e-5f);
  EXPECT_NEAR(ahead.y, 0.f, 1e-5f);
  EXPECT_GT(ahead.z, -1.f);
  EXPECT_LT(ahead.z, 1.f);
  // The camera looks along +x, so its right is -z and a point at z = -1 has to land at positive x.
  EXPECT_GT(ndc({7, 1, -1}).x, 0.f);
  EXPECT_GT(ndc({7, 2, 0}).y, 0.f);
  // The camera stands at x = 2, so the far plane is at 2 + 10 = 12 and the near plane at 2 + 0.5 =
  // 2.5. Depth runs from -1 to 1 between them, not from 0.
  EXPECT_NEAR(ndc({12, 1, 0}).z, 1.f, 1e-5f);
  EXPECT_NEAR(ndc({2.5f, 1, 0}).z, -1.f, 1e-5f);
  // 90 degrees: a point at 45 degrees up sits on the top edge.
  EXPECT_NEAR(ndc({7, 6, 0}).y, 1.f, 1e-5f);
}

}  // namespace
