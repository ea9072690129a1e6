// The main camera's projection: hand-computed screen points, round trips between screen and
// world, rays for picking, and which camera is the main one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/vec4.hpp>

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"

using namespace engine;

namespace {

void ExpectNear(Vec3 got, Vec3 want, float tolerance = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

struct CameraTest : ::testing::Test {
  World world;
  GameObject& object = world.CreateObject("Main Camera");
  Camera& camera = object.AddComponent<Camera>();

  void SetUp() override {
    Input::Of(world).SetScreenSize(1000, 2000);
    camera.fieldOfView = 90.f;  // tan(45°) = 1 keeps the numbers round
  }
};

struct ProjectCase {
  const char* name;
  Vec3 world;
  Vec3 screen;
};
void PrintTo(const ProjectCase& c, std::ostream* os) { *os << c.name; }

class ProjectCases : public CameraTest, public ::testing::WithParamInterface<ProjectCase> {};

// The camera at the origin looks along +z. The screen is 1000 x 2000 (aspect 0.5), so at a
// depth of 10 the view spans x -5..5 and y -10..10.
TEST_P(ProjectCases, WorldToScreenByHand) { ExpectNear(camera.WorldToScreenPoint(GetParam().world), GetParam().screen); }

INSTANTIATE_TEST_SUITE_P(
    Points, ProjectCases,
    ::testing::Values(ProjectCase{"Centre", {0, 0, 10}, {500, 1000, 10}},
                      ProjectCase{"TopRightCorner", {5, 10, 10}, {1000, 2000, 10}},
                      ProjectCase{"LowerLeft", {-2.5f, -5, 10}, {250, 500, 10}},
                      ProjectCase{"FartherIsNearerTheCentre", {5, 10, 20}, {750, 1500, 20}},
                      // As far across as up: off a portrait screen's side, on it vertically.
                      ProjectCase{"PortraitSeesLessAcross", {10, 10, 10}, {1500, 2000, 10}},
                      // Behind the camera: negative depth, mirrored through the centre.
                      ProjectCase{"Behind", {2.5f, 5, -10}, {250, 500, -10}},
                      ProjectCase{"StraightBehind", {0, 0, -5}, {500, 1000, -5}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Pose {
  const char* name;
  Vec3 position;
  Vec3 euler;
  float fov;
  int width, height;
};
void PrintTo(const Pose& p, std::ostream* os) { *os << p.name; }

class RoundTrips : public CameraTest, public ::testing::WithParamInterface<Pose> {};

TEST_P(RoundTrips, ScreenToWorldAndBack) {
  const Pose& p = GetParam();
  Input::Of(world).SetScreenSize(p.width, p.height);
  object.transform().setPosition(p.position);
  object.transform().setEulerAngles(p.euler);
  camera.fieldOfView = p.fov;
  for (Vec3 screen : {Vec3(0, 0, 1), Vec3(p.width * 0.5f, p.height * 0.5f, 7.5f), Vec3(123, 456, 30),
                      Vec3(p.width, p.height, 0.5f), Vec3(-200, p.height * 1.5f, 12)}) {
    Vec3 world = camera.ScreenToWorldPoint(screen);
    ExpectNear(camera.WorldToScreenPoint(world), screen, 2e-2f);
    // The depth is the distance along the view direction.
    EXPECT_NEAR(glm::dot(world - p.position, object.transform().forward()), screen.z, 1e-3f);
    // The ray through the same pixel passes through that point.
    Ray ray = camera.ScreenPointToRay(Vec2(screen.x, screen.y));
    Vec3 along = world - ray.origin;
    EXPECT_NEAR(glm::length(glm::cross(along, ray.direction)), 0.f, 2e-3f * glm::length(along) + 1e-4f);
    EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
  }
}

INSTANTIATE_TEST_SUITE_P(Poses, RoundTrips,
                         ::testing::Values(Pose{"Origin", {0, 0, 0}, {0, 0, 0}, 60, 1080, 1920},
                                           Pose{"TiltedDown", {10, 15, -3}, {55, -90, 0}, 40, 1080, 1920},
                                           Pose{"Rolled", {-4, 2, 8}, {10, 200, 30}, 75, 540, 960},
                                           Pose{"Landscape", {1, 1, 1}, {-20, 45, 0}, 60, 1920, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

// The game's camera looks down at the arena from +x so that a drag to the right runs towards
// world +z and a drag up runs towards world -x: those directions must show that way.
TEST_F(CameraTest, AFrameFromPlusXShowsPlusZRightAndMinusXUp) {
  object.transform().setPosition(Vec3(10.f, 15.f, 0.f));
  object.transform().LookAt(Vec3(0.f));
  Vec3 centre = camera.WorldToScreenPoint(Vec3(0.f));
  ExpectNear(centre, Vec3(500, 1000, std::sqrt(325.f)));
  Vec3 towardsPlusZ = camera.WorldToScreenPoint(Vec3(0, 0, 3));
  Vec3 towardsMinusX = camera.WorldToScreenPoint(Vec3(-3, 0, 0));
  EXPECT_GT(towardsPlusZ.x, centre.x + 100.f);
  EXPECT_NEAR(towardsPlusZ.y, centre.y, 1e-2f);
  EXPECT_GT(towardsMinusX.y, centre.y + 100.f);
  EXPECT_NEAR(towardsMinusX.x, centre.x, 1e-2f);
}

TEST_F(CameraTest, MatricesAgreeWithTheProjection) {
  object.transform().setPosition(Vec3(3.f, 4.f, -5.f));
  object.transform().setEulerAngles(Vec3(30.f, 20.f, 0.f));
  camera.fieldOfView = 50.f;
  const Mat4 viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
  for (Vec3 p : {Vec3(3, 2, 10), Vec3(0, 0, 0), Vec3(8, -1, 3)}) {
    Vec3 screen = camera.WorldToScreenPoint(p);
    ASSERT_GT(screen.z, camera.nearClipPlane);
    glm::vec4 clip = viewProjection * glm::vec4(p, 1.f);
    EXPECT_NEAR((clip.x / clip.w + 1.f) * 500.f, screen.x, 1e-2f);
    EXPECT_NEAR((clip.y / clip.w + 1.f) * 1000.f, screen.y, 1e-2f);
    EXPECT_NEAR(clip.w, screen.z, 1e-4f);  // the clip w is the depth
  }
}

TEST_F(CameraTest, UnusableFieldOfViewAndThePointAtTheCameraStayFinite) {
  for (float fov : {0.f, -30.f, 180.f, 500.f, NAN}) {
    camera.fieldOfView = fov;
    Vec3 p = camera.WorldToScreenPoint(Vec3(1, 2, 10));
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << fov;
  }
  camera.fieldOfView = 60.f;
  Vec3 atCamera = camera.WorldToScreenPoint(Vec3(0.f));
  EXPECT_TRUE(std::isfinite(atCamera.x) && std::isfinite(atCamera.y));
  EXPECT_EQ(atCamera.z, 0.f);
}

TEST_F(CameraTest, ARayThroughAnObjectsScreenPointHitsIt) {
  object.transform().setPosition(Vec3(0.f, 8.f, -12.f));
  object.transform().LookAt(Vec3(0.f));
  GameObject& crate = world.CreateObject("Crate");
  crate.transform().setPosition(Vec3(3.f, 1.f, 4.f));
  crate.AddComponent<BoxCollider>().size = Vec3(1.f);
  GameObject& wall = world.CreateObject("Wall");
  wall.transform().setPosition(Vec3(-6.f, 1.f, 4.f));
  wall.AddComponent<BoxCollider>().size = Vec3(2.f);

  Vec3 screen = camera.WorldToScreenPoint(crate.transform().position());
  Ray ray = camera.ScreenPointToRay(Vec2(screen.x, screen.y));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Of(world).Raycast(ray.origin, ray.direction, 100.f, kAllLayers, &hit));
  EXPECT_EQ(&hit.collider->gameObject(), &crate);
  // The ray starts on the near plane.
  EXPECT_NEAR(glm::dot(ray.origin - object.transform().position(), object.transform().forward()),
              camera.nearClipPlane, 1e-4f);
}

TEST(MainCamera, TaggedFirstThenFirstEnabledAndNoneWithoutCameras) {
  World world;
  EXPECT_EQ(Camera::Main(world), nullptr);
  Camera& first = world.CreateObject("Overview").AddComponent<Camera>();
  Camera& second = world.CreateObject("Other").AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(world), &first);
  GameObject& taggedObject = world.CreateObject("Main Camera");
  taggedObject.setTag("MainCamera");
  Camera& tagged = taggedObject.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(world), &tagged);
  tagged.setEnabled(false);
  EXPECT_EQ(Camera::Main(world), &first);
  first.gameObject().SetActive(false);
  EXPECT_EQ(Camera::Main(world), &second);
  taggedObject.SetActive(true);
  tagged.setEnabled(true);
  EXPECT_EQ(Camera::Main(world), &tagged);
  world.Destroy(taggedObject);
  EXPECT_EQ(Camera::Main(world), &second);  // at once, though it goes at the end of the frame
  world.Tick(1.f / 60.f);
  EXPECT_EQ(Camera::Main(world), &second);
}

}  // namespace
