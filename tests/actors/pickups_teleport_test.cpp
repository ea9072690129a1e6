// Teleport pads: who they move and where to.
#include <gtest/gtest.h>

#include <string>

#include "actors/teleport.h"
#include "tests/actors/vision_world.h"

namespace {

using engine::Vec3;
using vision_world::VisionWorld;

// Puts trigger pads with exit points and tagged characters into a small world, then steps frames
// to see who is moved and where. A test places a character inside a pad's sphere, steps, and
// compares its position with the exit, while the "Pos" lines in the log count the trips. The pad
// acts during a step, so positions are checked after stepping.
class Teleports : public VisionWorld {
 protected:
  // A pad: a trigger sphere of radius 1 at `at`, sending to an exit point at `exit`.
  TeliPort& Pad(const std::string& name, Vec3 at, Vec3 exit) {
    engine::GameObject& pad = Obj(name, at);
    auto& trigger = pad.AddComponent<engine::SphereCollider>();
    trigger.isTrigger = true;
    trigger.radius = 1.f;
    TeliPort& port = pad.AddComponent<TeliPort>();
    port.target = &Obj(name + "Exit", exit);
    return port;
  }
  // A character as the pads see it: a controller and a tag.
  engine::GameObject& Traveller(const std::string& tag, Vec3 at) {
    engine::GameObject& o = Obj(tag + "Traveller", at);
    o.setTag(tag);
    o.AddComponent<engine::CharacterController>();
    return o;
  }
};

// The pads stand 10 apart with radius 1 and no exit lies inside a pad, so a stop touches one pad
// and cannot chain into another. Three stops must therefore log exactly three trips.
TEST_F(Teleports, EachPadSendsTheUsersCharacterToItsOwnExit) {
  const struct {
    Vec3 pad, exit;
  } pads[] = {{{0, 0, 0}, {30, 0, 30}}, {{10, 0, 0}, {-25, 0, 12}}, {{20, 0, 0}, {5, 2, -40}}};
  for (std::size_t i = 0; i < std::size(pads); ++i) Pad("Pad" + std::to_string(i), pads[i].pad, pads[i].exit);
  engine::GameObject& user = Traveller("Player", {0, 0, 60});
  Step();
  engine::LogCapture log;
  for (const auto& p : pads) {
    user.transform().setPosition(p.pad + Vec3(0.5f, 0, 0));
    Step();
    EXPECT_NEAR(glm::distance(user.transform().position(), p.exit), 0.f, 1e-5f);
  }
  EXPECT_EQ(log.Count("Pos"), 3);
}

TEST_F(Teleports, OnlyThePlayerTaggedCharacterTravels) {
  Pad("Pad", {0, 0, 0}, {30, 0, 30});
  for (const char* tag : {"Enemy", "AiPlayer", "Untagged"}) {
    engine::GameObject& other = Traveller(tag, {0.5f, 0, 0});
    engine::LogCapture log;
    Step(2);
    EXPECT_NEAR(glm::distance(other.transform().position(), Vec3(0.5f, 0, 0)), 0.f, 1e-5f) << tag;
    EXPECT_EQ(log.Count("Pos"), 0) << tag;
    // The next tag's character starts at the same spot, so this one is removed first, and the step
    // lets the removal finish.
    world->Destroy(other);
    Step();
  }
}

TEST_F(Teleports, ACharacterThatStaysOnThePadIsSentInEveryFrame) {
  // An exit inside the pad keeps the character in its trigger.
  Pad("Pad", {0, 0, 0}, {0.2f, 0, 0});
  engine::GameObject& user = Traveller("Player", {0.5f, 0, 0});
  engine::LogCapture log;
  Step(5);
  EXPECT_EQ(log.Count("Pos"), 5);
  EXPECT_NEAR(glm::distance(user.transform().position(), Vec3(0.2f, 0, 0)), 0.f, 1e-5f);
}

// The first step moves the character out, but the pad notices the exit a frame later, so the box
// is checked after both steps.
TEST_F(Teleports, LeavingThePadEnablesThePadsBoxCollider) {
  TeliPort& port = Pad("Pad", {0, 0, 0}, {30, 0, 30});
  auto& box = port.gameObject().AddComponent<engine::BoxCollider>();
  box.setEnabled(false);
  Traveller("Player", {0.5f, 0, 0});
  Step();  // sent away
  EXPECT_FALSE(box.enabled());
  Step();  // no longer in the trigger
  EXPECT_TRUE(box.enabled());
}

TEST_F(Teleports, APadWithoutAnExitLeavesTheCharacterWhereItIs) {
  TeliPort& port = Pad("Pad", {0, 0, 0}, {30, 0, 30});
  // With no exit set, a touch must neither move the character nor fail.
  port.target = nullptr;
  engine::GameObject& user = Traveller("Player", {0.5f, 0, 0});
  Step(2);
  EXPECT_NEAR(glm::distance(user.transform().position(), Vec3(0.5f, 0, 0)), 0.f, 1e-5f);
}

}  // namespace
