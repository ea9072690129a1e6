// AIManager: the extra AI seekers of the tip panels, placed on ShowAI and ShowDoubleAI by the
// selected seeker character, every one of them withdrawn on GameOver, and none of the hide
// panel's two on the bonus level.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actors/ai_manager.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "progress/progress_record.h"
#include "sdk/event_manager.h"
#include "sdk/global_object.h"
#include "tests/actors/actor_test_world.h"

namespace {

using namespace engine;

constexpr float kStep = 1.f / 60.f;
// The events the manager must subscribe to at creation and leave when destroyed; both listener
// tests walk this list.
constexpr ClientEventType kHeard[] = {ClientEventType::ShowAI, ClientEventType::GameOver, ClientEventType::ShowDoubleAI};

// The manager with its four seekers (active in the scene, each with a switched-off navigation
// agent), its two points and the game's record; built asleep and woken as the scene does.
class ExtraSeekers : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderrEnabled(false);
    record = &world.CreateObject("Progress").AddComponent<ProgressRecord>();
    GameObject& managerObject = world.CreateObject("AIManager");
    // The object stays inactive while its fields are filled, so the manager's start-up finds the
    // seekers, points and record in place when SetActive(true) wakes it.
    managerObject.SetActive(false);
    manager = &managerObject.AddComponent<AIManager>();
    manager->ObjAI1 = &Seeker("ObjAI1");
    manager->ObjAI2 = &Seeker("ObjAI2");
    manager->ObjAI1_2 = &Seeker("ObjAI1_2");
    manager->ObjAI2_2 = &Seeker("ObjAI2_2");
    manager->Pos1 = &Point("Pos1", {10.f, 0.f, -5.f});
    manager->Pos2 = &Point("Pos2", {-8.f, 0.f, 6.f});
    manager->data = record;
    managerObject.SetActive(true);
    world.Tick(kStep);
  }
  void TearDown() override {
    // The world goes first, so its components are destroyed while the global objects still exist.
    // The reference `world` and the raw pointers below are invalid from here on.
    world_.reset();
    GlobalObjectManager::Release();
    Log::SetStderrEnabled(true);
  }

  GameObject& Seeker(const std::string& name) {
    GameObject& o = world.CreateObject(name);
    // Seekers start away from both points and with the agent off, so a right position and an
    // enabled agent can only come from the manager's placement.
    o.transform().setPosition({0.f, 0.f, 30.f});
    o.AddComponent<NavMeshAgent>().setEnabled(false);
    seekers.push_back(&o);
    return o;
  }
  GameObject& Point(const std::string& name, Vec3 at) {
    GameObject& o = world.CreateObject(name);
    o.transform().setPosition(at);
    return o;
  }

  // The seekers standing in the level, by name, with where they stand.
  std::map<std::string, Vec3> Shown() const {
    std::map<std::string, Vec3> shown;
    for (GameObject* s : seekers)
      if (s->activeSelf()) {
        // Checked inside the helper, so each test that reads the placement also fails when a
        // visible seeker has its agent switched off.
        EXPECT_TRUE(s->GetComponent<NavMeshAgent>()->enabled()) << s->name() << " walks";
        shown[s->name()] = s->transform().position();
      }
    return shown;
  }
  bool Listens(ClientEventType type) const {
    for (IClientEventListener* l : EventManager::Instance()->Listeners(type))
      if (l == manager) return true;
    return false;
  }

  // Must be declared before `world`, which binds to the object it owns; members are initialised in
  // declaration order.
  std::unique_ptr<World> world_ = std::make_unique<World>();
  World& world = *world_;
  ProgressRecord* record = nullptr;
  AIManager* manager = nullptr;
  std::vector<GameObject*> seekers;
};

TEST_F(ExtraSeekers, AtCreationAllFourAreHiddenAndTheManagerListens) {
  EXPECT_TRUE(Shown().empty());
  for (ClientEventType type : kHeard) EXPECT_TRUE(Listens(type)) << ClientEventTypeName(type);
}

struct PlacementCase {
  const char* what;
  int enemyNo;
  ClientEventType event;
  std::map<std::string, Vec3> shown;
};

class Placement : public ExtraSeekers, public testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, TheSelectedSeekersSetIsPlacedAndGameOverWithdrawsEveryOne) {
  const PlacementCase& c = GetParam();
  record->record.Enemy_No = c.enemyNo;
  const ClientEventArgs sent = c.event == ClientEventType::ShowAI ? ClientEventArgs{std::int32_t{2}} : ClientEventArgs{};
  EventManager::Instance()->DispatchClientEvent(c.event, sent);
  EXPECT_EQ(Shown(), c.shown);

  EventManager::Instance()->DispatchClientEvent(ClientEventType::GameOver);
  EXPECT_TRUE(Shown().empty());
}

// The main seeker stands 3 units along both x and z from its point: (10, 0, -5) gives (13, 0, -2)
// and (-8, 0, 6) gives (-5, 0, 9). The second seeker stands on the point itself.
const Vec3 kBeside1(13.f, 0.f, -2.f), kAt1(10.f, 0.f, -5.f);
const Vec3 kBeside2(-5.f, 0.f, 9.f), kAt2(-8.f, 0.f, 6.f);

INSTANTIATE_TEST_SUITE_P(
    AIManager, Placement,
    testing::Values(
        PlacementCase{"FirstCharacterOne", 0, ClientEventType::ShowAI, {{"ObjAI1", kBeside1}}},
        PlacementCase{"FirstCharacterTwo", 0, ClientEventType::ShowDoubleAI, {{"ObjAI1", kBeside1}, {"ObjAI1_2", kAt1}}},
        PlacementCase{"SecondCharacterOne", 1, ClientEventType::ShowAI, {{"ObjAI2", kBeside2}}},
        PlacementCase{"SecondCharacterTwo", 1, ClientEventType::ShowDoubleAI, {{"ObjAI2", kBeside2}, {"ObjAI2_2", kAt2}}},
        PlacementCase{"ThirdCharacterTwo", 2, ClientEventType::ShowDoubleAI, {{"ObjAI2", kBeside2}, {"ObjAI2_2", kAt2}}}),
    [](const auto& info) { return std::string(info.param.what); });

// Seekers left over from matches before (both sets, by a change of seeker character between
// them) all go at the next GameOver.
TEST_F(ExtraSeekers, GameOverWithdrawsTheSeekersOfBothSets) {
  EventManager::Instance()->DispatchClientEvent(ClientEventType::ShowDoubleAI);
  record->record.Enemy_No = 1;
  EventManager::Instance()->DispatchClientEvent(ClientEventType::ShowDoubleAI);
  EXPECT_EQ(Shown().size(), 4u);
  EventManager::Instance()->DispatchClientEvent(ClientEventType::GameOver);
  EXPECT_TRUE(Shown().empty());
}

// The bonus level has no opponents: the hide panel's two seekers stay away. The seek panel's
// one joins the user's side as on any level.
TEST_F(ExtraSeekers, OnTheBonusLevelTheHidePanelsTwoStayAway) {
  GameObject& managerObject = world.CreateObject("GameManager");
  managerObject.SetActive(false);
  auto& gm = managerObject.AddComponent<actor_test::BareManager>();
  managerObject.SetActive(true);
  world.Tick(kStep);
  ASSERT_EQ(GameManagerH::instanc, &gm);

  gm.Is_BonesLevel = true;
  EventManager::Instance()->DispatchClientEvent(ClientEventType::ShowDoubleAI);
  EXPECT_TRUE(Shown().empty());
  EventManager::Instance()->DispatchClientEvent(ClientEventType::ShowAI, ClientEventArgs{std::int32_t{2}});
  EXPECT_EQ(Shown(), (std::map<std::string, Vec3>{{"ObjAI1", kBeside1}}));

  EventManager::Instance()->DispatchClientEvent(ClientEventType::GameOver);
  gm.Is_BonesLevel = false;
  EventManager::Instance()->DispatchClientEvent(ClientEventType::ShowDoubleAI);
  EXPECT_EQ(Shown(), (std::map<std::string, Vec3>{{"ObjAI1", kBeside1}, {"ObjAI1_2", kAt1}}));
}

TEST_F(ExtraSeekers, ADestroyedManagerNoLongerListens) {
  world.Destroy(manager->gameObject());
  // The destroyed manager is gone after this frame, so the checks ask for empty listener lists and
  // do not use its pointer. The seekers are objects of their own and outlive it, which lets the
  // last check show that the event no longer places them.
  world.Tick(kStep);
  for (ClientEventType type : kHeard) EXPECT_TRUE(EventManager::Instance()->Listeners(type).empty()) << ClientEventTypeName(type);
  EventManager::Instance()->DispatchClientEvent(ClientEventType::ShowDoubleAI);
  EXPECT_TRUE(Shown().empty());
}

}  // namespace
