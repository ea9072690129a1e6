/*
 * Gives each test an empty World with its Physics, and shortcuts to fill it, query it and step it.
 * The placing helpers set the object's transform, attach a collider and return a reference for
 * further changes. Queries can follow at once, while trigger callbacks wait for a Tick and are
 * written to a journal that the test owns. Overlap results are turned into names, so expectations
 * can be written as plain lists.
 */
#pragma once
// A small world with helpers that place colliders, shared by the physics tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace physics_test {

using namespace engine;

inline constexpr float kStep = 1.f / 60.f;

// Records the trigger callbacks its object receives, as "Enter:other".
class ContactLog : public Behaviour {
 public:
  // Several logs may share one journal, which then also records the order between objects.
  explicit ContactLog(std::vector<std::string>& journal) : journal_(journal) {}
  void OnTriggerEnter(Collider& other) override { Add("Enter", other); }
  void OnTriggerStay(Collider& other) override { Add("Stay", other); }
  void OnTriggerExit(Collider& other) override { Add("Exit", other); }

 private:
  void Add(const char* what, Collider& other) {
    journal_.push_back(name() + "." + what + ":" + other.name());
  }
  // Held by reference, so the vector must last as long as callbacks can arrive.
  std::vector<std::string>& journal_;
};

class PhysicsTest : public ::testing::Test {
 protected:
  World world;
  // Must stay below `world`: members are initialised in the order they are declared, and this one
  // is made from it.
  Physics& physics = Physics::Of(world);

  GameObject& Place(const std::string& name, Vec3 position, Vec3 eulerDegrees = Vec3(0.f),
                    Vec3 scale = Vec3(1.f), Transform* parent = nullptr) {
    GameObject& o = world.CreateObject(name, parent);
    o.transform().setPosition(position);
    o.transform().setEulerAngles(eulerDegrees);
    o.transform().setLocalScale(scale);
    return o;
  }
  BoxCollider& Box(const std::string& name, Vec3 position, Vec3 size = Vec3(1.f), Vec3 eulerDegrees = Vec3(0.f)) {
    BoxCollider& box = Place(name, position, eulerDegrees).AddComponent<BoxCollider>();
    // Set after the collider has joined with its default size, so queries have to work from the
    // current value.
    box.size = size;
    return box;
  }
  SphereCollider& Sphere(const std::string& name, Vec3 position, float radius) {
    SphereCollider& s = Place(name, position).AddComponent<SphereCollider>();
    s.radius = radius;
    return s;
  }
  // Feet at `position`: a capsule of radius 0.5 from y 0 to y 2 above it.
  CharacterController& Controller(const std::string& name, Vec3 position) {
    CharacterController& cc = Place(name, position).AddComponent<CharacterController>();
    // Lifts the capsule by half its height, so that it stands on the object's position instead of
    // being centred there.
    cc.center = Vec3(0.f, 1.f, 0.f);
    return cc;
  }

  bool Ray(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = Physics::kInfinity,
           std::uint32_t mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Ignore) {
    // Cleared first, so a test that reuses one hit cannot read the result of an earlier ray after
    // a miss.
    hit = RaycastHit{};
    return physics.Raycast(origin, direction, maxDistance, mask, &hit, triggers);
  }
  // Names keep the order the query returned. Triggers are included by default here, unlike in Ray.
  std::vector<std::string> Overlap(Vec3 centre, float radius, std::uint32_t mask = kAllLayers,
                                   QueryTriggers triggers = QueryTriggers::Collide) {
    std::vector<std::string> names;
    for (Collider* c : physics.OverlapSphere(centre, radius, mask, triggers)) names.push_back(c->name());
    return names;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Tick(kStep);
  }
};

}  // namespace physics_test
