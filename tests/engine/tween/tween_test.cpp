// Tweens: eases, loops, timing, completion, killing, destroyed targets and every target kind.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

// Thirty of these steps make 0.5 s, which is why many tests below expect a 0.5 s tween to end in
// frame 30.
constexpr float kStep = 1.f / 60.f;
constexpr float kPi = std::numbers::pi_v<float>;

// Shared fixture: one world with one object at the origin. The order of the members matters,
// because obj and t are references initialised from world, and members are initialised in the
// order they are declared.
struct TweenTest : ::testing::Test {
  World world;
  GameObject& obj = world.CreateObject("Obj");
  Transform& t = obj.transform();

  float X() const { return obj.transform().localPosition().x; }
  void Run(int frames, float dt = kStep) {
    for (int i = 0; i < frames; ++i) world.Tick(dt);
  }
};

// ---- eases -------------------------------------------------------------------------------

struct EaseCase {
  const char* name;
  std::optional<Ease> ease;  // none: the default
  float duration;
  int frames;  // of 0.25 s
  float expected;  // of a 0 -> 10 tween, from the curve's own formula
  friend void PrintTo(const EaseCase& c, std::ostream* os) { *os << c.name; }
};

class EaseTable : public TweenTest, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(EaseTable, ValueAfterFrames) {
  const EaseCase& c = GetParam();
  Tween tw = TweenLocalX(t, 10.f, c.duration);
  // A case without an ease leaves the tween untouched, so the first row of the table really checks
  // the built-in default and not an explicit OutQuad.
  if (c.ease) tw.SetEase(*c.ease);
  Run(c.frames, 0.25f);
  EXPECT_NEAR(X(), c.expected, 1e-4f) << c.name;
}

// Progress is frames x 0.25 / duration. The default case is at 0.25 and gives 10 x (1 - 0.5625) =
// 4.375. Out-back at 0.75 gives about 10.64, beyond the target. Out-bounce lasts 2.75 s so that 1
// s is progress 1 / 2.75, exactly where the ball first touches the target. Flash is at its target
// at one third of the way and back at the start at two thirds.
INSTANTIATE_TEST_SUITE_P(
    Curves, EaseTable,
    ::testing::Values(
        EaseCase{"default is out-quad", std::nullopt, 1.f, 1, 10.f * (1.f - 0.75f * 0.75f)},
        EaseCase{"linear", Ease::Linear, 1.f, 1, 2.5f},
        EaseCase{"in-quad", Ease::InQuad, 1.f, 1, 10.f * 0.0625f},
        EaseCase{"in-cubic", Ease::InCubic, 1.f, 2, 10.f * 0.125f},
        EaseCase{"out-sine", Ease::OutSine, 1.f, 1, 10.f * std::sin(kPi / 8.f)},
        EaseCase{"in-out-sine midway", Ease::InOutSine, 1.f, 2, 5.f},
        EaseCase{"out-back overshoots", Ease::OutBack, 1.f, 3,
                 10.f * (1.f + 2.70158f * std::pow(-0.25f, 3.f) + 1.70158f * 0.0625f)},
        EaseCase{"in-out-bounce midway", Ease::InOutBounce, 1.f, 2, 5.f},
        EaseCase{"out-bounce first landing", Ease::OutBounce, 2.75f, 4, 10.f},
        EaseCase{"flash reaches the target", Ease::Flash, 3.f, 4, 10.f * (1.f - std::cos(kPi)) / 2.f},
        EaseCase{"flash falls back to the start", Ease::Flash, 1.5f, 4, 0.f},
        EaseCase{"any ease ends on its target", Ease::InExpo, 1.f, 4, 10.f}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "in-quad" is turned into
      // "in_quad". Two case names that differ only in punctuation would clash.
      std::string n = info.param.name;
      for (char& ch : n) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(EaseValue, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::Flash); ++e) {
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), 0.f), 0.f) << e;
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), 1.f), 1.f) << e;
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), -3.f), 0.f) << e;
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), 7.f), 1.f) << e;
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), std::nanf("")), 0.f) << e;
  }
}

// ---- loops -------------------------------------------------------------------------------

struct LoopCase {
  const char* name;
  LoopType type;
  int count;
  std::vector<float> values;  // x after each 0.25 s frame of a 1 s linear 0 -> 10 tween
  friend void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }
};

class LoopTable : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopTable, PlaysEveryLoopAndCompletesOnceAtTheEnd) {
  const LoopCase& c = GetParam();
  int completions = 0;
  // Frame in which the first completion was seen, counted from 1; -1 until then.
  int completedAt = -1;
  Tween tw = TweenLocalX(t, 10.f, 1.f).SetEase(Ease::Linear).SetLoops(c.count, c.type).OnComplete([&] {
    ++completions;
  });
  for (std::size_t f = 0; f < c.values.size(); ++f) {
    world.Tick(0.25f);
    EXPECT_NEAR(X(), c.values[f], 1e-4f) << c.name << " frame " << f + 1;
    if (completions == 1 && completedAt < 0) completedAt = static_cast<int>(f + 1);
  }
  // Two more seconds of play, long enough for a finished tween to show a second completion or a
  // drift from its last value.
  Run(8, 0.25f);
  EXPECT_EQ(completions, 1) << c.name;
  EXPECT_EQ(completedAt, static_cast<int>(c.values.size())) << c.name;
  EXPECT_NEAR(X(), c.values.back(), 1e-4f) << c.name << ": stays where it ended";
  EXPECT_FALSE(tw.IsActive());
}

// A loop boundary belongs to the next loop. In "restart twice" the fourth frame is at exactly 1 s
// and reads 0, the start of loop two, and not 10. Only the final boundary shows the end value.
// With yoyo the boundary reads the same from both sides, so an even count ends at 0 and an odd one
// at 10.
INSTANTIATE_TEST_SUITE_P(
    Loops, LoopTable,
    ::testing::Values(
        LoopCase{"once", LoopType::Restart, 1, {2.5f, 5.f, 7.5f, 10.f}},
        LoopCase{"zero means once", LoopType::Yoyo, 0, {2.5f, 5.f, 7.5f, 10.f}},
        LoopCase{"restart twice", LoopType::Restart, 2, {2.5f, 5.f, 7.5f, 0.f, 2.5f, 5.f, 7.5f, 10.f}},
        LoopCase{"yoyo twice ends at the start", LoopType::Yoyo, 2, {2.5f, 5.f, 7.5f, 10.f, 7.5f, 5.f, 2.5f, 0.f}},
        LoopCase{"yoyo three times ends at the target", LoopType::Yoyo, 3,
                 {2.5f, 5.f, 7.5f, 10.f, 7.5f, 5.f, 2.5f, 0.f, 2.5f, 5.f, 7.5f, 10.f}}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// Both -1 and -7 are tried, since a negative count of either size means endless. 3000 frames are
// 50 s, or about a hundred plays of 0.5 s.
TEST_F(TweenTest, EndlessLoopNeverCompletes) {
  int completions = 0;
  Tween restart = TweenLocalX(t, 10.f, 0.5f).SetLoops(-1, LoopType::Restart).OnComplete([&] { ++completions; });
  GameObject& other = world.CreateObject("Other");
  Tween yoyo =
      TweenScale(other.transform(), 2.f, 0.5f).SetLoops(-7, LoopType::Yoyo).OnComplete([&] { ++completions; });
  // Both start outside the 1 to 2 range of the scale, so the first frame replaces them.
  float low = 100.f, high = -100.f;
  for (int f = 0; f < 3000; ++f) {
    world.Tick(kStep);
    low = std::min(low, other.transform().localScale().x);
    high = std::max(high, other.transform().localScale().x);
    ASSERT_GE(X(), 0.f);
    ASSERT_LE(X(), 10.f);
  }
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(restart.IsActive());
  EXPECT_TRUE(yoyo.IsActive());
  EXPECT_NEAR(low, 1.f, 0.01f);  // back and forth over its whole range
  EXPECT_NEAR(high, 2.f, 0.01f);
}

// One tick can cross several loops. 1.25 s is 0.25 s into the backward play, so x is 10 - 2.5 =
// 7.5. The next tick passes the 3 s total by far, yet completes once and lands on 10, the end of
// an odd yoyo count.
TEST_F(TweenTest, LongFrameSkipsWholeLoops) {
  int completions = 0;
  TweenLocalX(t, 10.f, 1.f).SetEase(Ease::Linear).SetLoops(3, LoopType::Yoyo).OnComplete([&] { ++completions; });
  world.Tick(1.25f);  // into the backward second loop
  EXPECT_NEAR(X(), 7.5f, 1e-4f);
  world.Tick(5.f);
  EXPECT_EQ(completions, 1);
  EXPECT_NEAR(X(), 10.f, 1e-4f);
}

// ---- timing ------------------------------------------------------------------------------

TEST_F(TweenTest, StartValueIsReadAtTheFirstStep) {
  Tween tw = TweenLocalX(t, 10.f, 1.f).SetEase(Ease::Linear);
  t.setLocalPosition(Vec3(6.f, 1.f, 2.f));  // moved after creation, before the first step
  // Half of the way from 6 to 10 is 8. A start value read at creation would have been 0 and given
  // 5. The y and z set above must survive, as this tween writes x alone.
  world.Tick(0.5f);
  EXPECT_NEAR(X(), 8.f, 1e-4f);
  EXPECT_EQ(t.localPosition().y, 1.f);
  EXPECT_EQ(t.localPosition().z, 2.f);
}

class Starter : public Behaviour {
 public:
  std::function<void()> onFrame;
  int frame = 0;
  // -1 never matches, because frame is already 1 at the first comparison.
  int startAt = -1;
  void Update() override {
    if (++frame == startAt && onFrame) onFrame();
  }
};

// Takes pointers because the coroutine goes on after the call that made it has returned; what they
// point to must outlive the wait.
Routine MarkAfter(float seconds, int* frameOut, World* world) {
  co_yield Wait(seconds);
  *frameOut = static_cast<int>(world->time().frameCount());
}

// Both are started in Update of frame 3, and neither counts that frame: thirty steps from frame 4
// on end in frame 33. Game code can rely on a tween and a Wait of equal length finishing together.
TEST_F(TweenTest, TweenMadeInUpdateEndsWithARoutineWaitOfTheSameLength) {
  auto& host = obj.AddComponent<Starter>();
  int tweenDone = -1, routineDone = -1;
  host.startAt = 3;
  host.onFrame = [&] {
    TweenScale(t, 0.f, 0.5f).OnComplete([&] { tweenDone = static_cast<int>(world.time().frameCount()); });
    host.StartCoroutine(MarkAfter(0.5f, &routineDone, &world));
  };
  Run(40);
  EXPECT_EQ(routineDone, 33);
  EXPECT_EQ(tweenDone, 33);
}

// Unlike a tween made in a completion callback, one made before the tick takes the whole first
// step: 0.25 s of 1 s gives 2.5.
TEST_F(TweenTest, MadeBeforeTheFirstFrameAdvancesInIt) {
  TweenLocalX(t, 10.f, 1.f).SetEase(Ease::Linear);
  world.Tick(0.25f);
  EXPECT_NEAR(X(), 2.5f, 1e-4f);
}

// The new tween is alive after the tick that ran the callback, but it has not moved its target.
// Its first step comes in the next tick.
TEST_F(TweenTest, TweenMadeInACallbackStartsNextFrame) {
  GameObject& second = world.CreateObject("Second");
  second.transform().setLocalPosition(Vec3(2.f, 0.f, 0.f));
  Tween chained;
  TweenScale(t, 0.f, 0.5f).OnComplete([&] {
    chained = TweenLocalX(second.transform(), 10.f, 1.f).SetEase(Ease::Linear);
  });
  world.Tick(0.5f);
  ASSERT_TRUE(chained.IsActive());
  EXPECT_EQ(second.transform().localPosition().x, 2.f);
  world.Tick(0.25f);
  EXPECT_NEAR(second.transform().localPosition().x, 4.f, 1e-4f);  // 2 + 8 x 0.25
}

// A tween of zero length still needs a frame of its own, so a chain that restarts itself cannot
// hang the world inside one tick. Frame 1 writes 0 and makes the tween to 1, and so on; frame 5
// writes 4 and makes the tween to 5, hence five links but x at 4.
TEST_F(TweenTest, ZeroDurationChainAdvancesOneLinkPerFrame) {
  int links = 0;
  // The lambda captures itself by reference, so next must stay alive for as long as the world is
  // ticked.
  std::function<void()> next = [&] {
    ++links;
    TweenLocalX(t, static_cast<float>(links), 0.f).OnComplete(next);
  };
  TweenLocalX(t, 0.f, 0.f).OnComplete(next);
  Run(5);
  EXPECT_EQ(links, 5);
  EXPECT_EQ(X(), 4.f);
}

TEST_F(TweenTest, DelayHoldsTheStartAndTheStartValue) {
  TweenLocalX(t, 10.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
  world.Tick(0.25f);
  EXPECT_EQ(X(), 0.f);
  // Moving the target during the delay still counts, because the start is read when the delay is
  // over. From 2, a quarter of the remaining 8 gives 4.
  t.setLocalPosition(Vec3(2.f, 0.f, 0.f));
  world.Tick(0.5f);  // 0.25 s past the delay
  EXPECT_NEAR(X(), 4.f, 1e-4f);
}

// SetUpdate(true) puts a tween on unscaled time. With the time scale at 0, one second of frames
// finishes that one and leaves the other at its start, still alive. Once time runs again the
// scaled tween needs its full 0.5 s, and 31 frames leave one to spare.
TEST_F(TweenTest, UnscaledRunsWhileTimeIsStoppedAndScaledWaits) {
  GameObject& other = world.CreateObject("Other");
  int scaledDone = 0, unscaledDone = 0;
  TweenLocalX(t, 10.f, 0.5f).OnComplete([&] { ++scaledDone; });
  TweenLocalX(other.transform(), 10.f, 0.5f).SetUpdate(true).OnComplete([&] { ++unscaledDone; });
  world.time().setTimeScale(0.f);
  Run(60);
  EXPECT_EQ(X(), 0.f);
  EXPECT_EQ(scaledDone, 0);
  EXPECT_EQ(other.transform().localPosition().x, 10.f);
  EXPECT_EQ(unscaledDone, 1);
  world.time().setTimeScale(1.f);
  Run(31);
  EXPECT_EQ(scaledDone, 1);
}

// A tick of 0.5 s at half scale is 0.25 s for the scaled tween, giving 2.5, and the full 0.5 s for
// the unscaled one, giving 5.
TEST_F(TweenTest, HalfTimeScaleHalvesTheSpeedOfScaledTweensOnly) {
  GameObject& other = world.CreateObject("Other");
  TweenLocalX(t, 10.f, 1.f).SetEase(Ease::Linear);
  TweenLocalX(other.transform(), 10.f, 1.f).SetEase(Ease::Linear).SetUpdate(true);
  world.time().setTimeScale(0.5f);
  world.Tick(0.5f);
  EXPECT_NEAR(X(), 2.5f, 1e-4f);
  EXPECT_NEAR(other.transform().localPosition().x, 5.f, 1e-4f);
}

// ---- snapping ----------------------------------------------------------------------------

TEST_F(TweenTest, SnappingRoundsEveryWrittenValue) {
  GameObject& free = world.CreateObject("Free");
  TweenLocalX(t, 7.f, 1.f).SetEase(Ease::Linear).SetSnapping(true);
  TweenLocalX(free.transform(), 7.f, 1.f).SetEase(Ease::Linear);
  // The exact values are 1.4, 2.8, 4.2, 5.6 and 7. Rounding touches only what is written: if the
  // next step built on the rounded 1, the second frame would be 2.4 and give 2 instead of 3.
  const float snapped[] = {1.f, 3.f, 4.f, 6.f, 7.f};
  for (float expected : snapped) {
    world.Tick(0.2f);
    EXPECT_EQ(X(), expected);
  }
  EXPECT_NEAR(free.transform().localPosition().x, 7.f, 1e-4f);
  GameObject& mover = world.CreateObject("Mover");
  TweenPosition(mover.transform(), Vec3(3.f, -3.f, 10.f), 1.f).SetEase(Ease::Linear).SetSnapping(true);
  world.Tick(0.3f);  // (0.9, -0.9, 3)
  EXPECT_EQ(mover.transform().position(), Vec3(1.f, -1.f, 3.f));
}

// ---- completion and killing --------------------------------------------------------------

TEST_F(TweenTest, CompletesOnceInTheFrameItEnds) {
  // At 29 frames the tween is just short of 0.5 s, and frame 30 ends it. The callback sees
  // frameCount already at 30, so the count goes up before tweens are stepped. Killing with
  // completion afterwards must not call back again, and the finished tween no longer counts as
  // live.
  int completions = 0;
  std::int64_t frame = -1;
  Tween tw = TweenScale(t, 0.f, 0.5f).OnComplete([&] {
    ++completions;
    frame = world.time().frameCount();
  });
  Run(29);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(tw.IsActive());
  Run(1);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(frame, 30);
  EXPECT_EQ(t.localScale(), Vec3(0.f));
  EXPECT_FALSE(tw.IsActive());
  tw.Kill(true);
  Run(10);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(LiveTweenCount(world), 0);
}

// A plain Kill leaves the last written value, 2.5 after a quarter of the way, and neither jumps to
// the end nor calls back. Repeated kills on the dead handle do nothing.
TEST_F(TweenTest, KillStopsWhereItStandsWithoutCallback) {
  int completions = 0;
  Tween tw = TweenLocalX(t, 10.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
  world.Tick(0.25f);
  tw.Kill();
  EXPECT_FALSE(tw.IsActive());
  Run(10, 0.25f);
  EXPECT_NEAR(X(), 2.5f, 1e-4f);
  EXPECT_EQ(completions, 0);
  tw.Kill();
  tw.Kill(true);  // already dead: nothing
  EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, KillCompletingJumpsToTheEndAndCallsBackAtOnce) {
  int completions = 0;
  Tween tw = TweenLocalX(t, 10.f, 1.f).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completions; });
  world.Tick(0.25f);
  tw.Kill(true);
  // Checked before the next tick, because the callback runs inside Kill itself.
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(X(), 0.f);  // two yoyo plays end at the start
  Run(10);
  EXPECT_EQ(completions, 1);
}

// No tick has run, so Kill has to read the start value itself. Two yoyo plays end where they
// began, at 3; a start that was never read could not give that.
TEST_F(TweenTest, KillCompletingBeforeTheFirstStepStillReadsTheStart) {
  t.setLocalScale(Vec3(3.f));
  Tween tw = TweenScale(t, 1.f, 1.f).SetLoops(2, LoopType::Yoyo);
  tw.Kill(true);
  EXPECT_EQ(t.localScale(), Vec3(3.f));
}

TEST_F(TweenTest, DefaultHandleIsHarmless) {
  Tween none;
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(none.IsActive());
  none.Kill();
  none.Kill(true);
  // The setters must return a usable handle even when there is no tween, so that chaining works.
  // The FAIL shows up if the callback is ever kept and run.
  none.SetEase(Ease::Linear).SetLoops(3).OnComplete([] { FAIL(); });
  Run(3);
}

// empty() tells whether the handle was ever given a tween, IsActive() whether that tween still
// lives. The pattern "start it if empty" therefore starts once, and needs reset() to start again
// after the 0.1 s tween has ended.
TEST_F(TweenTest, StoredHandleKeepsSayingItHoldsATween) {
  Tween glow;
  if (glow.empty()) glow = TweenScale(t, 0.95f, 0.1f);
  Run(20);
  EXPECT_FALSE(glow.IsActive());
  EXPECT_FALSE(glow.empty());
  glow.reset();
  EXPECT_TRUE(glow.empty());
}

TEST(TweenHandle, OutlivesItsWorld) {
  Tween kept;
  {
    // The inner scope destroys the world while the endless tween is still running, so the handle
    // has to notice that its tween is gone.
    World world;
    GameObject& obj = world.CreateObject("Obj");
    kept = TweenScale(obj.transform(), 2.f, 5.f).SetLoops(-1);
    world.Tick(kStep);
    EXPECT_TRUE(kept.IsActive());
  }
  EXPECT_FALSE(kept.IsActive());
  kept.Kill(true);
  kept.SetEase(Ease::Linear);
}

TEST_F(TweenTest, KilledFromItsOwnCallbackRunsTheCallbackOnce) {
  int completions = 0;
  Tween tw;
  // tw is declared first and assigned here because the callback captures it by reference and kills
  // the very tween that is completing.
  tw = TweenScale(t, 0.f, 0.1f).OnComplete([&] {
    ++completions;
    tw.Kill();
    tw.Kill(true);
  });
  Run(20);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KilledFromAnotherCallbackInTheSameFrameNeverCompletes) {
  GameObject& b = world.CreateObject("B");
  GameObject& c = world.CreateObject("C");
  std::vector<std::string> calls;
  Tween tb, tc;
  // Tweens are stepped in the order they were made, so this callback runs before b gets its last
  // step in frame 30. Killing b here must cancel both its final write and its callback, although
  // it was due in the same pass.
  TweenScale(t, 0.f, 0.5f).OnComplete([&] {
    calls.push_back("a");
    tb.Kill();  // ends this frame too, later in the pass
    tc.Kill();  // has a long way to go
  });
  tb = TweenScale(b.transform(), 0.f, 0.5f).OnComplete([&] { calls.push_back("b"); });
  tc = TweenLocalX(c.transform(), 10.f, 2.f).SetEase(Ease::Linear).OnComplete([&] { calls.push_back("c"); });
  Run(30);
  const float cx = c.transform().localPosition().x;
  // More than 3 s, well past the 2 s that c would have needed.
  Run(200);
  EXPECT_EQ(calls, std::vector<std::string>{"a"});
  EXPECT_EQ(c.transform().localPosition().x, cx);
  EXPECT_NE(b.transform().localScale(), Vec3(0.f));  // b was stopped before its last step
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndOthersGoOn) {
  LogCapture log;
  // The error is expected, so it is kept out of the test output; LogCapture still records it. The
  // setting is global and is turned back on below.
  Log::SetStderrEnabled(false);
  GameObject& other = world.CreateObject("Other");
  bool otherDone = false;
  TweenScale(t, 0.f, 0.2f).OnComplete([] { throw std::runtime_error("boom"); });
  TweenScale(other.transform(), 0.f, 0.2f).OnComplete([&] { otherDone = true; });
  Run(20);
  Log::SetStderrEnabled(true);
  EXPECT_TRUE(otherDone);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(log.CountContaining("OnComplete of scale tween on 'Obj' threw: boom"), 1);
}

// ---- destroyed targets -------------------------------------------------------------------

class DestroyAt : public Behaviour {
 public:
  // Either pointer may be null. What is set is destroyed once, during Update of frame number "at",
  // which comes before tweens are stepped in that frame.
  GameObject* victim = nullptr;
  Component* part = nullptr;
  int at = 0, frame = 0;
  void Update() override {
    if (++frame != at) return;
    if (victim) world().Destroy(*victim);
    if (part) world().Destroy(*part);
  }
};

// The hardest moment for a destroy: Update of frame 30 removes the target just before the step
// that would complete the tween. The completion must be dropped, not delivered late.
TEST_F(TweenTest, TargetDestroyedInItsLastFrameDiesSilently) {
  GameObject& host = world.CreateObject("Host");
  auto& killer = host.AddComponent<DestroyAt>();
  killer.victim = &obj;
  killer.at = 30;  // the frame the 0.5 s tween would end, before step 7
  int completions = 0;
  Tween tw = TweenScale(t, 0.f, 0.5f).OnComplete([&] { ++completions; });
  Run(29);
  EXPECT_TRUE(tw.IsActive());
  Run(1);
  EXPECT_FALSE(tw.IsActive());
  Run(30);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(LiveTweenCount(world), 0);
}

// The handle reports inactive as soon as Destroy is called, although the object itself lasts until
// the end of the next frame.
TEST_F(TweenTest, DestroyPendingTargetIsNoLongerActive) {
  Tween tw = TweenScale(t, 0.f, 1.f);
  world.Tick(kStep);
  world.Destroy(obj);  // between frames: gone at the end of the next one
  EXPECT_FALSE(tw.IsActive());
  Run(3);
  tw.Kill(true);  // no target to write to: nothing happens
}

TEST_F(TweenTest, DestroyedComponentTargetDiesSilently) {
  auto& image = obj.AddComponent<Image>();
  image.setFillAmount(0.f);
  GameObject& host = world.CreateObject("Host");
  auto& killer = host.AddComponent<DestroyAt>();
  killer.part = &image;
  // Frame 5 of the twelve that 0.2 s takes. Only the Image goes; its object lives on, so the tween
  // must follow the component and not the object.
  killer.at = 5;
  int completions = 0;
  Tween tw = TweenFill(image, 1.f, 0.2f).OnComplete([&] { ++completions; });
  Run(30);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(tw.IsActive());
  EXPECT_EQ(obj.GetComponent<Image>(), nullptr);
}

TEST_F(TweenTest, ParentDestroyedTakesChildTweensWithIt) {
  GameObject& child = world.CreateObject("Child", &t);
  int completions = 0;
  Tween tw = TweenLocalX(child.transform(), 5.f, 0.1f).OnComplete([&] { ++completions; });
  world.Destroy(obj);
  Run(20);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(tw.IsActive());
}

// Deactivating the object neither pauses nor kills its tween: it reaches its end and calls back as
// usual.
TEST_F(TweenTest, InactiveTargetKeepsTweening) {
  obj.SetActive(false);
  int completions = 0;
  TweenScale(t, 0.f, 0.2f).OnComplete([&] { ++completions; });
  Run(20);
  EXPECT_EQ(t.localScale(), Vec3(0.f));
  EXPECT_EQ(completions, 1);
}

// ---- target kinds ------------------------------------------------------------------------

TEST_F(TweenTest, ScaleGoesUniformFromAnyStartingScale) {
  // Each axis runs from its own start to the one target, so at half time every axis is halved and
  // the proportions hold until all meet at 0.
  t.setLocalScale(Vec3(1.f, 2.f, 3.f));
  TweenScale(t, 0.f, 1.f).SetEase(Ease::Linear);
  world.Tick(0.5f);
  EXPECT_EQ(t.localScale(), Vec3(0.5f, 1.f, 1.5f));
  world.Tick(0.5f);
  EXPECT_EQ(t.localScale(), Vec3(0.f));
}

TEST_F(TweenTest, PositionTweenMovesTheWorldPositionUnderAParent) {
  t.setPosition(Vec3(100.f, 0.f, 0.f));
  GameObject& child = world.CreateObject("Child", &t);
  child.transform().setLocalPosition(Vec3(1.f, 0.f, 0.f));
  // The child starts at world x 100 + 1 = 101, so half way to 0 is 50.5. Ending at world 0 under a
  // parent at 100 means a local x of -100.
  TweenPosition(child.transform(), Vec3(0.f, 10.f, 0.f), 1.f).SetEase(Ease::Linear);
  world.Tick(0.5f);
  Vec3 p = child.transform().position();
  EXPECT_NEAR(p.x, 50.5f, 1e-3f);
  EXPECT_NEAR(p.y, 5.f, 1e-3f);
  world.Tick(0.5f);
  EXPECT_NEAR(child.transform().localPosition().x, -100.f, 1e-3f);
}

TEST_F(TweenTest, JumpHopsByPowerAndLandsOnItsEnd) {
  t.setPosition(Vec3(0.f, 1.f, 0.f));
  int completions = 0;
  TweenJump(t, Vec3(4.f, 1.f, 8.f), 2.f, 2, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
  struct Expect { float x, y, z; };
  // Two hops in 1 s give four steps of 0.125 s to each. At a quarter of a hop the arc is at 0.75
  // of the power, so y is 1 + 1.5 = 2.5; at its middle y is 1 + 2 = 3. x and z move evenly across
  // both hops.
  const Expect path[] = {{0.5f, 1.f + 2.f * 0.75f, 1.f}, {1.f, 3.f, 2.f},    {1.5f, 2.5f, 3.f}, {2.f, 1.f, 4.f},
                         {2.5f, 2.5f, 5.f},             {3.f, 3.f, 6.f},    {3.5f, 2.5f, 7.f}, {4.f, 1.f, 8.f}};
  for (const Expect& e : path) {
    world.Tick(0.125f);
    Vec3 p = t.position();
    EXPECT_NEAR(p.x, e.x, 1e-4f);
    EXPECT_NEAR(p.y, e.y, 1e-4f);
    EXPECT_NEAR(p.z, e.z, 1e-4f);
  }
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(t.position(), Vec3(4.f, 1.f, 8.f));
}

TEST_F(TweenTest, JumpCountBelowOneIsOneHopAndTheHopInPlaceBobsForever) {
  // A pickup's bob: ends where it starts, jump count -1, yoyo forever.
  t.setPosition(Vec3(3.f, 0.f, 0.f));
  int completions = 0;
  Tween bob = TweenJump(t, t.position(), 1.f, -1, 0.5f)
                  .SetEase(Ease::Linear)
                  .SetLoops(-1, LoopType::Yoyo)
                  .OnComplete([&] { ++completions; });
  world.Tick(0.25f);
  EXPECT_NEAR(t.position().y, 1.f, 1e-5f);  // the single hop peaks at half time
  float high = 0.f, low = 10.f;
  // Ten seconds, or twenty plays. The arc is symmetric, so backward plays trace the same bob, and
  // y must stay between 0 and 1.
  for (int f = 0; f < 600; ++f) {
    world.Tick(kStep);
    high = std::max(high, t.position().y);
    low = std::min(low, t.position().y);
    ASSERT_NEAR(t.position().x, 3.f, 1e-5f);
  }
  EXPECT_LE(high, 1.f + 1e-5f);
  EXPECT_GE(low, -1e-5f);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(bob.IsActive());
}

TEST_F(TweenTest, UiTweensWriteTheirValues) {
  auto& rect = obj.AddComponent<RectTransform>();
  auto& image = obj.AddComponent<Image>();
  auto& slider = obj.AddComponent<Slider>();
  auto& group = obj.AddComponent<CanvasGroup>();
  rect.setAnchoredPosition(Vec2(7.f, 200.f));
  image.setFillAmount(0.2f);
  // Raised before the tween is made, since a slider holds its value to its limits and the target
  // here is 10.
  slider.maxValue = 10.f;
  group.setAlpha(0.f);
  TweenAnchoredY(rect, -155.f, 1.f).SetEase(Ease::Linear);
  TweenFill(image, 0.6f, 1.f).SetEase(Ease::Linear);
  TweenSlider(slider, 10.f, 1.f).SetEase(Ease::Linear);
  TweenAlpha(group, 1.f, 1.f).SetEase(Ease::Linear);
  world.Tick(0.5f);
  // From 200 to -155 is a way of -355, and half of it leads to 22.5. The x of 7 is not part of the
  // tween and stays.
  EXPECT_NEAR(rect.anchoredPosition().y, 22.5f, 1e-4f);
  EXPECT_EQ(rect.anchoredPosition().x, 7.f);
  EXPECT_NEAR(image.fillAmount(), 0.4f, 1e-5f);
  EXPECT_NEAR(slider.value(), 5.f, 1e-5f);
  EXPECT_NEAR(group.alpha(), 0.5f, 1e-5f);
  world.Tick(0.5f);
  EXPECT_EQ(rect.anchoredPosition().y, -155.f);
  EXPECT_EQ(slider.value(), 10.f);
  EXPECT_EQ(group.alpha(), 1.f);
}

// The fill is sent to 1.05 and the slider's out-back curve swings above 1, but neither component
// may show more than 1. 300 frames are 5 s and outlast both tweens.
TEST_F(TweenTest, OvershootingEasesStayWithinTheTargetsLimits) {
  auto& image = obj.AddComponent<Image>();
  auto& slider = obj.AddComponent<Slider>();
  image.setFillAmount(0.f);
  TweenFill(image, 1.05f, 1.f).SetEase(Ease::Linear);
  TweenSlider(slider, 1.f, 4.f).SetEase(Ease::OutBack);
  float maxSlider = 0.f;
  for (int f = 0; f < 300; ++f) {
    world.Tick(kStep);
    maxSlider = std::max(maxSlider, slider.value());
    ASSERT_LE(image.fillAmount(), 1.f);
  }
  EXPECT_EQ(image.fillAmount(), 1.f);
  EXPECT_EQ(maxSlider, 1.f);
}

// Two tweens on one value do not replace each other. Both write in the same tick, in the order
// they were made, so the second one's 4 stands.
TEST_F(TweenTest, LaterTweenOnTheSameValueWritesLast) {
  TweenScale(t, 0.f, 1.f).SetEase(Ease::Linear);
  TweenScale(t, 4.f, 1.f).SetEase(Ease::Linear);
  world.Tick(1.f);
  EXPECT_EQ(t.localScale(), Vec3(4.f));
}

}  // namespace
