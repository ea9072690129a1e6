// Trigger enter / stay / exit: which pairs fire, who hears them, and what happens when a side
// is deactivated, disabled or destroyed while inside.
#include <functional>
#include <stdexcept>
#include <utility>

#include "engine/log/log.h"
#include "physics_fixture.h"

namespace physics_test {
namespace {

using Journal = std::vector<std::string>;

// A trigger pad at the origin and a character standing on it, both logging their contacts.
class Triggers : public PhysicsTest {
 protected:
  void SetUp() override {
    pad = &Box("pad", {0, 0, 0}, {2, 2, 2});
    pad->isTrigger = true;
    pad->gameObject().AddComponent<ContactLog>(journal);
    hero = &Controller("hero", {0, -1, 0});
    hero->gameObject().AddComponent<ContactLog>(journal);
  }
  // The journal of one frame.
  Journal Frame() {
    journal.clear();
    world.Tick(kStep);
    return journal;
  }
  Journal journal;
  BoxCollider* pad = nullptr;
  CharacterController* hero = nullptr;
};

TEST_F(Triggers, EnterThenStayThenExitToBothSidesTriggerFirst) {
  EXPECT_EQ(Frame(), (Journal{"pad.Enter:hero", "hero.Enter:pad"}));
  EXPECT_EQ(Frame(), (Journal{"pad.Stay:hero", "hero.Stay:pad"}));
  EXPECT_EQ(Frame(), (Journal{"pad.Stay:hero", "hero.Stay:pad"}));
  hero->transform().setPosition({5, -1, 0});
  EXPECT_EQ(Frame(), (Journal{"pad.Exit:hero", "hero.Exit:pad"}));
  EXPECT_EQ(Frame(), Journal{});
}

TEST_F(Triggers, MovingInWithTheControllerIsSeenAtTheNextStep) {
  hero->transform().setPosition({5, -1, 0});
  EXPECT_EQ(Frame(), Journal{});
  hero->Move({-4, 0, 0});  // a trigger does not stop it
  EXPECT_NEAR(hero->transform().position().x, 1.f, 1e-4f);
  EXPECT_EQ(Frame(), (Journal{"pad.Enter:hero", "hero.Enter:pad"}));
}

struct ActivationCase {
  const char* name;
  std::function<void(Triggers&)> change;  // done between two frames while the hero is inside
  Journal next;                           // the journal of the next frame
  std::function<void(Triggers&)> undo;    // then undone (may be empty)
  Journal afterUndo;
};

class TriggerActivation : public Triggers, public ::testing::WithParamInterface<ActivationCase> {
 public:
  BoxCollider& Pad() { return *pad; }
  CharacterController& Hero() { return *hero; }
};

TEST_P(TriggerActivation, ExitGoesOnlyToTheSideStillTakingPart) {
  const ActivationCase& c = GetParam();
  Frame();
  Frame();
  c.change(*this);
  EXPECT_EQ(Frame(), c.next);
  if (!c.undo) return;
  c.undo(*this);
  EXPECT_EQ(Frame(), c.afterUndo);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerActivation,
    ::testing::Values(
        ActivationCase{"HeroDeactivated", [](Triggers& t) { static_cast<TriggerActivation&>(t).Hero().gameObject().SetActive(false); },
                       {"pad.Exit:hero"},
                       [](Triggers& t) { static_cast<TriggerActivation&>(t).Hero().gameObject().SetActive(true); },
                       {"pad.Enter:hero", "hero.Enter:pad"}},
        ActivationCase{"PadDeactivated", [](Triggers& t) { static_cast<TriggerActivation&>(t).Pad().gameObject().SetActive(false); },
                       {"hero.Exit:pad"},
                       [](Triggers& t) { static_cast<TriggerActivation&>(t).Pad().gameObject().SetActive(true); },
                       {"pad.Enter:hero", "hero.Enter:pad"}},
        ActivationCase{"PadColliderDisabled", [](Triggers& t) { static_cast<TriggerActivation&>(t).Pad().setEnabled(false); },
                       // The side is the collider: though its object is active, it stopped.
                       {"hero.Exit:pad"},
                       [](Triggers& t) { static_cast<TriggerActivation&>(t).Pad().setEnabled(true); },
                       {"pad.Enter:hero", "hero.Enter:pad"}},
        ActivationCase{"HeroControllerDisabled", [](Triggers& t) { static_cast<TriggerActivation&>(t).Hero().setEnabled(false); },
                       {"pad.Exit:hero"}, nullptr, {}},
        ActivationCase{"HeroOffAndOnBeforeTheStep",
                       [](Triggers& t) {
                         auto& a = static_cast<TriggerActivation&>(t);
                         a.Hero().gameObject().SetActive(false);
                         a.Hero().gameObject().SetActive(true);
                       },
                       {"pad.Stay:hero", "hero.Stay:pad"}, nullptr, {}},
        ActivationCase{"PadLosesItsTriggerFlag", [](Triggers& t) { static_cast<TriggerActivation&>(t).Pad().isTrigger = false; },
                       {"pad.Exit:hero", "hero.Exit:pad"},
                       [](Triggers& t) { static_cast<TriggerActivation&>(t).Pad().isTrigger = true; },
                       {"pad.Enter:hero", "hero.Enter:pad"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs a function in its Update.
class Doer : public Behaviour {
 public:
  std::function<void()> onUpdate;
  void Update() override {
    if (onUpdate) std::exchange(onUpdate, nullptr)();
  }
};

TEST_F(Triggers, DestroyedBetweenFramesTheOtherSideHearsExitAtTheStep) {
  Frame();
  world.Destroy(hero->gameObject());
  EXPECT_EQ(Frame(), Journal{"pad.Exit:hero"});
  EXPECT_EQ(Frame(), Journal{});
}

TEST_F(Triggers, DestroyedAfterTheStepTheOtherSideHearsExitInTheDestroyStep) {
  Frame();
  Doer& doer = world.CreateObject("doer").AddComponent<Doer>();
  Frame();
  doer.onUpdate = [&] { world.Destroy(hero->gameObject()); };
  EXPECT_EQ(Frame(), (Journal{"pad.Stay:hero", "hero.Stay:pad", "pad.Exit:hero"}));
  EXPECT_EQ(Frame(), Journal{});
}

TEST_F(Triggers, DestroyingThePadColliderAloneSendsExitToTheHero) {
  Frame();
  Doer& doer = world.CreateObject("doer").AddComponent<Doer>();
  Frame();
  doer.onUpdate = [&] { world.Destroy(*pad); };  // its object stays, with the pad's log on it
  EXPECT_EQ(Frame(), (Journal{"pad.Stay:hero", "hero.Stay:pad", "hero.Exit:pad"}));
  EXPECT_EQ(Frame(), Journal{});
}

TEST_F(Triggers, DestroyingBothSidesSendsNothing) {
  Frame();
  Doer& doer = world.CreateObject("doer").AddComponent<Doer>();
  Frame();
  doer.onUpdate = [&] {
    world.Destroy(hero->gameObject());
    world.Destroy(pad->gameObject());
  };
  EXPECT_EQ(Frame(), (Journal{"pad.Stay:hero", "hero.Stay:pad"}));
  EXPECT_EQ(Frame(), Journal{});
}

TEST_F(Triggers, DeactivatedThenDestroyedSendsOneExit) {
  Frame();
  hero->gameObject().SetActive(false);
  EXPECT_EQ(Frame(), Journal{"pad.Exit:hero"});
  world.Destroy(hero->gameObject());
  EXPECT_EQ(Frame(), Journal{});
}

TEST_F(Triggers, ADisabledBehaviourHearsNothing) {
  Frame();
  pad->gameObject().GetComponent<ContactLog>()->setEnabled(false);
  EXPECT_EQ(Frame(), Journal{"hero.Stay:pad"});
}

// The collecting side of a pickup: hides a coin that enters.
class Collector : public Behaviour {
 public:
  void OnTriggerEnter(Collider& other) override {
    if (other.gameObject().CompareTag("Coin")) other.gameObject().SetActive(false);
  }
};

// A pickup that hides itself when touched, before the toucher hears of it.
class Vanish : public Behaviour {
 public:
  void OnTriggerEnter(Collider&) override { gameObject().SetActive(false); }
};

class Pickups : public Triggers {
 protected:
  void SetUp() override {
    Triggers::SetUp();
    pad->gameObject().SetActive(false);
    coin = &Sphere("coin", {0, 1, 3}, 0.5f);
    coin->isTrigger = true;
    coin->gameObject().setTag("Coin");
    coin->gameObject().AddComponent<ContactLog>(journal);
    hero->transform().setPosition({0, 0, 10});
    Frame();
  }
  SphereCollider* coin = nullptr;
};

TEST_F(Pickups, CollectedCoinEndsThePairWithAnExitToTheCollector) {
  hero->gameObject().AddComponent<Collector>();  // after the hero's log
  hero->transform().setPosition({0, 0, 3});
  EXPECT_EQ(Frame(), (Journal{"coin.Enter:hero", "hero.Enter:coin"}));
  EXPECT_FALSE(coin->gameObject().activeSelf());
  EXPECT_EQ(Frame(), Journal{"hero.Exit:coin"});
  coin->gameObject().SetActive(true);  // a coin that comes back is collected again
  EXPECT_EQ(Frame(), (Journal{"coin.Enter:hero", "hero.Enter:coin"}));
}

TEST_F(Pickups, ASideHiddenBeforeItsEnterHearsNothingOfThePair) {
  coin->gameObject().AddComponent<Vanish>();
  hero->transform().setPosition({0, 0, 3});
  EXPECT_EQ(Frame(), Journal{"coin.Enter:hero"});
  EXPECT_EQ(Frame(), Journal{});  // the hero never entered, so it gets no exit
}

TEST_F(Pickups, ASideHiddenAndShownAgainHearsItsEnterLate) {
  Vanish& vanish = coin->gameObject().AddComponent<Vanish>();
  hero->transform().setPosition({0, 0, 3});
  EXPECT_EQ(Frame(), Journal{"coin.Enter:hero"});
  vanish.setEnabled(false);
  coin->gameObject().SetActive(true);  // back before the next step: the pair never ended
  EXPECT_EQ(Frame(), (Journal{"coin.Stay:hero", "hero.Enter:coin"}));
  EXPECT_EQ(Frame(), (Journal{"coin.Stay:hero", "hero.Stay:coin"}));
}

TEST_F(Triggers, PairsNeedATriggerAndABody) {
  pad->gameObject().SetActive(false);
  Journal seen;
  // Two static triggers overlapping, a static trigger over a static solid: nothing.
  BoxCollider& a = Box("a", {10, 0, 0});
  a.isTrigger = true;
  a.gameObject().AddComponent<ContactLog>(seen);
  BoxCollider& b = Box("b", {10.2f, 0, 0});
  b.isTrigger = true;
  b.gameObject().AddComponent<ContactLog>(seen);
  Box("c", {9.8f, 0, 0}).gameObject().AddComponent<ContactLog>(seen);
  // A controller against a solid: a collision, not a trigger.
  hero->transform().setPosition({20, 0, 0});
  Box("d", {20.9f, 1, 0}).gameObject().AddComponent<ContactLog>(seen);
  Frames(2);
  EXPECT_EQ(seen, Journal{});
  // A kinematic solid sphere over the triggers: both hear it (the marker may come last).
  GameObject& cart = Place("cart", {10, 0, 0.5f});
  cart.AddComponent<SphereCollider>();
  cart.AddComponent<ContactLog>(seen);
  Frames(1);
  EXPECT_EQ(seen, Journal{});
  cart.AddComponent<KinematicBody>();
  Frames(1);
  EXPECT_EQ(seen, (Journal{"a.Enter:cart", "cart.Enter:a", "b.Enter:cart", "cart.Enter:b"}));
}

TEST_F(Triggers, AChildColliderReportsToItsBodyAndNotToItsOwnBody) {
  pad->gameObject().SetActive(false);
  // The hero carries a pickup sensor on a child: the sensor and the hero's capsule do not
  // touch each other, and what the sensor meets is heard by the hero too.
  GameObject& sensor = Place("sensor", {0, 1, 0}, {}, Vec3(1.f), &hero->transform());
  auto& sphere = sensor.AddComponent<SphereCollider>();
  sphere.radius = 1.5f;
  sphere.isTrigger = true;
  Journal seen;
  sensor.AddComponent<ContactLog>(seen);
  Frames(2);
  EXPECT_EQ(journal, Journal{});
  EXPECT_EQ(seen, Journal{});
  Box("crate", {1.8f, 1, 0});  // within the sensor, clear of the capsule
  journal.clear();
  world.Tick(kStep);
  EXPECT_EQ(seen, Journal{"sensor.Enter:crate"});
  EXPECT_EQ(journal, Journal{"hero.Enter:crate"});
  EXPECT_EQ(sphere.attachedBody(), &hero->gameObject());
}

class Thrower : public Behaviour {
 public:
  void OnTriggerEnter(Collider&) override { throw std::runtime_error("boom"); }
};

TEST_F(Triggers, AThrowingCallbackIsLoggedAndTheOthersStillRun) {
  LogCapture log;
  Log::SetStderrEnabled(false);
  pad->gameObject().AddComponent<Thrower>();
  EXPECT_EQ(Frame(), (Journal{"pad.Enter:hero", "hero.Enter:pad"}));
  Log::SetStderrEnabled(true);
  EXPECT_EQ(log.CountContaining("OnTriggerEnter of Thrower on 'pad' threw: boom"), 1);
}

TEST_F(Triggers, TearingDownTheWorldSendsNothing) {
  auto* w = new World;
  Journal seen;
  GameObject& padObject = w->CreateObject("pad");
  padObject.AddComponent<BoxCollider>().isTrigger = true;
  padObject.AddComponent<ContactLog>(seen);
  GameObject& heroObject = w->CreateObject("hero");
  heroObject.AddComponent<CharacterController>();
  heroObject.AddComponent<ContactLog>(seen);
  w->Tick(kStep);
  ASSERT_EQ(seen, (Journal{"pad.Enter:hero", "hero.Enter:pad"}));
  seen.clear();
  delete w;
  EXPECT_EQ(seen, Journal{});
}

}  // namespace
}  // namespace physics_test
