// Animator: transitions (triggers, exit times, any state), trigger life, speed, events, the
// frame it advances in, and controllers read from JSON.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

using namespace engine;

namespace {

// A quarter second is exact in binary, so four frames make one second of clip to the bit.
constexpr float kStep = 0.25f;

// Takes every animation event and can act on one.
class EventSink : public Behaviour {
 public:
  std::vector<std::string> calls;  // "method(argument)"
  // Optional hook that runs after the call is recorded. Tests use it to change the animator from
  // inside an event.
  std::function<void(std::string_view)> onEvent;
  bool ReceiveMessage(std::string_view method, std::string_view argument) override {
    calls.push_back(std::string(method) + "(" + std::string(argument) + ")");
    if (onEvent) onEvent(method);
    // True tells the animator that the event was taken, so no warning about a missing receiver is
    // due.
    return true;
  }
  int Count(std::string_view method) const {
    int n = 0;
    // Entries look like "Step(left)". Searching for "Step(" at position 0 counts that method with
    // whatever argument, but not a longer name that merely begins with "Step".
    for (const auto& c : calls)
      if (c.rfind(std::string(method) + "(", 0) == 0) ++n;
    return n;
  }
};

// Runs a callback in Update and records the animator's state in LateUpdate.
class Driver : public Behaviour {
 public:
  std::function<void()> onUpdate;
  // Has to be set before the first tick, since LateUpdate dereferences it without a check.
  Animator* animator = nullptr;
  std::vector<std::string> lateStates;
  void Update() override {
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override { lateStates.push_back(animator->GetCurrentStateName()); }
};

class AnimatorTest : public ::testing::Test {
 protected:
  World world;
  // The animator and the sink sit on the same object, which is how the animator's events reach
  // ReceiveMessage. As these are references into world, world has to be declared first.
  GameObject& object = world.CreateObject("Seeker");
  Animator& animator = object.AddComponent<Animator>();
  EventSink& sink = object.AddComponent<EventSink>();

  // Takes the controller by value, so a test can go on changing its own copy and call Use again. A
  // failed ASSERT here returns from this helper, not from the test that called it.
  void Use(AnimatorController c) { ASSERT_TRUE(animator.SetController(std::make_shared<AnimatorController>(std::move(c)))); }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) world.Tick(kStep);
  }
  // The frame (1-based) in which the state first differs from `from`, or 0 within `limit` frames.
  int FrameLeaving(const std::string& from, int limit = 20) {
    for (int frame = 1; frame <= limit; ++frame) {
      // The tick comes before the check, so a state left in the very first step gives 1, and 0
      // stays free to mean that it was not left.
      world.Tick(kStep);
      if (animator.GetCurrentStateName() != from) return frame;
    }
    return 0;
  }
};

TEST_F(AnimatorTest, StartsInTheEntryStateOrTheFirst) {
  AnimatorController c;
  c.AddState("Idle");
  c.AddState("Walk");
  Use(c);
  EXPECT_EQ(animator.GetCurrentStateName(), "Idle");
  // With entry empty the first state added was used. Setting a controller again starts over from
  // the entry state, now Walk.
  c.entry = "Walk";
  Use(c);
  EXPECT_TRUE(animator.IsName("Walk"));
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Walk"));
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(1).name, "");  // only layer 0 exists
}

struct ExitCase {
  const char* what;
  bool loop;
  float exitTime;
  int triggerBeforeFrame;  // 0: the transition has no trigger
  // Frames count from 1. The clip is one second long, so its normalized time after frame f is f
  // times 0.25.
  int expectedFrame;
};

class ExitTimeTest : public AnimatorTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTimeTest, LeavesInTheFrameTheConditionsFirstHold) {
  const ExitCase& c = GetParam();
  AnimatorController ctl;
  auto& attack = ctl.AddState("Attack", 1.f, c.loop);
  // On makes a transition that needs both the trigger and the exit time, Then one that needs the
  // exit time alone.
  if (c.triggerBeforeFrame) attack.On("Go", "Walk", c.exitTime);
  else attack.Then("Walk", c.exitTime);
  ctl.AddState("Walk");
  Use(ctl);
  int frame = 0;
  for (int f = 1; f <= 20 && !frame; ++f) {
    // Set before the tick, so a trigger for frame 4 arrives when three frames have passed, at time
    // 0.75.
    if (f == c.triggerBeforeFrame) animator.SetTrigger("Go");
    world.Tick(kStep);
    if (!animator.IsName("Attack")) frame = f;
  }
  EXPECT_EQ(frame, c.expectedFrame) << c.what;
}

// Worked from time = frame x 0.25: 1.0 is reached in frame 4, 0.5 in frame 2 and 2.0 in frame 8.
// With the trigger set at 0.75, the looping clip has missed 0.5 in this pass, so it goes through
// 1.0 and 1.25 and leaves at 1.5, in frame 6. The one-pass clip triggered before frame 5 is
// already past 0.5 and leaves in that same frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExitTimeTest,
    ::testing::Values(
        ExitCase{"one-pass clip at its end", false, 1.f, 0, 4},
        ExitCase{"looping clip halfway", true, 0.5f, 0, 2},
        ExitCase{"looping clip after two passes", true, 2.f, 0, 8},
        ExitCase{"exit time 0 leaves in the first frame", true, 0.f, 0, 1},
        // Trigger set at 0.75 of the first pass: a looping exit time below 1 waits for 1.5.
        ExitCase{"trigger late for this pass waits for the next", true, 0.5f, 4, 6},
        ExitCase{"trigger early waits for the exit time", true, 0.5f, 1, 2},
        // A clip that does not loop holds its exit time once passed.
        ExitCase{"one-pass clip past its exit time goes at once", false, 0.5f, 5, 5}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionConsumesIt) {
  AnimatorController c;
  c.AddState("Idle").On("Go", "Run");
  c.AddState("Run").On("Stop", "Idle");
  Use(c);
  // Play changes the state directly, without a trigger or a tick, so "Go" below is set while Run
  // is current.
  animator.Play("Run");
  // The name is known to the controller through Idle's transition, so it is accepted and kept
  // rather than warned about.
  animator.SetTrigger("Go");  // nothing leaves Run on "Go"
  Ticks(10);
  EXPECT_TRUE(animator.IsName("Run"));
  EXPECT_TRUE(animator.IsTriggerSet("Go"));

  animator.SetTrigger("Stop");
  Ticks(1);  // Run -> Idle consumes "Stop" only
  EXPECT_TRUE(animator.IsName("Idle"));
  EXPECT_FALSE(animator.IsTriggerSet("Stop"));
  EXPECT_TRUE(animator.IsTriggerSet("Go"));
  Ticks(1);  // the waiting "Go" is taken now
  EXPECT_TRUE(animator.IsName("Run"));
  EXPECT_FALSE(animator.IsTriggerSet("Go"));
  // Idle would be entered again only through "Stop", so staying in Run shows that neither trigger
  // was left over.
  Ticks(5);
  EXPECT_TRUE(animator.IsName("Run"));  // consumed: it does not fire twice
}

TEST_F(AnimatorTest, ResetTriggerClearsAWaitingTrigger) {
  AnimatorController c;
  // The exit time of 1 keeps "Go" waiting in Idle for four frames, which leaves room to withdraw
  // it.
  c.AddState("Idle").On("Go", "Run", 1.f);
  c.AddState("Run");
  Use(c);
  animator.SetTrigger("Go");
  // Two frames bring the clip to 0.5, short of the exit time, so the trigger is still unused when
  // it is reset.
  Ticks(2);
  animator.ResetTrigger("Go");
  // Goes on to time 2.0, past the exit time twice. A trigger that was still set would have led to
  // Run.
  Ticks(6);
  EXPECT_TRUE(animator.IsName("Idle"));
}

TEST_F(AnimatorTest, OneTransitionPerFrame) {
  AnimatorController c;
  c.AddState("A").On("Next", "B");
  c.AddState("B").On("Next2", "C");
  c.AddState("C");
  Use(c);
  animator.SetTrigger("Next");
  // Both triggers are ready before the first tick. B's own condition already holds when B is
  // entered, yet it has to wait for the next frame.
  animator.SetTrigger("Next2");
  Ticks(1);
  EXPECT_TRUE(animator.IsName("B"));
  Ticks(1);
  EXPECT_TRUE(animator.IsName("C"));
}

TEST_F(AnimatorTest, AnyStateTransitionsLeaveEveryStateAndComeFirst) {
  AnimatorController c;
  c.AddState("Idle").On("Walk", "Walk");
  c.AddState("Walk");
  c.AddState("Dead", 1.f, false);
  // The last argument is toSelf: false keeps this transition from applying while Dead is the
  // current state.
  c.AnyState("Die", "Dead", false);
  Use(c);

  animator.SetTrigger("Walk");
  animator.SetTrigger("Die");
  Ticks(1);
  EXPECT_TRUE(animator.IsName("Dead"));  // any state before the state's own
  // The transition that lost leaves its trigger untouched, because a trigger is cleared just by
  // the transition that uses it.
  EXPECT_TRUE(animator.IsTriggerSet("Walk"));

  // Without toSelf, an any-state transition does not re-enter: the trigger waits.
  Ticks(2);
  // Dead was entered at time 0, so two frames later this is 0.5. A restart would put the time back
  // to 0, while staying brings it to 0.75, which is what the comparison below tells apart.
  const float before = animator.normalizedTime();
  animator.SetTrigger("Die");
  Ticks(1);
  EXPECT_TRUE(animator.IsName("Dead"));
  EXPECT_TRUE(animator.IsTriggerSet("Die"));
  EXPECT_GT(animator.normalizedTime(), before);

  // From another state it works again.
  animator.Play("Walk");
  // No new SetTrigger is needed: the "Die" that waited while in Dead is taken as soon as another
  // state is current.
  Ticks(1);
  EXPECT_TRUE(animator.IsName("Dead"));
  EXPECT_FALSE(animator.IsTriggerSet("Die"));
}

TEST_F(AnimatorTest, AnyStateToSelfRestartsTheState) {
  AnimatorController c;
  c.AddState("ClothChange", 2.f);
  // toSelf is true, so the trigger restarts the state even while it is already playing.
  c.AnyState("ClothChange", "ClothChange", true);
  Use(c);
  Ticks(3);
  // Three frames are 0.75 s of a 2 s clip: 0.75 / 2 = 0.375.
  EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.375f);
  animator.SetTrigger("ClothChange");
  Ticks(1);
  EXPECT_TRUE(animator.IsName("ClothChange"));
  // The frame that takes the transition leaves the new state at exactly 0; the rest of the step is
  // not carried over.
  EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.f);
  EXPECT_FALSE(animator.IsTriggerSet("ClothChange"));
}

TEST_F(AnimatorTest, SpeedZeroFreezesTimeEventsAndTransitions) {
  AnimatorController c;
  // The three calls chain on the same state. Time, event and exit could each break the freeze, so
  // the state has one of every kind: a trigger without exit time, an event at 0.5 and an exit at
  // 1.
  c.AddState("Walk").On("Win", "Win").Event(0.5f, "Step").Then("Idle", 1.f);
  c.AddState("Win");
  c.AddState("Idle");
  Use(c);
  Ticks(1);
  animator.speed = 0.f;
  animator.SetTrigger("Win");
  // Twelve frames would be three passes at normal speed, enough to fire the event and reach the
  // exit. Even "Win", which waits for no time at all, must not be taken.
  Ticks(12);
  EXPECT_TRUE(animator.IsName("Walk"));
  EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.25f);
  EXPECT_EQ(sink.Count("Step"), 0);
  EXPECT_TRUE(animator.IsTriggerSet("Win"));

  animator.speed = 1.f;
  // The trigger survived the freeze and is taken in the first frame that moves again.
  Ticks(1);
  EXPECT_TRUE(animator.IsName("Win"));
}

TEST_F(AnimatorTest, SpeedAndStateSpeedScaleTime) {
  AnimatorController c;
  // AddState returns the state by reference, so the speed is set on the one inside the controller.
  c.AddState("Run", 2.f).speed = 2.f;  // one pass a second at animator speed 1
  Use(c);
  animator.speed = 0.5f;
  Ticks(4);
  // The speeds multiply: 1 s of game time x 0.5 x 2 is 1 s of clip, half of its 2 s length.
  EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.5f);
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesToo) {
  AnimatorController c;
  c.AddState("Walk").Then("Idle", 0.5f);
  c.AddState("Idle");
  Use(c);
  world.time().setTimeScale(0.f);
  // Ten frames would be 2.5 s at normal scale, far past the exit at 0.5.
  Ticks(10);
  EXPECT_TRUE(animator.IsName("Walk"));
}

TEST_F(AnimatorTest, EventsFireOncePerPass) {
  AnimatorController c;
  // The later event is defined first on purpose. The calls checked below come in the order of
  // their time in the clip, not in the order of definition.
  c.AddState("Walk").Event(0.5f, "Step", "left").Event(0.f, "Begin");
  Use(c);
  Ticks(12);  // three passes: time 0 .. 3
  EXPECT_EQ(sink.Count("Step"), 3);
  // 0 is passed at the start and at the end of each pass (1, 2, 3).
  EXPECT_EQ(sink.Count("Begin"), 4);
  EXPECT_EQ(sink.calls.front(), "Begin()");
  EXPECT_EQ(sink.calls[1], "Step(left)");
}

TEST_F(AnimatorTest, EventOfAOnePassStateFiresOnceAndAtMostOnceAFrame) {
  AnimatorController c;
  // The event sits on the very end of a clip that does not loop. The time stays past that point
  // for the rest of the 20 frames, so firing on "time reached" instead of "time passed" would
  // repeat it.
  c.AddState("Attack", 1.f, false).Event(1.f, "Set_Attack");
  c.AddState("Walk", 0.01f).Event(0.5f, "Step");
  Use(c);
  Ticks(20);
  EXPECT_EQ(sink.Count("Set_Attack"), 1);

  animator.Play("Walk");  // 25 passes a frame
  Ticks(3);
  // 0.25 s steps over a 0.01 s clip pass the event 25 times a frame. It still fires once per
  // frame, so three frames give 3 calls and not 75.
  EXPECT_EQ(sink.Count("Step"), 3);
}

TEST_F(AnimatorTest, AnEventAndTheExitOfTheSameFrameBothHappen) {
  AnimatorController c;
  // The event and the exit share time 1, which frame 4 reaches. Leaving the state must not swallow
  // the event.
  c.AddState("WalkAndAtteck", 1.f, false).Event(1.f, "Set_Attack").Then("Walk", 1.f);
  c.AddState("Walk");
  Use(c);
  EXPECT_EQ(FrameLeaving("WalkAndAtteck"), 4);
  EXPECT_EQ(sink.Count("Set_Attack"), 1);
}

TEST_F(AnimatorTest, AnEventThatChangesTheStateEndsTheStep) {
  AnimatorController c;
  // Two events and the exit all fall on 0.5, in frame 2. The first event changes the state, so
  // what is left of the step belongs to a state that is no longer current.
  c.AddState("A").Event(0.5f, "Jump").Event(0.5f, "Late").Then("B", 0.5f);
  c.AddState("B");
  c.AddState("C");
  Use(c);
  sink.onEvent = [&](std::string_view m) {
    // Play is called from inside the animator's own step, so the animator has to notice the change
    // after each event it sends.
    if (m == "Jump") animator.Play("C");
  };
  Ticks(2);
  EXPECT_TRUE(animator.IsName("C"));  // not B: the exit of A was dropped with the step
  EXPECT_EQ(sink.Count("Late"), 0);
}

TEST_F(AnimatorTest, EventWithoutReceiverWarnsOnceAndAThrowingReceiverIsLogged) {
  // A world of its own, because the fixture's object carries an EventSink that would take the
  // event.
  World w;
  auto& go = w.CreateObject("Panel");
  auto& a = go.AddComponent<Animator>();
  AnimatorController c;
  c.AddState("Show", 1.f).Event(0.5f, "DeActive");
  ASSERT_TRUE(a.SetController(std::make_shared<AnimatorController>(c)));
  LogCapture log;
  // Three passes go by the event three times, but the missing receiver is reported once, not once
  // per pass.
  for (int i = 0; i < 12; ++i) w.Tick(kStep);
  EXPECT_EQ(log.CountContaining("no behaviour takes the event 'DeActive'"), 1);

  class Thrower : public Behaviour {
   public:
    bool ReceiveMessage(std::string_view, std::string_view) override { throw std::runtime_error("boom"); }
  };
  // Added before the second receiver, so it is asked first and its exception is what could keep
  // the event from the other one.
  go.AddComponent<Thrower>();
  auto& after = go.AddComponent<EventSink>();
  log.Clear();
  // Four frames are one more pass, which crosses 0.5 once: hence a single error and a single call.
  for (int i = 0; i < 4; ++i) w.Tick(kStep);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(after.Count("DeActive"), 1);  // the next behaviour still got it
}

TEST_F(AnimatorTest, ATriggerSetInUpdateIsTakenBeforeLateUpdate) {
  AnimatorController c;
  c.AddState("Idel");
  c.AddState("RunPlayer");
  // With toSelf false, a trigger set again while its state is current does not restart the state.
  c.AnyState("RunPlayer", "RunPlayer", false).AnyState("Idel", "Idel", false);
  // The driver is made after the animator, and before it: the order must not matter.
  for (bool driverFirst : {false, true}) {
    World w;
    auto& go = w.CreateObject("Player");
    Driver* d = driverFirst ? &go.AddComponent<Driver>() : nullptr;
    auto& a = go.AddComponent<Animator>();
    if (!d) d = &go.AddComponent<Driver>();
    ASSERT_TRUE(a.SetController(std::make_shared<AnimatorController>(c)));
    d->animator = &a;
    // The trigger is set in Update and the state is read in LateUpdate of the same frame, so the
    // animator has to advance between the two, whichever component was added first.
    d->onUpdate = [&] {
      if (!a.IsName("RunPlayer")) a.SetTrigger("RunPlayer");
    };
    w.Tick(kStep);
    // One tick gives one entry. If the animator moved along with the other Updates, the order with
    // the animator first would still show "Idel" here.
    EXPECT_EQ(d->lateStates, std::vector<std::string>{"RunPlayer"}) << driverFirst;
  }
}

TEST_F(AnimatorTest, DisablingResetsToTheEntryStateAndClearsTriggers) {
  AnimatorController c;
  c.AddState("Idel").On("RunPlayer", "RunPlayer");
  // The exit time of 1 keeps the trigger "Idel" waiting, so that there is something to clear when
  // the object is switched off.
  c.AddState("RunPlayer").On("Idel", "Idel", 1.f);
  Use(c);
  animator.SetTrigger("RunPlayer");
  // Frame 1 enters RunPlayer at time 0 and frame 2 brings it to 0.25.
  Ticks(2);
  animator.SetTrigger("Idel");
  ASSERT_TRUE(animator.IsName("RunPlayer"));
  object.SetActive(false);
  Ticks(4);  // an inactive animator does not advance
  object.SetActive(true);
  EXPECT_TRUE(animator.IsName("Idel"));
  // Time 0 tells a reset from an ordinary transition to Idel followed by some frames of playing.
  EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.f);
  EXPECT_FALSE(animator.IsTriggerSet("Idel"));

  animator.SetTrigger("RunPlayer");
  animator.setEnabled(false);
  // No tick lies in between: switching the component itself off and on is enough to clear the
  // trigger.
  animator.setEnabled(true);
  EXPECT_FALSE(animator.IsTriggerSet("RunPlayer"));
}

TEST_F(AnimatorTest, UnknownTriggerAndStateAreWarnedNotFollowed) {
  AnimatorController c;
  c.AddState("Idel").On("RunPlayer", "RunPlayer");
  c.AddState("RunPlayer");
  Use(c);
  LogCapture log;
  // The name is spelled unlike the state "Idel" and is no trigger here either. Three calls give
  // one warning, so code that sets a wrong name each frame does not flood the log.
  for (int i = 0; i < 3; ++i) animator.SetTrigger("Idle");
  EXPECT_EQ(log.CountContaining("no trigger named 'Idle'"), 1);
  EXPECT_FALSE(animator.IsTriggerSet("Idle"));
  animator.Play("Nowhere");
  EXPECT_EQ(log.CountContaining("no state named 'Nowhere'"), 1);
  // A failed Play leaves the current state as it was.
  EXPECT_TRUE(animator.IsName("Idel"));
}

TEST_F(AnimatorTest, AnUnsoundControllerIsRefusedWithOneLine) {
  AnimatorController c;
  // "Missing" is not added as a state. That is found when the controller is set, not when the
  // trigger would fire.
  c.AddState("Idle").On("Go", "Missing");
  LogCapture log;
  EXPECT_FALSE(animator.SetController(std::make_shared<AnimatorController>(c)));
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(log.CountContaining("unknown state 'Missing'"), 1);
  // The animator had no controller before and still has none, so there is no state to name.
  EXPECT_EQ(animator.GetCurrentStateName(), "");
  Ticks(2);  // no controller: nothing happens, nothing breaks
  animator.SetTrigger("Go");
  EXPECT_EQ(log.CountContaining("has no controller"), 1);
}

// ---- JSON ----

constexpr const char* kSeeker = R"({
  "name": "seeker",
  "entry": "Idle",
  "states": [
    { "name": "Walk", "length": 1.0,
      "transitions": [ { "to": "WalkAndAtteck", "trigger": "WalkAndAtteck" } ] },
    { "name": "Idle", "length": 2.0 },
    { "name": "WalkAndAtteck", "length": 0.5, "loop": false,
      "events": [ { "time": 1.0, "method": "Set_Attack" } ],
      "exitTime": 1.0, "next": "Walk" },
    { "name": "Win", "loop": false, "speed": 0.5 }
  ],
  "anyState": [
    { "to": "Walk", "trigger": "Walk", "toSelf": false },
    { "to": "Idle", "trigger": "Idle", "toSelf": false },
    { "to": "Win", "trigger": "Win" }
  ]
})";

TEST_F(AnimatorTest, FromJsonReadsAControllerThatPlays) {
  auto c = AnimatorController::FromJsonText(kSeeker, "seeker.json");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->name, "seeker");
  // ASSERT rather than EXPECT, because the states are indexed below.
  ASSERT_EQ(c->states.size(), 4u);
  EXPECT_FALSE(c->states[2].loop);
  EXPECT_FLOAT_EQ(c->states[3].speed, 0.5f);
  // "Win" gives no length in the text, so it gets 1.
  EXPECT_FLOAT_EQ(c->states[3].length, 1.f);  // defaults
  Use(*c);
  // The entry wins over the order in the text, where Walk comes first.
  EXPECT_TRUE(animator.IsName("Idle"));

  animator.SetTrigger("Walk");
  Ticks(1);
  // WalkAndAtteck can be reached only from Walk, so Walk has to be entered in a frame of its own
  // first.
  animator.SetTrigger("WalkAndAtteck");
  Ticks(1);
  ASSERT_TRUE(animator.IsName("WalkAndAtteck"));
  // Each frame adds 0.25 / 0.5 = 0.5, so the end and its event are reached in the second frame.
  EXPECT_EQ(FrameLeaving("WalkAndAtteck"), 2);  // 0.5 s clip
  EXPECT_TRUE(animator.IsName("Walk"));
  EXPECT_EQ(sink.Count("Set_Attack"), 1);
}

struct BadJson {
  const char* text;
  const char* fragment;  // expected in the error line
};

class FromJsonBadTest : public ::testing::TestWithParam<BadJson> {};

// Loading stops with a single report: a null controller and one line that names the source and the
// fault.
TEST_P(FromJsonBadTest, GivesNothingAndOneErrorLine) {
  LogCapture log;
  auto c = AnimatorController::FromJsonText(GetParam().text, "bad.json");
  EXPECT_FALSE(c);
  // Has to be an ASSERT, since entries()[0] is read right after it.
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].level, LogLevel::Error);
  EXPECT_NE(log.entries()[0].text.find("animator controller bad.json: "), std::string::npos);
  EXPECT_NE(log.entries()[0].text.find(GetParam().fragment), std::string::npos) << log.entries()[0].text;
}

// Misspelled or misplaced keys are errors instead of being skipped: "exitime" is refused, and so
// is "toSelf" outside "anyState". Numbers are checked against their range and names against the
// states that exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, FromJsonBadTest,
    ::testing::Values(
        BadJson{R"({"states": [)", "not valid JSON"},
        BadJson{R"([1, 2])", "must be an object"},
        BadJson{R"({"name": "x"})", "needs \"states\""},
        BadJson{R"({"states": []})", "no states"},
        BadJson{R"({"states": {"name": "A"}})", "\"states\" must be an array"},
        BadJson{R"({"states": [{"length": 1}]})", "needs \"name\""},
        BadJson{R"({"states": [{"name": 3}]})", "\"name\" must be a string"},
        BadJson{R"({"states": [{"name": "A", "exitime": 1, "next": "A"}]})", "unknown key 'exitime'"},
        BadJson{R"({"states": [{"name": "A", "length": 0}]})", "length must be above 0"},
        BadJson{R"({"states": [{"name": "A", "length": "1"}]})", "\"length\" must be a number"},
        BadJson{R"({"states": [{"name": "A", "loop": 1}]})", "must be true or false"},
        BadJson{R"({"states": [{"name": "A"}, {"name": "A"}]})", "repeats a name"},
        BadJson{R"({"states": [{"name": "A", "next": "B"}]})", "unknown state 'B'"},
        BadJson{R"({"states": [{"name": "A", "exitTime": 0.5}]})", "\"exitTime\" without \"next\""},
        BadJson{R"({"states": [{"name": "A", "transitions": [{"to": "A"}]}]})", "neither a trigger nor an exit time"},
        BadJson{R"({"states": [{"name": "A", "transitions": [{"to": "A", "trigger": "t", "toSelf": true}]}]})",
                "unknown key 'toSelf'"},
        BadJson{R"({"states": [{"name": "A", "events": [{"time": 1.5, "method": "M"}]}]})", "within 0..1"},
        BadJson{R"({"states": [{"name": "A", "events": [{"time": 0.5}]}]})", "needs \"method\""},
        BadJson{R"({"states": [{"name": "A", "events": [{"method": "M"}]}]})", "needs \"time\""},
        BadJson{R"({"states": [{"name": "A"}], "entry": "B"})", "entry state 'B'"},
        BadJson{R"({"states": [{"name": "A"}], "anyState": [{"to": "Z", "trigger": "t"}]})",
                "any-state transition 0 goes to unknown state 'Z'"},
        BadJson{R"({"states": [{"name": "A", "transitions": [{"to": "A", "exitTime": -1}]}]})", "bad exit time"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
