// Lifecycle order, activation, deferred destroy and handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/log/log.h"

using namespace engine;

namespace {

// Builds small worlds and checks the order in which behaviours get their calls as objects are
// created, switched on and off, ticked and destroyed. Recorders write each call into a shared list
// as "id.Call", and a test compares that list with the exact sequence it expects, often clearing
// it first to drop the setup calls. Destruction takes effect during a later Tick, so those tests
// look both before and after it. The remaining tests cover finding objects by path, clearing
// static pointers, templates and transforms.
struct Journal {
  std::vector<std::string> lines;
  void Add(const std::string& who, const std::string& what) { lines.push_back(who + "." + what); }
};

// Overrides the lifecycle calls to note each one in the journal under its own id, so several
// recorders can share one list. It holds the journal by reference, which must stay valid until the
// recorder's last call. The order is fixed at construction and handed out through executionOrder.
class Recorder : public Behaviour {
 public:
  Recorder(Journal& j, std::string id, int order = 0) : j_(j), id_(std::move(id)), order_(order) {}
  int executionOrder() const override { return order_; }
  void Awake() override { j_.Add(id_, "Awake"); }
  void OnEnable() override { j_.Add(id_, "OnEnable"); }
  void Start() override { j_.Add(id_, "Start"); }
  void Update() override { j_.Add(id_, "Update"); }
  void LateUpdate() override { j_.Add(id_, "LateUpdate"); }
  void OnDisable() override { j_.Add(id_, "OnDisable"); }
  void OnDestroy() override { j_.Add(id_, "OnDestroy"); }

 private:
  Journal& j_;
  std::string id_;
  int order_;
};

constexpr float kStep = 1.f / 60.f;

TEST(Lifecycle, CallsArriveInFrameOrder) {
  Journal j;  // outlives the world: teardown still writes to it
  World world;
  auto& go = world.CreateObject("A");
  go.AddComponent<Recorder>(j, "a");
  // On an active object Awake and OnEnable run inside AddComponent itself; Start waits for the
  // first Tick.
  EXPECT_EQ(j.lines, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  world.Tick(kStep);
  world.Tick(kStep);
  // Start comes once, ahead of the first Update, and the second Tick brings just the two updates.
  EXPECT_EQ(j.lines, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate",
                                               "a.Update", "a.LateUpdate"}));
}

TEST(Lifecycle, ExecutionOrderSortsBeforeCreationOrder) {
  Journal j;  // outlives the world: teardown still writes to it
  World world;
  auto& go = world.CreateObject("A");
  go.AddComponent<Recorder>(j, "late", 10);
  go.AddComponent<Recorder>(j, "first", 0);
  go.AddComponent<Recorder>(j, "early", -5);
  go.AddComponent<Recorder>(j, "second", 0);
  // Drops the Awake and OnEnable lines, which were written as the components were added, so the
  // list opens with the Starts.
  j.lines.clear();
  world.Tick(kStep);
  // The first four lines being Starts also shows that all four behaviours start before one of them
  // updates. Lower orders go first: -5, then the two zeros in the order they were added, then 10.
  std::vector<std::string> starts(j.lines.begin(), j.lines.begin() + 4);
  EXPECT_EQ(starts, (std::vector<std::string>{"early.Start", "first.Start", "second.Start", "late.Start"}));
}

TEST(Lifecycle, InactiveObjectAwakesWhenFirstActivated) {
  Journal j;  // outlives the world: teardown still writes to it
  World world;
  auto& parent = world.CreateObject("P");
  parent.SetActive(false);
  // The child is never switched off itself; it is inactive through its parent alone.
  auto& child = world.CreateObject("C", &parent.transform());
  child.AddComponent<Recorder>(j, "c");
  world.Tick(kStep);
  EXPECT_TRUE(j.lines.empty()) << "an inactive object's behaviour gets nothing";
  parent.SetActive(true);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  // Switched off and on before a Tick could start it: OnDisable and OnEnable come again, Awake
  // does not, and the pending Start still arrives once.
  parent.SetActive(false);
  parent.SetActive(true);
  world.Tick(kStep);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnEnable", "c.Start",
                                               "c.Update", "c.LateUpdate"}));
}

// Counts the recorders below its object at the moment of Awake. The -1 tells an Awake that never
// ran from one that found none.
struct CountsActiveChildren : Behaviour {
  int seen = -1;
  void Awake() override { seen = static_cast<int>(gameObject().GetComponentsInChildren<Recorder>().size()); }
};

TEST(Lifecycle, AwakeOfAParentSeesItsChildrenActive) {
  Journal j;
  World world;
  auto& root = world.CreateObject("Root");
  root.SetActive(false);
  // The counter sits on the root, above the recorders. If activation woke objects while still
  // walking down the tree, it would wake before A and B were active and miss them.
  auto& counter = root.AddComponent<CountsActiveChildren>();
  world.CreateObject("A", &root.transform()).AddComponent<Recorder>(j, "a");
  world.CreateObject("B", &root.transform()).AddComponent<Recorder>(j, "b");
  root.SetActive(true);
  EXPECT_EQ(counter.seen, 2) << "the subtree is active before the first Awake runs";
  EXPECT_EQ(j.lines, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
}

TEST(Lifecycle, DisabledBehaviourAwakesButGetsNoEnableOrStart) {
  Journal j;  // outlives the world: teardown still writes to it
  World world;
  auto& go = world.CreateObject("A");
  go.SetActive(false);
  auto& r = go.AddComponent<Recorder>(j, "r");
  // Disabled while its object is still inactive, so before Awake has run; on an active object
  // AddComponent would already have called OnEnable.
  r.setEnabled(false);
  go.SetActive(true);
  world.Tick(kStep);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"r.Awake"}));
  // Enabling later makes up for what was held back: OnEnable now, then Start before the first
  // Update. Awake is not repeated.
  r.setEnabled(true);
  world.Tick(kStep);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST(Lifecycle, DestroyIsDeferredToEndOfFrameAndHandlesReadNullAfter) {
  Journal j;  // outlives the world: teardown still writes to it
  World world;
  auto& parent = world.CreateObject("P");
  auto& child = world.CreateObject("C", &parent.transform());
  auto& r = child.AddComponent<Recorder>(j, "c");
  // The handles are what may be asked after the destroy. The plain references to the parent, the
  // child and the recorder dangle once the objects are gone.
  Ref<GameObject> parentRef = &parent;
  Ref<Recorder> recorderRef = &r;
  world.Tick(kStep);
  j.lines.clear();

  // Destroying the parent takes the child and its recorder along, which is why the recorder's
  // handle and calls are checked as well.
  world.Destroy(parent);
  EXPECT_TRUE(parentRef) << "still there until the end of the frame";
  EXPECT_EQ(world.Find("P"), nullptr) << "but already out of queries";
  EXPECT_EQ(world.FindObjectOfType<Recorder>(), nullptr);
  world.Tick(kStep);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(recorderRef);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"c.OnDisable", "c.OnDestroy"})) << "no Update once destroyed";
  EXPECT_TRUE(world.roots().empty());
}

TEST(Lifecycle, DestroyingAComponentLeavesItsObject) {
  Journal j;  // outlives the world: teardown still writes to it
  World world;
  auto& go = world.CreateObject("A");
  auto& r = go.AddComponent<Recorder>(j, "r");
  Ref<Recorder> ref = &r;
  // Destroyed before any Tick, so the journal holds no Start: a behaviour can go from OnEnable
  // straight to OnDisable and OnDestroy.
  world.Destroy(r);
  world.Tick(kStep);
  EXPECT_FALSE(ref);
  EXPECT_EQ(go.GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(world.Find("A"), &go);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable", "r.OnDestroy"}));
}

class Thrower : public Behaviour {
 public:
  void Update() override { throw std::runtime_error("boom"); }
};

TEST(Lifecycle, AnExceptionIsLoggedAndTheFrameGoesOn) {
  Journal j;  // outlives the world: teardown still writes to it
  World world;
  auto& bad = world.CreateObject("Bad");
  bad.AddComponent<Thrower>();
  world.CreateObject("Good").AddComponent<Recorder>(j, "g");
  // The capture must exist before the Tick to hear the error. Printing to stderr is off just for
  // that Tick, as the error is expected, and is switched back on for later tests.
  LogCapture log;
  Log::SetStderrEnabled(false);
  world.Tick(kStep);
  Log::SetStderrEnabled(true);
  EXPECT_EQ(log.Count("Update of Thrower on 'Bad' threw: boom"), 1);
  // Bad was created before Good, so an exception that ended the frame would leave this line out.
  EXPECT_NE(std::find(j.lines.begin(), j.lines.end(), "g.Update"), j.lines.end());
}

// A path is matched name by name from a root, and inactive objects are found too: B is switched
// off, yet both it and C below it are reached.
TEST(World, FindsByPathIncludingInactive) {
  World world;
  auto& a = world.CreateObject("A");
  auto& b = world.CreateObject("B", &a.transform());
  auto& c = world.CreateObject("C", &b.transform());
  b.SetActive(false);
  EXPECT_EQ(world.Find("A/B/C"), &c);
  EXPECT_EQ(world.Find("A/B"), &b);
  EXPECT_EQ(world.Find("A/X"), nullptr);
  EXPECT_EQ(world.Find("B"), nullptr) << "paths start at a root";
  EXPECT_EQ(c.path(), "A/B/C");
  EXPECT_FALSE(c.activeInHierarchy());
}

// Publishes itself through a static pointer in Awake and registers that pointer with its world.
// Without the registration the static would outlive the world and point at a destroyed object.
struct Singleton : Behaviour {
  static inline Singleton* instanc = nullptr;
  void Awake() override {
    instanc = this;
    world().ClearOnTeardown(instanc);
  }
};

// The inner block ends the world's life before the last check, so the pointer is read after
// teardown.
TEST(World, StaticSingletonsAreClearedOnTeardown) {
  {
    World world;
    world.CreateObject("S").AddComponent<Singleton>();
    EXPECT_NE(Singleton::instanc, nullptr);
  }
  EXPECT_EQ(Singleton::instanc, nullptr);
}

TEST(World, InstantiatePlacesATemplate) {
  World world;
  // Templates are looked up by the registered name, "Body", which need not match the name of the
  // object the function creates.
  world.RegisterTemplate("Body", [](World& w) -> GameObject& { return w.CreateObject("DedBody"); });
  GameObject* body = world.Instantiate("Body", Vec3(1, 2, 3), QuatFromEuler(Vec3(0, 90, 0)));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->transform().position(), Vec3(1, 2, 3));
  EXPECT_NEAR(body->transform().eulerAngles().y, 90.f, 1e-3f);
  LogCapture log;
  Log::SetStderrEnabled(false);
  EXPECT_EQ(world.Instantiate("Nope", Vec3(0), QuatIdentity()), nullptr);
  EXPECT_EQ(world.Instantiate("Nope", Vec3(0), QuatIdentity()), nullptr);
  EXPECT_EQ(world.Instantiate("Gone", Vec3(0), QuatIdentity()), nullptr);
  Log::SetStderrEnabled(true);
  EXPECT_EQ(log.Count("no template named 'Nope'"), 1) << "said once, not at every placing";
  // Three failed calls give two errors: one for "Nope", whose repeat is silent, and one for
  // "Gone". The silence is per name, not for all missing templates.
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 2);
}

TEST(Transform, WorldAndLocalComposeThroughParents) {
  World world;
  auto& p = world.CreateObject("P");
  p.transform().setPosition(Vec3(10, 0, 0));
  p.transform().setEulerAngles(Vec3(0, 90, 0));
  p.transform().setLocalScale(Vec3(2));
  auto& c = world.CreateObject("C", &p.transform());
  c.transform().setLocalPosition(Vec3(0, 0, 1));
  // Traced: (0, 0, 1) scaled by 2 is (0, 0, 2), a yaw of 90 degrees turns it to (2, 0, 0), and the
  // parent's position brings it to (12, 0, 0).
  Vec3 w = c.transform().position();
  EXPECT_NEAR(w.x, 12.f, 1e-4f);  // local +z turned to +x by the parent's yaw, scaled by 2
  EXPECT_NEAR(w.z, 0.f, 1e-4f);
  c.transform().SetParent(nullptr);
  EXPECT_NEAR(c.transform().position().x, 12.f, 1e-4f) << "keeps its world position";
  // Without a parent the child must carry the scale of 2 itself to look the same, and it now
  // counts as a second root beside P.
  EXPECT_NEAR(c.transform().localScale().x, 2.f, 1e-4f);
  EXPECT_EQ(world.roots().size(), 2u);
}

}  // namespace
