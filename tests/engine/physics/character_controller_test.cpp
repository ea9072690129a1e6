// The character controller's move: landing, sliding along walls and into corners, what
// blocks it and what does not, and the grounded flag.
#include <cmath>

#include "physics_fixture.h"

namespace physics_test {
namespace {

constexpr float kTol = 1e-3f;

// Ground with its top at y 0 and a character of radius 0.5 standing on it at the origin.
class Controller : public PhysicsTest {
 protected:
  void SetUp() override {
    Box("ground", {0, -0.5f, 0}, {100, 1, 100});
    cc = &PhysicsTest::Controller("hero", {0, 0, 0});
  }
  Vec3 Feet() const { return cc->transform().position(); }
  void Repeat(Vec3 motion, int times) {
    for (int i = 0; i < times; ++i) cc->Move(motion);
  }
  CharacterController* cc = nullptr;
};

TEST_F(Controller, FallsOntoTheGroundAndIsGroundedThere) {
  cc->transform().setPosition({0, 3, 0});
  cc->Move({0, -0.2f, 0});
  EXPECT_FALSE(cc->isGrounded());
  EXPECT_NEAR(Feet().y, 2.8f, kTol);
  Repeat({0, -0.2f, 0}, 30);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Below));
  EXPECT_NEAR(Feet().y, 0.f, kTol);
}

TEST_F(Controller, StaysGroundedWalkingOnTheFlat) {
  cc->Move({0, -0.1f, 0});
  ASSERT_TRUE(cc->isGrounded());
  Repeat({0.3f, 0, 0.1f}, 10);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(Feet().x, 3.f, kTol);
  EXPECT_NEAR(Feet().z, 1.f, kTol);
  EXPECT_NEAR(Feet().y, 0.f, kTol);
}

TEST_F(Controller, IsNotGroundedOnceItLeavesTheGround) {
  cc->Move({0, -0.1f, 0});
  ASSERT_TRUE(cc->isGrounded());
  cc->Move({0, 0.5f, 0});
  EXPECT_FALSE(cc->isGrounded());
  EXPECT_EQ(cc->collisionFlags(), CollisionFlags::None);
  EXPECT_NEAR(Feet().y, 0.5f, kTol);
}

struct WallCase {
  const char* name;
  Vec3 wallCentre;
  Vec3 wallSize;
  float wallYaw;  // degrees
  Vec3 motion;    // per move, 40 moves
  Vec3 expectedFeet;
};

class WallSlide : public Controller, public ::testing::WithParamInterface<WallCase> {};

TEST_P(WallSlide, StopsAtTheWallAndKeepsTheMotionAlongIt) {
  const WallCase& c = GetParam();
  Box("wall", c.wallCentre, c.wallSize, {0, c.wallYaw, 0});
  Repeat(c.motion, 40);
  EXPECT_NEAR(Feet().x, c.expectedFeet.x, 0.01f);
  EXPECT_NEAR(Feet().y, c.expectedFeet.y, 0.01f);
  EXPECT_NEAR(Feet().z, c.expectedFeet.z, 0.01f);
  EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Sides));
}

// A wall 1 thick whose near face is 1.5 from the start: the capsule stops with its centre 0.5
// before the face; motion along the wall goes on in full (40 x 0.1 = 4).
INSTANTIATE_TEST_SUITE_P(
    Cases, WallSlide,
    ::testing::Values(
        WallCase{"PlusX", {2, 1, 0}, {1, 4, 40}, 0, {0.1f, 0, 0.1f}, {1, 0, 4}},
        WallCase{"MinusX", {-2, 1, 0}, {1, 4, 40}, 0, {-0.1f, 0, -0.1f}, {-1, 0, -4}},
        WallCase{"PlusZ", {0, 1, 2}, {40, 4, 1}, 0, {-0.1f, 0, 0.1f}, {-4, 0, 1}},
        WallCase{"HeadOn", {2, 1, 0}, {1, 4, 40}, 0, {0.1f, 0, 0}, {1, 0, 0}},
        // Turned 45 degrees, face normal (-1, 0, 1)/sqrt2: moving +x the character meets it
        // at x = 3 - sqrt2 after 15.86 moves, then slides along it at (0.05, 0, 0.05) a move.
        WallCase{"Turned", {3, 1, 0}, {1, 4, 40}, 45, {0.1f, 0, 0}, {2.7929f, 0, 1.2071f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Controller, StopsInACornerOfTwoWalls) {
  Box("east", {2, 1, 0}, {1, 4, 20});
  Box("north", {0, 1, 2}, {20, 4, 1});
  Repeat({0.1f, -0.05f, 0.1f}, 60);
  EXPECT_NEAR(Feet().x, 1.f, 0.01f);
  EXPECT_NEAR(Feet().z, 1.f, 0.01f);
  EXPECT_NEAR(Feet().y, 0.f, 0.01f);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Sides));
}

TEST_F(Controller, SlidesAroundAPillar) {
  // A round pillar straight ahead: moving +x it is pushed aside and passes it.
  GameObject& pillar = Place("pillar", {3, 0, 0.3f});
  pillar.AddComponent<CapsuleCollider>().height = 6.f;
  Repeat({0.1f, 0, 0}, 100);
  EXPECT_GT(Feet().x, 5.f);
  EXPECT_LT(Feet().z, -0.5f);
}

TEST_F(Controller, ALongMoveInOneCallStillStopsAtAWall) {
  Box("wall", {10, 1, 0}, {0.2f, 4, 20});
  cc->Move({50, 0, 0});
  EXPECT_NEAR(Feet().x, 9.4f, 0.01f);
}

TEST_F(Controller, BumpsItsHead) {
  Box("ceiling", {0, 3, 0}, {10, 1, 10});  // underside at y 2.5
  cc->Move({0, 1, 0});
  EXPECT_NEAR(Feet().y, 0.5f, kTol);
  EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Above));
  EXPECT_FALSE(cc->isGrounded());
}

TEST_F(Controller, PassesThroughTriggersAndIsBlockedByBodies) {
  Box("pad", {2, 1, 0}, {1, 4, 4}).isTrigger = true;
  CharacterController& other = PhysicsTest::Controller("other", {5, 0, 0});
  Repeat({0.1f, 0, 0}, 60);
  EXPECT_NEAR(Feet().x, 4.f, 0.01f);  // two radii short of the other character
  EXPECT_NEAR(other.transform().position().x, 5.f, 1e-6f);  // pushing is not a thing

  GameObject& cart = Place("cart", {4, 0, 3});
  cart.AddComponent<KinematicBody>();
  cart.AddComponent<BoxCollider>().size = {1, 2, 1};
  cc->transform().setPosition({4, 0, 0});
  Repeat({0, 0, 0.1f}, 40);
  EXPECT_NEAR(Feet().z, 2.f, 0.01f);
}

TEST_F(Controller, IgnoresColliderOnItselfAndBelowIt) {
  GameObject& self = cc->gameObject();
  self.AddComponent<SphereCollider>().radius = 2.f;  // a solid sphere around it
  GameObject& hand = Place("hand", {0.8f, 1, 0}, {}, Vec3(1.f), &self.transform());
  hand.AddComponent<BoxCollider>();
  Repeat({0.1f, 0, 0}, 10);
  EXPECT_NEAR(Feet().x, 1.f, kTol);
  EXPECT_NEAR(hand.transform().position().x, 1.8f, kTol);
}

TEST_F(Controller, WorksUnderAScaledParent) {
  GameObject& root = Place("root", {0, 0, 0}, {}, Vec3(2.f));
  cc->transform().SetParent(&root.transform(), false);
  // Scale 2: radius 1, height 4; feet still at the origin.
  Box("wall", {3, 1, 0}, {1, 4, 20});
  Repeat({0.1f, 0, 0}, 40);
  EXPECT_NEAR(Feet().x, 1.5f, 0.01f);
}

TEST_F(Controller, DoesNothingWhenItDoesNotTakePart) {
  cc->Move({0, -0.1f, 0});
  cc->setEnabled(false);
  EXPECT_EQ(cc->Move({5, 0, 0}), CollisionFlags::None);
  EXPECT_NEAR(Feet().x, 0.f, kTol);
  cc->setEnabled(true);
  cc->gameObject().SetActive(false);
  EXPECT_EQ(cc->Move({5, 0, 0}), CollisionFlags::None);
  EXPECT_NEAR(Feet().x, 0.f, kTol);
}

}  // namespace
}  // namespace physics_test
