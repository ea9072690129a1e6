// What the 3D pass draws: meshes and their colours, translucency and order, character poses,
// blob shadows, particles, the sky, the primitives' winding, and the projection.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include <glm/geometric.hpp>

#include "engine/animation/animator.h"
#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/input/input.h"
#include "engine/render/draw_list.h"

using namespace engine;
using namespace engine::render;

namespace {

// Builds small worlds from engine objects, has CollectScene turn them into a DrawList and checks
// the list's entries rather than pixels. The base fixture owns the world, the pose clock and the
// main camera, and the derived fixtures run its SetUp first, then add their own objects. A list is
// a snapshot, so a test that changes the world collects again before it looks. Game time moves
// through world.Tick and pose time through clock.Advance, each stepped by hand where a test needs
// it. Poses, primitives, segment tests and depth conversions are also called directly, without
// collecting a scene.
class Scene : public ::testing::Test {
 protected:
  World world;
  PoseClock clock;
  // Must stay equal to the size SetUp gives Input: the projection test compares ProjectToScreen,
  // which takes this value, with the camera's own WorldToScreenPoint. The expected centres of 270
  // and 480 are its halves.
  Vec2 screen{540.f, 960.f};

  void SetUp() override {
    Input::Of(world).SetScreenSize(540, 960);
    GameObject& cam = world.CreateObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition(Vec3(0.f, 10.f, -10.f));
    // The direction is minus the position, so the view goes through the origin, 45 degrees
    // downwards. World +z therefore leads away from the viewer, which the depth order and
    // see-through tests rely on.
    cam.transform().setRotation(LookRotation(Vec3(0.f, -10.f, 10.f)));
    camera = &cam.AddComponent<Camera>();
  }

  // Creates an object with a mesh known only by name and a material of its own. Without a colour
  // the material has no _Color at all, which is a different case from setting one. The position is
  // local, so under a parent it is an offset.
  GameObject& Thing(const std::string& name, const char* mesh, Vec3 position, std::optional<Vec4> color = {},
                    Transform* parent = nullptr) {
    GameObject& o = world.CreateObject(name, parent);
    o.transform().setLocalPosition(position);
    o.AddComponent<MeshFilter>().mesh = std::make_shared<Mesh>(mesh);
    auto material = std::make_shared<Material>();
    if (color) material->SetColor("_Color", *color);
    o.AddComponent<MeshRenderer>().setSharedMaterial(material);
    return o;
  }

  // Does not advance the clock, so two calls in a row show the same moment of each pose.
  DrawList Collect() { return CollectScene(world, clock, screen); }

  // Belongs to the object in the world, so it must not be used once a test has destroyed that
  // object.
  Camera* camera = nullptr;
};

TEST_F(Scene, DrawsEveryActiveRendererInItsMaterialColour) {
  Thing("Box", "Cube", Vec3(1.f, 0.f, 0.f), Vec4(0.2f, 0.4f, 0.6f, 1.f));
  Thing("Plain", "Sphere", Vec3(0.f));
  DrawList list = Collect();
  // The indices below rely on the opaque list keeping the order of creation: Box first, then
  // Plain.
  ASSERT_EQ(list.opaque.size(), 2u);
  EXPECT_EQ(list.opaque[0].primitive, Primitive::Cube);
  EXPECT_EQ(list.opaque[0].color, Vec4(0.2f, 0.4f, 0.6f, 1.f));
  EXPECT_FLOAT_EQ(list.opaque[0].model[3].x, 1.f);
  // No colour set: light grey, not the transparent black an unset parameter reads as.
  EXPECT_GT(list.opaque[1].color.a, 0.99f);
  EXPECT_GT(list.opaque[1].color.r, 0.5f);
  EXPECT_TRUE(list.camera.fromScene);
  EXPECT_TRUE(list.translucent.empty());
}

// Each object is left out for a different reason, so a failure here means that one of these
// conditions no longer holds.
TEST_F(Scene, LeavesOutWhatIsNotShown) {
  Thing("Hidden", "Cube", Vec3(0.f)).SetActive(false);
  Thing("Off", "Cube", Vec3(0.f)).GetComponent<MeshRenderer>()->enabled = false;
  GameObject& gone = Thing("Gone", "Cube", Vec3(0.f));
  // There is no Tick between this and the collection: an object must vanish from the list as soon
  // as it is destroyed, not at the end of the frame.
  world.Destroy(gone);
  Thing("NoSuchPrimitive", "Teapot", Vec3(0.f));
  Thing("Invisible", "Cube", Vec3(0.f), Vec4(1.f, 1.f, 1.f, 0.f));
  GameObject& ui = world.CreateObject("Canvas");
  ui.AddComponent<Canvas>();
  // The object itself has no Canvas; it is left out because of its parent, so the check has to
  // look up the hierarchy.
  Thing("UnderTheCanvas", "Cube", Vec3(0.f), std::nullopt, &ui.transform());
  EXPECT_TRUE(Collect().opaque.empty());
}

// Created in the order near, far, middle, so that neither creation order nor its reverse passes.
// Along the view the depths are about 10.6, 19.8 and 15.6, which makes the right order green,
// blue, red.
TEST_F(Scene, TranslucentMeshesComeBackToFront) {
  Thing("Near", "Cube", Vec3(0.f, 0.f, -5.f), Vec4(1.f, 0.f, 0.f, 0.5f));
  Thing("Far", "Cube", Vec3(0.f, 0.f, 8.f), Vec4(0.f, 1.f, 0.f, 0.5f));
  Thing("Middle", "Cube", Vec3(0.f, 0.f, 2.f), Vec4(0.f, 0.f, 1.f, 0.5f));
  DrawList list = Collect();
  ASSERT_EQ(list.translucent.size(), 3u);
  EXPECT_EQ(list.translucent[0].color.g, 1.f);
  EXPECT_EQ(list.translucent[1].color.b, 1.f);
  EXPECT_EQ(list.translucent[2].color.r, 1.f);
  EXPECT_TRUE(list.opaque.empty());
}

// What stands between the camera (at (0, 10, -10), looking at the origin) and the character
// a live follow camera follows is drawn faded; the rest of the scene is not.
class SeeThrough : public Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    player = &Thing("Player", "Capsule", Vec3(0.f, 1.f, 0.f));
    player->setTag("Player");
    // Its height is local to the player at y = 1, so in the world the hat sits at 1 + 1.2 = 2.2,
    // where the test looks for it.
    Thing("Hat", "Cylinder", Vec3(0.f, 1.2f, 0.f), std::nullopt, &player->transform()).transform().setLocalScale(Vec3(0.6f, 0.1f, 0.6f));
    // A second object, apart from the main camera. The tests of this fixture never tick the world,
    // so the view stays at (0, 10, -10) whatever the follow camera would do.
    GameObject& cam = world.CreateObject("Playercam");
    follow = &cam.AddComponent<FollowCamera>();
    follow->follow = player;
  }

  // The colour has an alpha of 1, so a box found among the translucent draws can only have got
  // there by being faded.
  GameObject& Box(const std::string& name, Vec3 at, Vec3 scale, float yawDeg = 0.f) {
    GameObject& o = Thing(name, "Cube", at, Vec4(0.5f, 0.4f, 0.3f, 1.f));
    o.transform().setLocalScale(scale);
    o.transform().setLocalRotation(QuatFromEuler(Vec3(0.f, yawDeg, 0.f)));
    return o;
  }

  // The draw standing at `at`, if `draws` holds one.
  static const MeshDraw* Find(const std::vector<MeshDraw>& draws, Vec3 at) {
    // Column 3 of the model matrix is the draw's place in the world, and draws carry no name to
    // search by. The returned pointer goes into the vector passed in, so the list must outlive it.
    for (const MeshDraw& d : draws)
      if (glm::length(Vec3(d.model[3]) - at) < 1e-4f) return &d;
    return nullptr;
  }

  GameObject* player = nullptr;
  FollowCamera* follow = nullptr;
};

TEST_F(SeeThrough, WhatHidesTheFollowedCharacterFadesAndNothingElse) {
  struct Case {
    const char* name;
    Vec3 at, scale;
    float yawDeg;
    bool fades;
  };
  // The line from the camera to the character's middle has y = 1 - 0.9 z. It enters the crate at z
  // = -5.5, y = 5.95, but passes over the first wall (1.675 against a top of 1.5) and over the
  // kerb. Those two hide only lower parts: the line to the feet, y = -z, is at 0.75 where the wall
  // ends. So testing the middle alone is not enough. The plank's world box reaches x = -0.25,
  // while the plank itself crosses x = 0 near z = 1.5, behind the character.
  const Case cases[] = {
      {"a wall just in front, lower than the head", Vec3(0.f, 0.75f, -1.f), Vec3(8.f, 1.5f, 0.5f), 0.f, true},
      {"a crate right above the line of sight", Vec3(0.f, 6.f, -5.f), Vec3(1.f, 1.f, 1.f), 0.f, true},
      {"a kerb that hides the feet alone", Vec3(0.f, 0.4f, -0.65f), Vec3(8.f, 0.8f, 0.2f), 0.f, true},
      {"a wall beside the line of sight", Vec3(4.f, 1.f, -3.f), Vec3(2.f, 3.f, 0.5f), 0.f, false},
      {"a wall behind the character", Vec3(0.f, 1.f, 3.f), Vec3(8.f, 3.f, 0.5f), 0.f, false},
      // Its bounds in the world take in the line of sight, its turned shape does not.
      {"a turned plank whose corner box crosses the line", Vec3(1.2f, 1.f, 0.3f), Vec3(4.f, 3.f, 0.1f), 45.f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& box = Box("Box", c.at, c.scale, c.yawDeg);
    DrawList list = Collect();
    const MeshDraw* faded = Find(list.translucent, c.at);
    const MeshDraw* solid = Find(list.opaque, c.at);
    // The box must be in one of the lists; otherwise a box that was not drawn at all would pass as
    // one that does not fade.
    ASSERT_TRUE(faded || solid);
    EXPECT_EQ(faded != nullptr, c.fades);
    if (faded) {
      EXPECT_TRUE(faded->seeThrough);
      // Fading replaces the alpha and leaves the material's colour as it was.
      EXPECT_FLOAT_EQ(faded->color.a, kSeeThroughAlpha);
      EXPECT_FLOAT_EQ(faded->color.r, 0.5f);
    }
    if (solid && c.yawDeg != 0.f) {
      // The case is what it says: the world box alone would have faded it.
      EXPECT_TRUE(SegmentHitsBox(list.camera.position, Vec3(0.f, 1.f, 0.f), solid->bounds));
    }
    // The character itself and its hat stay solid.
    EXPECT_TRUE(Find(list.opaque, Vec3(0.f, 1.f, 0.f)));
    EXPECT_TRUE(Find(list.opaque, Vec3(0.f, 2.2f, 0.f)));
    // Without this the boxes would pile up, and an earlier case's box could still be faded or
    // solid in a later one.
    world.Destroy(box);  // no longer drawn
  }
}

TEST_F(SeeThrough, WithoutALiveFollowCameraNothingFades) {
  Box("Wall", Vec3(0.f, 0.75f, -1.f), Vec3(8.f, 1.5f, 0.5f));
  follow->setEnabled(false);
  DrawList list = Collect();
  EXPECT_TRUE(list.translucent.empty());
  // The wall, the character and its hat.
  EXPECT_EQ(list.opaque.size(), 3u);
  follow->setEnabled(true);
  // The follow camera is live again but what it follows is inactive, so there is nobody to keep in
  // view and the wall stays solid.
  player->SetActive(false);
  list = Collect();
  EXPECT_TRUE(list.translucent.empty());
}

TEST(SegmentHitsBox, ThroughTouchingShortOfAndBeside) {
  // Default bounds are empty and grow with each point added; these two points make a cube from -1
  // to 1.
  Bounds box;
  box.Add(Vec3(-1.f));
  box.Add(Vec3(1.f));
  struct Case {
    Vec3 a, b;
    bool hits;
  };
  // The last case tells a real segment test from an overlap of extents: on each axis the segment's
  // range overlaps the box's, yet x + z is 2.5 all along it and at most 2 within the box. The
  // slanted one enters at x = -1 with y about -0.83.
  const Case cases[] = {
      {Vec3(-3.f, 0.f, 0.f), Vec3(3.f, 0.f, 0.f), true},    // straight through
      {Vec3(0.f), Vec3(0.2f), true},                       // wholly inside
      {Vec3(-3.f, 1.f, 0.f), Vec3(3.f, 1.f, 0.f), true},    // along a face
      {Vec3(-3.f, 0.f, 0.f), Vec3(-1.5f, 0.f, 0.f), false}, // stops short
      {Vec3(-3.f, 2.f, 0.f), Vec3(3.f, 2.f, 0.f), false},   // passes above
      {Vec3(-3.f, -3.f, 0.f), Vec3(3.f, 3.5f, 0.f), true},  // slanted through a corner region
      {Vec3(-1.f, 0.f, 3.5f), Vec3(3.5f, 0.f, -1.f), false},  // cuts past the corner
  };
  for (const Case& c : cases) EXPECT_EQ(SegmentHitsBox(c.a, c.b, box), c.hits) << glm::length(c.b - c.a);
  // Empty bounds hold no point, so even a segment inside any ordinary box misses them.
  EXPECT_FALSE(SegmentHitsBox(Vec3(0.f), Vec3(1.f), Bounds{}));
}

TEST_F(Scene, TheViewMeshIsTranslucentAndStaysFlatUnderABobbingSeeker) {
  GameObject& seeker = world.CreateObject("Seeker");
  auto controller = std::make_shared<AnimatorController>();
  controller->AddState("RunAi");
  seeker.AddComponent<Animator>().SetController(controller);
  GameObject& view = world.CreateObject("View", &seeker.transform());
  // The mesh has its own vertices and no primitive's name, so it is drawn from this object, and
  // the draw has to point at this very mesh.
  auto mesh = std::make_shared<Mesh>("View Mesh");
  mesh->SetVertices({Vec3(0.f), Vec3(-1.f, 0.f, 3.f), Vec3(1.f, 0.f, 3.f)});
  mesh->SetTriangles({0, 1, 2});
  view.AddComponent<MeshFilter>().mesh = mesh;
  view.AddComponent<MeshRenderer>().setSharedMaterial(std::make_shared<Material>());
  GameObject& body = Thing("Body", "Capsule", Vec3(0.f, 1.f, 0.f), std::nullopt, &seeker.transform());
  (void)body;
  // 0.35 seconds into the run, so that the pose has left its rest and a view mesh that followed it
  // would show.
  for (int i = 0; i < 7; ++i) clock.Advance(world, 0.05f);
  DrawList list = Collect();
  ASSERT_EQ(list.translucent.size(), 1u);
  EXPECT_EQ(list.translucent[0].mesh, mesh.get());
  EXPECT_GT(list.translucent[0].color.a, 0.1f);
  EXPECT_LT(list.translucent[0].color.a, 0.9f);
  // Seeker and view both stand at the origin unturned, so any other matrix would mean that the
  // pose had leaked into the view mesh.
  EXPECT_EQ(list.translucent[0].model, glm::mat4(1.f));
  // The body, though, is posed: a run leans and bobs.
  ASSERT_EQ(list.opaque.size(), 1u);
  EXPECT_NE(list.opaque[0].model, glm::translate(glm::mat4(1.f), Vec3(0.f, 1.f, 0.f)));
}

class Characters : public Scene {
 protected:
  // Builds a root with an animator and three parts below it. The order matters: the body, the arm
  // and the leg become opaque draws 0, 1 and 2, and Reach reads number 1. The controller has a
  // single state, so the name given decides the pose. `animator` points to the last character
  // made.
  GameObject& Character(const std::string& state, const std::string& tag = "AiPlayer") {
    GameObject& root = world.CreateObject("Hider");
    root.setTag(tag);
    auto controller = std::make_shared<AnimatorController>();
    controller->AddState(state);
    animator = &root.AddComponent<Animator>();
    animator->SetController(controller);
    Thing("Body", "Capsule", Vec3(0.f, 1.f, 0.f), std::nullopt, &root.transform());
    Thing("ArmL", "Capsule", Vec3(-0.5f, 1.2f, 0.f), std::nullopt, &root.transform())
        .transform()
        .setLocalScale(Vec3(0.2f, 0.3f, 0.2f));
    Thing("LegR", "Capsule", Vec3(0.2f, 0.3f, 0.f), std::nullopt, &root.transform())
        .transform()
        .setLocalScale(Vec3(0.25f, 0.3f, 0.25f));
    return root;
  }
  // How far forward or back the left hand is from its shoulder.
  static float Reach(const DrawList& list) {
    // The capsule's ends lie at y = -1 and 1 in its own space, so the model matrix carries them to
    // the hand and the shoulder. The arm is 2 * 0.3 = 0.6 long, so a reach of 0.3 takes a tilt of
    // 30 degrees. The absolute value counts swings both ways.
    const Vec3 hand(list.opaque[1].model * glm::vec4(0.f, -1.f, 0.f, 1.f));
    const Vec3 shoulder(list.opaque[1].model * glm::vec4(0.f, 1.f, 0.f, 1.f));
    return std::fabs(hand.z - shoulder.z);
  }
  Animator* animator = nullptr;
};

TEST_F(Characters, ARunSwingsTheArmsAboutTheShoulder) {
  Character("RunAi");
  float furthest = 0.f;
  for (int i = 0; i < 40; ++i) {
    clock.Advance(world, 1.f / 30.f);
    DrawList list = Collect();
    ASSERT_EQ(list.opaque.size(), 3u);
    furthest = std::max(furthest, Reach(list));
    // The shoulder (the top of the arm) stays where it is, give or take the run's bob.
    const Vec3 shoulder = Vec3(list.opaque[1].model * glm::vec4(0.f, 1.f, 0.f, 1.f));
    // Only x is checked, because the bob and the lean move the shoulder in y and z. An arm turned
    // about its middle would keep x as well; what the swing adds is measured by Reach.
    EXPECT_NEAR(shoulder.x, -0.5f, 0.05f);
  }
  // A lean alone would move the hand 0.14 forward; the swing takes it past 0.3.
  EXPECT_GT(furthest, 0.3f);
}

TEST_F(Characters, IdleBarelyMovesAndAFrozenAnimatorHoldsItsPose) {
  Character("Idel");
  float furthest = 0.f;
  for (int i = 0; i < 40; ++i) {
    clock.Advance(world, 1.f / 30.f);
    furthest = std::max(furthest, Reach(Collect()));
  }
  // For an arm of 0.6 this allows a tilt of less than 5 degrees.
  EXPECT_LT(furthest, 0.05f);

  // A speed of 0 must stop the time from growing without setting it back, so the half second
  // advanced below adds nothing.
  animator->speed = 0.f;
  const float held = clock.SecondsIn(*animator);
  clock.Advance(world, 0.5f);
  EXPECT_FLOAT_EQ(clock.SecondsIn(*animator), held);
}

TEST_F(Characters, TaggedCharactersGetABlobShadowAtTheirFeet) {
  Character("Idel");
  GameObject& crate = Thing("Crate", "Cube", Vec3(3.f, 0.5f, 0.f));
  // The crate shows that a shadow comes from the tag on an object, not from having a mesh that
  // stands on the ground.
  crate.setTag("Untagged");
  DrawList list = Collect();
  ASSERT_EQ(list.shadows.size(), 1u);
  const ShadowDraw& s = list.shadows[0];
  // The legs reach down to y = 0.3 - 0.3 = 0; the shadow lies just above.
  EXPECT_NEAR(s.centre.y, 0.03f, 0.06f);
  // The shadow sits under the root. The arm and the leg have no counterpart on the other side, so
  // an average of the parts' places would give x = -0.1 instead.
  EXPECT_NEAR(s.centre.x, 0.f, 1e-4f);
  EXPECT_GT(s.radius, 0.3f);
  EXPECT_GT(s.alpha, 0.f);
}

TEST_F(Characters, EachCharacterTagGetsAShadow) {
  for (const char* tag : {"Player", "Enemy", "AiPlayer"}) Character("Idel", tag);
  // The three stand on the same spot, and their shadows must not be merged.
  EXPECT_EQ(Collect().shadows.size(), 3u);
}

// Limits on the peaks of a pose sampled over a second, not on its value at any one moment.
struct PoseCase {
  const char* state;
  float minLean, maxLean;
  float minArms, maxArms;  // the largest arm swing over a second
  float minUp;             // arms raised
};
// GoogleTest finds this by argument lookup and prints the state's name where it would otherwise
// dump the struct's bytes. It must stay in the same namespace as PoseCase.
void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.state; }

class PoseCases : public ::testing::TestWithParam<PoseCase> {};

TEST_P(PoseCases, FollowTheStateName) {
  const PoseCase& c = GetParam();
  float lean = 0.f, arms = 0.f, up = 0.f;
  for (int i = 0; i < 60; ++i) {
    // Sixty samples from 0 up to just under a second. The peaks start at 0, and the arm swing goes
    // in as an absolute value, so a swing backwards counts like one forwards.
    CharacterPose p = PoseFor(c.state, i / 60.f);
    lean = std::max(lean, p.leanDeg);
    arms = std::max(arms, std::fabs(p.armSwingDeg));
    up = std::max(up, p.armsUpDeg);
  }
  EXPECT_GE(lean, c.minLean);
  EXPECT_LE(lean, c.maxLean);
  EXPECT_GE(arms, c.minArms);
  EXPECT_LE(arms, c.maxArms);
  EXPECT_GE(up, c.minUp);
}

// The state names are matched as spelled here, "Idel" and "WalkAndAtteck" included. An unknown
// name gets the limits of the idle states. The state also becomes the test's name, so each row
// needs a different one made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(States, PoseCases,
                         ::testing::Values(PoseCase{"Idel", 0.f, 0.f, 0.f, 5.f, 0.f},
                                           PoseCase{"Idle", 0.f, 0.f, 0.f, 5.f, 0.f},
                                           PoseCase{"Walk", 3.f, 8.f, 20.f, 45.f, 0.f},
                                           PoseCase{"RunAi", 10.f, 20.f, 40.f, 70.f, 0.f},
                                           PoseCase{"RunPlayer", 10.f, 20.f, 40.f, 70.f, 0.f},
                                           PoseCase{"WalkAndAtteck", 5.f, 15.f, 5.f, 30.f, 0.f},
                                           PoseCase{"Win", 0.f, 0.f, 0.f, 0.f, 120.f},
                                           PoseCase{"WinPlayer", 0.f, 0.f, 0.f, 0.f, 120.f},
                                           PoseCase{"SomethingElse", 0.f, 0.f, 0.f, 5.f, 0.f}),
                         [](const auto& info) { return std::string(info.param.state); });

TEST(Poses, AClothChangeTurnsAllTheWayRoundAndAWinHops) {
  EXPECT_LT(PoseFor("ClothChange", 0.f).spinDeg, 1.f);
  EXPECT_GT(PoseFor("ClothChange", 1.2f).spinDeg, 200.f);
  float highest = 0.f;
  for (int i = 0; i < 60; ++i) highest = std::max(highest, PoseFor("Win", i / 60.f).bob);
  EXPECT_GT(highest, 0.3f);
}

TEST_F(Scene, APlayingParticleSystemShowsItsBurstUntilItStops) {
  GameObject& o = world.CreateObject("Coin_Parti");
  o.transform().setPosition(Vec3(1.f, 0.5f, 2.f));
  auto& ps = o.AddComponent<ParticleSystem>();
  ps.burstCount = 9;
  ps.loop = true;
  // Looping alone shows nothing; the system has to be played first.
  EXPECT_TRUE(Collect().particles.empty());
  ps.Play();
  world.Tick(0.1f);
  DrawList list = Collect();
  ASSERT_EQ(list.particles.size(), 9u);
  for (const ParticleDraw& p : list.particles) {
    EXPECT_LT(glm::length(p.centre - Vec3(1.f, 0.5f, 2.f)), 3.f);
    EXPECT_GT(p.color.r, 0.9f);  // a coin's burst is golden
    EXPECT_LT(p.color.b, 0.5f);
  }
  // No Tick follows: stopping clears the particles at once instead of letting them live out their
  // time.
  ps.Stop();
  EXPECT_TRUE(Collect().particles.empty());
}

TEST_F(Scene, TheSkyTakesItsRotationAndColoursFromItsMaterial) {
  // With no sky material set, the rotation must fall back to 0.
  EXPECT_FLOAT_EQ(Collect().sky.rotationDeg, 0.f);
  auto sky = std::make_shared<Material>();
  sky->SetFloat("_Rotation", 42.f);
  sky->SetColor("_Tint", Vec4(0.1f, 0.2f, 0.3f, 1.f));
  world.System<Sky>().material = sky;
  DrawList list = Collect();
  EXPECT_FLOAT_EQ(list.sky.rotationDeg, 42.f);
  // The tint's alpha is dropped; only its red, green and blue reach the sky.
  EXPECT_EQ(list.sky.top, Vec3(0.1f, 0.2f, 0.3f));
}

TEST_F(Scene, ProjectsPointsWhereTheCameraSaysTheyAre) {
  const DrawList list = Collect();
  // The points lie left and right of the view's centre, nearer and farther than it, so a mirrored
  // axis or a wrong depth scale shows up.
  for (Vec3 p : {Vec3(0.f), Vec3(3.f, 0.f, 4.f), Vec3(-2.f, 1.5f, -3.f), Vec3(4.f, 2.f, 12.f)}) {
    const Vec3 ours = ProjectToScreen(list.camera, p, screen);
    const Vec3 engine = camera->WorldToScreenPoint(p);
    EXPECT_NEAR(ours.x, engine.x, 0.05f);
    EXPECT_NEAR(ours.y, engine.y, 0.05f);
    EXPECT_NEAR(ours.z, engine.z, 1e-3f);
  }
  // The point the camera looks at is the screen's centre.
  const Vec3 centre = ProjectToScreen(list.camera, Vec3(0.f), screen);
  EXPECT_NEAR(centre.x, 270.f, 0.05f);
  EXPECT_NEAR(centre.y, 480.f, 0.05f);
}

TEST_F(Scene, WithoutACameraADefaultViewLooksAtTheOrigin) {
  world.Destroy(camera->gameObject());
  // Lets the world finish the removal, with no time passing, before the scene is collected.
  world.Tick(0.f);
  const DrawList list = Collect();
  EXPECT_FALSE(list.camera.fromScene);
  const Vec3 centre = ProjectToScreen(list.camera, Vec3(0.f), screen);
  EXPECT_NEAR(centre.x, 270.f, 0.05f);
  EXPECT_NEAR(centre.y, 480.f, 0.05f);
  // z is the depth before the camera; a point behind it could also project to the centre of the
  // screen.
  EXPECT_GT(centre.z, 0.f);
}

struct NameCase {
  const char* name;
  Primitive primitive;
};
class PrimitiveNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PrimitiveNames, NameTheUnitShapes) { EXPECT_EQ(PrimitiveFor(Mesh(GetParam().name)), GetParam().primitive); }

// Case does not matter, "box" is another name for the cube and an " Instance" ending is ignored.
// The rest must match as a whole, so "Cubes" and the empty name give None.
INSTANTIATE_TEST_SUITE_P(Names, PrimitiveNames,
                         ::testing::Values(NameCase{"Cube", Primitive::Cube}, NameCase{"box", Primitive::Cube},
                                           NameCase{"Sphere", Primitive::Sphere},
                                           NameCase{"Capsule Instance", Primitive::Capsule},
                                           NameCase{"CYLINDER", Primitive::Cylinder}, NameCase{"Plane", Primitive::Plane},
                                           NameCase{"Quad", Primitive::Quad}, NameCase{"Cubes", Primitive::None},
                                           NameCase{"View Mesh", Primitive::None}, NameCase{"", Primitive::None}));

// Vertices win over the name: a mesh called "Cube" that has its own shape must not be swapped for
// the unit cube.
TEST(PrimitiveNames, AMeshWithVerticesIsDrawnAsWritten) {
  Mesh m("Cube");
  m.SetVertices({Vec3(0.f), Vec3(1.f, 0.f, 0.f), Vec3(0.f, 1.f, 0.f)});
  EXPECT_EQ(PrimitiveFor(m), Primitive::None);
}

class PrimitiveShapes : public ::testing::TestWithParam<std::tuple<Primitive, int>> {};

// Every triangle is listed clockwise as seen from outside: its cross(b - a, c - a) points away
// from the shape's axis, the same way as its vertices' normals.
TEST_P(PrimitiveShapes, FaceOutwardsAndFitTheirBounds) {
  const auto [primitive, detail] = GetParam();
  const Geometry g = BuildPrimitive(primitive, detail);
  ASSERT_FALSE(g.indices.empty());
  ASSERT_EQ(g.indices.size() % 3, 0u);
  ASSERT_EQ(g.positions.size(), g.normals.size());
  const Bounds b = PrimitiveBounds(primitive);
  for (std::size_t i = 0; i < g.positions.size(); ++i) {
    // The small margin on both sides allows for rounding in points computed to lie exactly on the
    // bounds.
    EXPECT_TRUE(glm::all(glm::greaterThanEqual(g.positions[i], b.min - Vec3(1e-4f))));
    EXPECT_TRUE(glm::all(glm::lessThanEqual(g.positions[i], b.max + Vec3(1e-4f))));
    EXPECT_NEAR(glm::length(g.normals[i]), 1.f, 1e-4f);
  }
  for (std::size_t t = 0; t < g.indices.size(); t += 3) {
    const Vec3 a = g.positions[g.indices[t]], bb = g.positions[g.indices[t + 1]], c = g.positions[g.indices[t + 2]];
    const Vec3 face = glm::cross(bb - a, c - a);
    // A triangle without area has no facing, and the dot product below would be 0. This reports it
    // as such, for instance where two corners fall together at a pole.
    ASSERT_GT(glm::length(face), 0.f);
    const Vec3 normals = g.normals[g.indices[t]] + g.normals[g.indices[t + 1]] + g.normals[g.indices[t + 2]];
    EXPECT_GT(glm::dot(face, normals), 0.f) << "triangle " << t / 3;
  }
}

// Six shapes at two levels of detail, twelve tests in all.
INSTANTIATE_TEST_SUITE_P(Shapes, PrimitiveShapes,
                         ::testing::Combine(::testing::Values(Primitive::Cube, Primitive::Sphere, Primitive::Capsule,
                                                              Primitive::Cylinder, Primitive::Plane, Primitive::Quad),
                                            ::testing::Values(0, 1)));

TEST(PrimitiveShapes, TheQuadFacesAViewerLookingAlongZ) {
  // A viewer at -z looking along +z sees the quad clockwise, so its face normal points at -z.
  const Geometry g = BuildPrimitive(Primitive::Quad);
  const Vec3 face = glm::cross(g.positions[g.indices[1]] - g.positions[g.indices[0]],
                               g.positions[g.indices[2]] - g.positions[g.indices[0]]);
  EXPECT_LT(face.z, 0.f);
}

}  // namespace

// ---- View areas: a view camera's depth render and the mesh tinted where it sees ----------

class ViewAreas : public Scene {
 protected:
  // The eye is not turned, so it looks along +z from (0, 1, 0). The tests' points and distances
  // are chosen for this pose and these clip planes.
  void SetUp() override {
    Scene::SetUp();
    GameObject& eye = world.CreateObject("Eye");
    eye.transform().setPosition(Vec3(0.f, 1.f, 0.f));
    view = &eye.AddComponent<RenderCamera>();
    view->width = 512;
    view->height = 256;
    view->fieldOfView = 60.f;
    view->nearClipPlane = 0.1f;
    view->farClipPlane = 10.f;
    view->targetTexture = std::make_shared<RenderTexture>(512, 256, 50, RenderTextureFormat::Depth, "ViewDepth");
  }

  // The parameters a view projector hands its material, set by id as it does.
  std::shared_ptr<Material> AreaMaterial(Vec4 color) const {
    // The matrix is worked out when this is called, so a material made before the camera moves
    // keeps the old view.
    auto m = std::make_shared<Material>();
    m->SetColor("_Color", color);
    m->SetTexture(ShaderProperty::ToId("_ViewDepthTexture"), view->targetTexture);
    m->SetMatrix(ShaderProperty::ToId("_ViewSpaceMatrix"), view->projectionMatrix() * view->worldToCameraMatrix());
    m->SetFloat("_ViewAngle", 60.f);
    return m;
  }

  RenderCamera* view = nullptr;
};

TEST_F(ViewAreas, TheDepthRenderIsListedOncePerTargetWithItsCameraAsItIsNow) {
  view->Render();
  view->Render();
  // A camera whose target holds colour, asked to render like the other, must not add an entry.
  auto colour = std::make_shared<RenderTexture>(64, 64, 24, RenderTextureFormat::Color);
  GameObject& other = world.CreateObject("Mirror");
  auto& mirror = other.AddComponent<RenderCamera>();
  mirror.targetTexture = colour;
  mirror.Render();
  view->transform().setPosition(Vec3(2.f, 1.f, 0.f));  // moved after asking: drawn where it is
  DrawList list = Collect();
  ASSERT_EQ(list.depthRenders.size(), 1u) << "one per depth target; colour targets are not served";
  EXPECT_EQ(list.depthRenders[0].target, view->targetTexture);
  // Computed after the move, so a list that stored the matrices at the time of Render would fail
  // here.
  const Mat4 expected = view->projectionMatrix() * view->worldToCameraMatrix();
  const Mat4 got = list.depthRenders[0].projection * list.depthRenders[0].view;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], expected[c][r], 1e-5f);
}

TEST_F(ViewAreas, AViewAreaMeshIsDrawnTranslucentWithItsParameters) {
  GameObject& area = Thing("Area", "Plane", Vec3(0.f));
  area.GetComponent<MeshRenderer>()->setSharedMaterial(AreaMaterial(Vec4(1.f, 0.f, 1.f, 1.f)));
  GameObject& plain = Thing("NoMatrix", "Plane", Vec3(0.f, 0.f, 30.f));
  // Having the depth texture is not enough: without the matrix the mesh must fall back to an
  // ordinary opaque draw.
  auto half = std::make_shared<Material>();
  half->SetTexture("_ViewDepthTexture", view->targetTexture);  // without the matrix: a plain mesh
  plain.GetComponent<MeshRenderer>()->setSharedMaterial(half);
  DrawList list = Collect();
  ASSERT_EQ(list.translucent.size(), 1u);
  const MeshDraw& d = list.translucent[0];
  ASSERT_TRUE(d.viewArea);
  EXPECT_EQ(d.viewArea->depth, view->targetTexture);
  EXPECT_FLOAT_EQ(d.viewArea->angleDeg, 60.f);
  EXPECT_LT(d.color.a, 1.f) << "a view area is always a tint";
  EXPECT_FLOAT_EQ(d.color.r, 1.f);
  ASSERT_EQ(list.opaque.size(), 1u);
  EXPECT_FALSE(list.opaque[0].viewArea);
}

TEST_F(ViewAreas, StoredDepthsGiveBackTheirDistance) {
  const Mat4 m = view->projectionMatrix() * view->worldToCameraMatrix();
  for (float distance : {0.2f, 1.f, 4.f, 9.5f}) {
    // The points are 0.3 to the side, and the distance expected is the one along the view, not
    // along the ray: the nearest point is 0.36 away but must give 0.2. The step after it maps
    // depth from -1..1 to the 0..1 a texture stores.
    const Vec4 clip = m * Vec4(view->transform().position() + Vec3(0.3f, 0.f, distance), 1.f);
    const float stored = clip.z / clip.w * 0.5f + 0.5f;
    EXPECT_NEAR(StoredDistance(m, stored), distance, distance * 1e-3f) << distance;
  }
  EXPECT_NEAR(StoredDistance(m, 1.f), 10.f, 1e-2f) << "an empty texel is the far plane";
}

TEST_F(ViewAreas, APointIsTintedOnlyWhereTheCameraSeesIt) {
  // The camera at (0, 1, 0) looks along +z; 512 x 256 pixels and 60 degrees up and down make
  // its clip volume about 49 degrees to each side, wider than the 30 of the view angle.
  ViewArea area;
  area.depth = view->targetTexture;
  area.viewSpace = view->projectionMatrix() * view->worldToCameraMatrix();
  area.angleDeg = 60.f;
  const Mat4& m = area.viewSpace;
  auto depthOf = [&m](Vec3 p) {
    const Vec4 clip = m * Vec4(p, 1.f);
    return clip.z / clip.w * 0.5f + 0.5f;
  };
  // Each blocker lies on the ray to its point: the halfway one is the offset (0.5, -1, 5) times
  // 0.5, the close one times 0.96. That one is only 0.2 nearer, so the margin that keeps a surface
  // from hiding itself must be smaller than that. The angle is the full width: 60 allows 30
  // degrees to each side, which rules out 35, while 360 leaves the clip volume as the only limit.
  const struct {
    const char* what;
    Vec3 point;
    std::optional<Vec3> nearest;  // what the depth texture holds on its ray; none: empty
    float angle;
    bool seen;
  } cases[] = {
      {"ahead, nothing in the way", Vec3(0.5f, 0.f, 5.f), {}, 60.f, true},
      {"ahead, holding its own depth", Vec3(0.5f, 0.f, 5.f), Vec3(0.5f, 0.f, 5.f), 60.f, true},
      {"a blocker halfway", Vec3(0.5f, 0.f, 5.f), Vec3(0.25f, 0.5f, 2.5f), 60.f, false},
      {"just behind a blocker", Vec3(0.5f, 0.f, 5.f), Vec3(0.48f, 0.04f, 4.8f), 60.f, false},
      {"35 degrees aside, in the volume", Vec3(3.5f, 1.f, 5.f), {}, 60.f, false},
      {"35 degrees aside, no angle limit", Vec3(3.5f, 1.f, 5.f), {}, 360.f, true},
      {"55 degrees aside, out of the volume", Vec3(7.2f, 1.f, 5.f), {}, 360.f, false},
      {"past the far plane", Vec3(0.f, 0.5f, 10.5f), {}, 60.f, false},
      {"behind the camera", Vec3(0.f, 0.5f, -3.f), {}, 60.f, false},
  };
  for (const auto& c : cases) {
    area.angleDeg = c.angle;
    // With no blocker the texel holds 1, the far plane, so nothing within range is hidden.
    const float stored = c.nearest ? depthOf(*c.nearest) : 1.f;
    EXPECT_EQ(InViewArea(area, c.point, stored), c.seen) << c.what;
  }
}
