// The client event bus: call order, duplicate refusal, changes to the lists during a dispatch,
// argument delivery, throwing listeners, nesting, and the bus as one process-wide object.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "sdk/event_manager.h"

namespace {

using Calls = std::vector<std::string>;

// Records "<name>:<type>" for every call and runs an optional hook inside the call.
struct Recorder : IClientEventListener {
  // The call list is borrowed and shared by several recorders, so one vector shows the order of
  // calls across all of them. It must outlive the recorder.
  Recorder(std::string n, Calls* c) : name(std::move(n)), calls(c) {}
  void OnClientEventHandler(ClientEventType type, const ClientEventArgs& param) override {
    // The entry is written before the hook runs, so it stands even when the hook throws, and it
    // comes ahead of entries made by a dispatch that the hook starts.
    calls->push_back(name + ":" + ClientEventTypeName(type));
    // A copy, so a test can read the arguments after the dispatch has returned.
    lastArgs = param;
    // Most tests set no hook, and calling an empty std::function would throw
    // std::bad_function_call.
    if (hook) hook(type, param);
  }
  // This text stands for the listener in the bus's log line about a duplicate, as in "The
  // listener(A) has been registered ...".
  std::string ListenerDisplayText() const override { return name; }

  std::string name;
  Calls* calls;
  ClientEventArgs lastArgs;
  std::function<void(ClientEventType, const ClientEventArgs&)> hook;
};

// A listener that is a scene component, as the game's listeners are.
class TipListener : public engine::Behaviour, public IClientEventListener {
 public:
  void OnClientEventHandler(ClientEventType, const ClientEventArgs& param) override { received = param; }
  ClientEventArgs received;
};

struct BusTest : ::testing::Test {
  // The bus is process-wide, so one left over from an earlier test would bring its listener lists
  // along.
  void SetUp() override { GlobalObjectManager::Release(); }
  // The lists hold plain pointers to the recorders below. TearDown runs before the fixture's
  // members are destroyed, so the bus is let go while those recorders still exist.
  void TearDown() override { GlobalObjectManager::Release(); }

  // Asks for the instance on every call instead of keeping a reference, because some tests release
  // the bus midway and must then reach the new one.
  EventManager& bus() { return *EventManager::Instance(); }
  void Register(ClientEventType t, Recorder& r) { bus().RegisterClientEventListener(t, &r); }
  void Unregister(ClientEventType t, Recorder& r) { bus().UnRegisterClientEventListener(t, &r); }
  void Dispatch(ClientEventType t) { bus().DispatchClientEvent(t); }

  // Declared before the recorders that point to it, so it is built before them and destroyed after
  // them.
  Calls calls;
  Recorder a{"A", &calls}, b{"B", &calls}, c{"C", &calls}, d{"D", &calls};
  static constexpr ClientEventType kType = ClientEventType::SetTimer;
};

// The walk runs down the list: with [A B C] it visits index 2, 1, 0. The tests that change the
// list during a dispatch build on this direction.
TEST_F(BusTest, ListenersAreCalledFromTheLastRegisteredToTheFirst) {
  Register(kType, a);
  Register(kType, b);
  Register(kType, c);
  Dispatch(kType);
  EXPECT_EQ(calls, (Calls{"C:SetTimer", "B:SetTimer", "A:SetTimer"}));
}

TEST_F(BusTest, ASecondRegistrationIsRefusedWithOneLogLine) {
  engine::World world;
  auto& tip = world.CreateObject("LevelTipPanel").AddComponent<TipListener>();
  // Started after the scene is set up, so the exact count of one entry below is about the two
  // registrations.
  engine::LogCapture log;
  bus().RegisterClientEventListener(ClientEventType::OpenLevelTipPanel, &tip);
  bus().RegisterClientEventListener(ClientEventType::OpenLevelTipPanel, &tip);
  EXPECT_EQ(bus().Listeners(ClientEventType::OpenLevelTipPanel).size(), 1u);
  ASSERT_EQ(log.entries().size(), 1u);
  // TipListener does not override ListenerDisplayText, so this also pins the default text for a
  // component: the object's name, then the class name in parentheses.
  EXPECT_EQ(log.entries()[0].text,
            "The listener(LevelTipPanel (TipListener)) has been registered for Client Event(OpenLevelTipPanel).");

  // The same refusal for a listener with its own display text. The capture still holds the first
  // line, so this part counts an exact text and not the number of entries.
  Register(kType, a);
  Register(kType, a);
  Dispatch(kType);
  EXPECT_EQ(calls, (Calls{"A:SetTimer"}));
  EXPECT_EQ(log.Count("The listener(A) has been registered for Client Event(SetTimer)."), 1);
}

// Each type has its own list. The types are dispatched in the reverse of the registration order,
// so the result shows that the dispatch decides what is called and when.
TEST_F(BusTest, OneListenerOnTwoTypesGetsEachWithItsType) {
  Register(ClientEventType::ShowProp, a);
  Register(ClientEventType::HidenProp, a);
  Dispatch(ClientEventType::HidenProp);
  Dispatch(ClientEventType::ShowProp);
  EXPECT_EQ(calls, (Calls{"A:HidenProp", "A:ShowProp"}));
}

TEST_F(BusTest, UnregisteringWhatIsNotThereChangesNothingAndLogsNothing) {
  engine::LogCapture log;
  Unregister(ClientEventType::GameOver, a);  // no list for the type
  // Unregistering must not create a list as a side effect; only registering does.
  EXPECT_FALSE(bus().HasList(ClientEventType::GameOver));
  Register(kType, a);
  Unregister(kType, b);  // a list, but not in it
  // Comparing the whole list shows that A was neither removed in B's place nor moved.
  EXPECT_EQ(bus().Listeners(kType), (std::vector<IClientEventListener*>{&a}));
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(BusTest, DispatchOfATypeWithNoListOrAnEmptyListDoesNothing) {
  engine::LogCapture log;
  Dispatch(ClientEventType::ShowAI);
  Register(ClientEventType::ShowAI, a);
  Unregister(ClientEventType::ShowAI, a);
  EXPECT_TRUE(bus().HasList(ClientEventType::ShowAI));  // lists are emptied, never removed
  Dispatch(ClientEventType::ShowAI);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(log.entries().empty());
}

// B stands at index 1 of [A B C] and removes itself, leaving [A C]. Only C, which was already
// called, shifts down, so the next index, 0, is still A and nobody is skipped or repeated.
TEST_F(BusTest, AListenerThatUnregistersItselfDoesNotDisturbTheWalk) {
  for (Recorder* r : {&a, &b, &c}) Register(kType, *r);
  b.hook = [this](ClientEventType t, const ClientEventArgs&) { Unregister(t, b); };
  Dispatch(kType);
  EXPECT_EQ(calls, (Calls{"C:SetTimer", "B:SetTimer", "A:SetTimer"}));
  calls.clear();
  Dispatch(kType);
  EXPECT_EQ(calls, (Calls{"C:SetTimer", "A:SetTimer"}));
}

// A runs at index 0 and the new listener is appended, giving [A B]. B lands at index 1, above the
// walk, which only goes down. The next dispatch starts from the new end and calls B first.
TEST_F(BusTest, AListenerAddedDuringADispatchIsCalledFromTheNextOne) {
  Register(kType, a);
  a.hook = [this](ClientEventType t, const ClientEventArgs&) { Register(t, b); };
  Dispatch(kType);
  EXPECT_EQ(calls, (Calls{"A:SetTimer"}));
  calls.clear();
  // Left in place, the hook would register B again in the second dispatch, and the bus would
  // refuse it with a log line.
  a.hook = nullptr;
  Dispatch(kType);
  EXPECT_EQ(calls, (Calls{"B:SetTimer", "A:SetTimer"}));
}

// Removals of entries not yet called: the walk takes whoever stands at the index now.
TEST_F(BusTest, RemovalsBelowTheIndexShiftTheWalk) {
  struct Case {
    const char* what;
    std::vector<Recorder*> registered;  // the last one removes `removed` at its first call
    std::vector<Recorder*> removed;
    Calls expected;
  };
  const std::vector<Case> cases = {
      // [A B C]: C removes A -> [B C]; index 1 is C again, then B. A is no longer registered.
      {"one removal", {&a, &b, &c}, {&a}, {"C:SetTimer", "C:SetTimer", "B:SetTimer"}},
      // [A B C D]: D removes A and B -> [C D]; index 2 is past the end and passed over.
      {"two removals", {&a, &b, &c, &d}, {&a, &b}, {"D:SetTimer", "D:SetTimer", "C:SetTimer"}},
  };
  for (const Case& k : cases) {
    // Starts each case with a new bus; otherwise the listeners of the case before would still be
    // registered.
    GlobalObjectManager::Release();
    calls.clear();
    for (Recorder* r : k.registered) Register(kType, *r);
    // The hook captures this flag by reference. The listener with the hook is called twice in both
    // cases, and only its first call may do the removing.
    bool first = true;
    k.registered.back()->hook = [&](ClientEventType t, const ClientEventArgs&) {
      // std::exchange returns the old value: true on the first call, which goes on to the
      // removals, and false on later calls, which return here.
      if (!std::exchange(first, false)) return;
      for (Recorder* r : k.removed) Unregister(t, *r);
    };
    Dispatch(kType);
    EXPECT_EQ(calls, k.expected) << k.what;
    // The hook refers to `first` and `k`, which end with this round. The recorders live on: C has
    // the hook in the first case and is registered again in the second, where an old hook would
    // use a dead variable.
    k.registered.back()->hook = nullptr;
  }
}

// D, at index 3 of [A B C D], empties the list, itself included. Indexes 2, 1 and 0 are then all
// past the end, so each must be checked against the current size before it is used.
TEST_F(BusTest, RemovingEveryoneElseFromTheFirstCallEndsTheWalkSafely) {
  for (Recorder* r : {&a, &b, &c, &d}) Register(kType, *r);
  d.hook = [this](ClientEventType t, const ClientEventArgs&) {
    for (Recorder* r : {&a, &b, &c, &d}) Unregister(t, *r);
  };
  Dispatch(kType);
  EXPECT_EQ(calls, (Calls{"D:SetTimer"}));
}

// The exception passes through the bus to whoever dispatched. A, at index 0, is still waiting at
// that point and is not called.
TEST_F(BusTest, AThrowingListenerEndsTheDispatch) {
  for (Recorder* r : {&a, &b, &c}) Register(kType, *r);
  b.hook = [](ClientEventType, const ClientEventArgs&) { throw std::runtime_error("listener failed"); };
  EXPECT_THROW(Dispatch(kType), std::runtime_error);
  EXPECT_EQ(calls, (Calls{"C:SetTimer", "B:SetTimer"}));
  // The bus itself is unharmed.
  calls.clear();
  b.hook = nullptr;
  Dispatch(kType);
  EXPECT_EQ(calls, (Calls{"C:SetTimer", "B:SetTimer", "A:SetTimer"}));
}

// Dispatch is a plain nested call, not a queue. B's hook runs two whole dispatches, first D and
// then C, before the outer walk moves down to A. The inner ones walk the lists of other types, so
// the outer index is not affected.
TEST_F(BusTest, ADispatchFromInsideAListenerEndsBeforeTheOuterWalkGoesOn) {
  Register(ClientEventType::OnHidenRewad, a);
  Register(ClientEventType::OnHidenRewad, b);
  Register(ClientEventType::SetTimer, c);
  Register(ClientEventType::HidenProp, d);
  b.hook = [this](ClientEventType, const ClientEventArgs&) {
    Dispatch(ClientEventType::HidenProp);
    Dispatch(ClientEventType::SetTimer);
  };
  Dispatch(ClientEventType::OnHidenRewad);
  EXPECT_EQ(calls, (Calls{"B:OnHidenRewad", "D:HidenProp", "C:SetTimer", "A:OnHidenRewad"}));
}

TEST_F(BusTest, ArgumentsReachTheListenerAsSent) {
  engine::World world;
  auto& tip = world.CreateObject("LevelTipPanel").AddComponent<TipListener>();
  bus().RegisterClientEventListener(ClientEventType::OpenLevelTipPanel, &tip);
  // The explicit std::int32_t fixes the type stored in the argument list, which matters because
  // the readers below do not convert between int and float.
  bus().DispatchClientEvent(ClientEventType::OpenLevelTipPanel, ClientEventArgs{std::int32_t{2}});
  EXPECT_EQ(ClientEventArgInt(tip.received, 0), 2);
  EXPECT_EQ(ClientEventArgFloat(tip.received, 0), std::nullopt);  // an int is not read as a float
  // Only one argument was sent, so index 1 is past the end: the reader answers with an empty
  // optional.
  EXPECT_EQ(ClientEventArgInt(tip.received, 1), std::nullopt);

  Register(ClientEventType::OpenIcon, a);
  bus().DispatchClientEvent(ClientEventType::OpenIcon, ClientEventArgs{0.25f, 1.5f});
  // 0.25 and 1.5 have exact binary forms, so comparing floats for equality is sound here.
  EXPECT_EQ(ClientEventArgFloat(a.lastArgs, 0), 0.25f);
  EXPECT_EQ(ClientEventArgFloat(a.lastArgs, 1), 1.5f);

  // Senders without arguments all pass the one shared empty list.
  const ClientEventArgs* seen = nullptr;
  // Keeps the address and not the contents, since the check below is about which object was
  // passed.
  a.hook = [&seen](ClientEventType, const ClientEventArgs& p) { seen = &p; };
  Register(ClientEventType::GameOver, a);
  Dispatch(ClientEventType::GameOver);
  // Equal addresses mean that the shared list went through the bus by reference, with no copy on
  // the way.
  EXPECT_EQ(seen, &EmptyClientEventArgs());
}

TEST_F(BusTest, EventNamesForLogLines) {
  EXPECT_EQ(ClientEventTypeName(ClientEventType::HiddenIcon), "HiddenIcon");
  EXPECT_EQ(ClientEventTypeName(ClientEventType::OnHidenRewardByAD), "OnHidenRewardByAD");
  EXPECT_EQ(ClientEventTypeName(ClientEventType::ShowDoubleAI), "ShowDoubleAI");
  // Pins the number as well as the name, so inserting an event ahead of this one fails here.
  EXPECT_EQ(static_cast<std::int32_t>(ClientEventType::ShowDoubleAI), 23);
  // A value without a name is written as its decimal number, negative ones included, so a log line
  // can still tell which value came in.
  EXPECT_EQ(ClientEventTypeName(static_cast<ClientEventType>(24)), "24");
  EXPECT_EQ(ClientEventTypeName(static_cast<ClientEventType>(-1)), "-1");
}

TEST_F(BusTest, TheBusIsMadeOnceAndOutlivesWorlds) {
  EXPECT_EQ(GlobalObjectManager::RetainedGlobalObjectCount(), 0u);
  EventManager* first = EventManager::Instance();
  EXPECT_EQ(GlobalObjectManager::RetainedGlobalObjectCount(), 1u);
  {
    engine::World world;
    EXPECT_EQ(EventManager::Instance(), first);
    // Registered while the first world exists. The last dispatch in this test shows that the entry
    // is still there after that world has ended.
    first->RegisterClientEventListener(kType, &a);
  }
  engine::World next;
  EXPECT_EQ(EventManager::Instance(), first);
  EXPECT_EQ(GlobalObjectManager::RetainedGlobalObjectCount(), 1u);
  Dispatch(kType);
  EXPECT_EQ(calls, (Calls{"A:SetTimer"}));
}

// Releasing one bus and releasing the registry are different steps. The first only makes the next
// access build a new bus; the second also drops the registry's hold on both.
TEST_F(BusTest, ReleasingTheBusMakesAFreshOneOnTheNextAccess) {
  Register(kType, a);
  EventManager::Instance()->Release();
  // This access already creates the second bus, which is why the count below is 2.
  EXPECT_FALSE(bus().HasList(kType));
  // The released bus stays retained until the registry lets go of it.
  EXPECT_EQ(GlobalObjectManager::RetainedGlobalObjectCount(), 2u);
  Register(kType, b);
  GlobalObjectManager::Release();
  // Must be read before the next line, because bus() there creates and retains another bus.
  EXPECT_EQ(GlobalObjectManager::RetainedGlobalObjectCount(), 0u);
  EXPECT_FALSE(bus().HasList(kType));
}

}  // namespace
