// Scene singletons: found, created with the "is nothing" error, a second component removing
// itself, and a fresh one after the first is gone or its world ended.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "sdk/scene_singleton.h"

namespace {

// Checks the life of a scene singleton against a live world: lookup, creation on a miss, removal
// of a duplicate and replacement after the first one is gone. The probes are separate singleton
// types, so an instance of one is not found as another. The fixture supplies the world that
// Instance() uses when given none, and a log capture that tells a found component from a newly
// made one, since making one logs an error. Destroys are marked at once but carried out by a tick,
// so some checks look on both sides of it.
class SettingProbe : public SceneSingleton<SettingProbe> {};

class ToastProbe : public SceneSingleton<ToastProbe> {
 public:
  void Awake() override {
    SceneSingleton<ToastProbe>::Awake();
    // The base Awake is what marks a duplicate as destroying, so the flag means something only
    // after that call. A duplicate is therefore not counted as kept.
    if (!isDestroying()) ++kept;
  }
  void OnDestroy() override { ++destroyed; }
  static inline int kept = 0;
  static inline int destroyed = 0;
};

namespace inner {
class NamespacedProbe : public SceneSingleton<NamespacedProbe> {};
}  // namespace inner

constexpr float kStep = 1.f / 60;

struct SceneSingletonTest : ::testing::Test {
  // The counters are static and outlive a test's world, so they restart here; the exact counts
  // would otherwise include probes of earlier tests.
  void SetUp() override { ToastProbe::kept = ToastProbe::destroyed = 0; }
  engine::World world;
  engine::LogCapture log;
};

TEST_F(SceneSingletonTest, WithNoneInTheWorldTheFirstAccessLogsAndCreatesOne) {
  SettingProbe* made = SettingProbe::Instance();
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].level, engine::LogLevel::Error);
  // The type name and the words are joined without a space, and the expected text keeps it that
  // way.
  EXPECT_EQ(log.entries()[0].text, "SettingProbeis nothing");
  engine::GameObject* object = world.Find("SettingProbe");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetComponents<SettingProbe>().size(), 1u);
  EXPECT_EQ(&made->gameObject(), object);

  world.Tick(kStep);
  EXPECT_EQ(SettingProbe::Instance(), made);
  EXPECT_EQ(log.entries().size(), 1u);
}

TEST_F(SceneSingletonTest, TheTypeNameLeavesOutNamespaces) {
  inner::NamespacedProbe::Instance();
  EXPECT_EQ(log.Count("NamespacedProbeis nothing"), 1);
  EXPECT_NE(world.Find("NamespacedProbe"), nullptr);
}

TEST_F(SceneSingletonTest, AnExistingComponentIsFoundWithoutALogLine) {
  // The object's name differs from the class name, so this passes only if the lookup goes by
  // component type.
  auto& placed = world.CreateObject("GameSettingHolder").AddComponent<SettingProbe>();
  EXPECT_EQ(SettingProbe::Instance(), &placed);
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(SceneSingletonTest, ASecondComponentDestroysItselfButNotItsObject) {
  auto& first = world.CreateObject("ToastA").AddComponent<ToastProbe>();
  auto& secondObject = world.CreateObject("ToastB");
  auto& second = secondObject.AddComponent<ToastProbe>();
  // The object is active, so Awake runs inside AddComponent and the mark is already set here.
  // OnDestroy and the removal itself wait for the tick.
  EXPECT_TRUE(second.isDestroying());
  EXPECT_FALSE(first.isDestroying());
  EXPECT_EQ(ToastProbe::kept, 1);
  world.Tick(kStep);
  EXPECT_EQ(ToastProbe::destroyed, 1);
  EXPECT_EQ(world.Find("ToastB"), &secondObject);
  EXPECT_EQ(secondObject.GetComponent<ToastProbe>(), nullptr);
  EXPECT_EQ(ToastProbe::Instance(), &first);
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(SceneSingletonTest, AComponentWakingOnActivationChecksThen) {
  auto& dormantObject = world.CreateObject("Dormant");
  dormantObject.SetActive(false);
  auto& dormant = dormantObject.AddComponent<ToastProbe>();  // no Awake while inactive
  auto& active = world.CreateObject("Active").AddComponent<ToastProbe>();
  EXPECT_EQ(ToastProbe::Instance(), &active);  // inactive objects are not searched
  // Awake runs here for the first time and finds the active component in place, so the one added
  // earlier is the one that goes.
  dormantObject.SetActive(true);
  EXPECT_TRUE(dormant.isDestroying());
  EXPECT_EQ(ToastProbe::Instance(), &active);
}

TEST_F(SceneSingletonTest, AfterTheSingletonIsDestroyedTheNextAccessMakesANewOne) {
  SettingProbe* first = SettingProbe::Instance();
  world.Destroy(first->gameObject());
  // The first access already logged the same line; without the clear the count below would be 2.
  log.Clear();
  SettingProbe* second = SettingProbe::Instance();  // pending destroy no longer counts
  EXPECT_NE(second, first);
  EXPECT_EQ(log.Count("SettingProbeis nothing"), 1);
  world.Tick(kStep);
  EXPECT_EQ(SettingProbe::Instance(), second);
}

TEST_F(SceneSingletonTest, EachWorldGetsItsOwn) {
  SettingProbe* inFirst = SettingProbe::Instance();
  {
    engine::World other;  // now the current world
    SettingProbe* inOther = SettingProbe::Instance();
    EXPECT_NE(inOther, inFirst);
    EXPECT_EQ(&inOther->world(), &other);
    EXPECT_EQ(SettingProbe::Instance(world), inFirst);  // found again in its own world
  }
  {
    engine::World later;
    // Both earlier worlds logged this line too. A count of 1 after the clear shows that nothing is
    // reused from the world that just ended.
    log.Clear();
    SettingProbe::Instance();
    EXPECT_EQ(log.Count("SettingProbeis nothing"), 1);
  }
}

}  // namespace
