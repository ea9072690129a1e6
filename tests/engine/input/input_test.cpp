// Pointer and key input: what a behaviour sees frame by frame after events are injected.
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/world.h"

using namespace engine;

namespace {

constexpr float kStep = 1.f / 60.f;

// One read of the input as plain values. The defaults make Seen{} mean idle input at the origin,
// and the defaulted comparison covers the position too, so tests compare a whole frame at once.
struct Seen {
  bool down = false, held = false, up = false;
  Vec2 position{0.f, 0.f};
  bool space = false, a = false;
  bool operator==(const Seen&) const = default;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Seen.
// Without it a failed comparison would print the raw bytes of the struct.
void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{down " << s.down << ", held " << s.held << ", up " << s.up << ", at " << s.position.x << ","
      << s.position.y << ", Space " << s.space << ", A " << s.a << "}";
}

// Reads the input in Update and again in LateUpdate, as game code does.
class Reader : public Behaviour {
 public:
  // Each tick appends one entry to both lists, so back() is the latest frame.
  std::vector<Seen> update, late;
  void Update() override { update.push_back(Read()); }
  void LateUpdate() override { late.push_back(Read()); }

 private:
  // Both callbacks go through this one function. A query that used up its edge when read would
  // make the LateUpdate entry differ from the Update entry, which Frame() checks.
  Seen Read() {
    Input& in = Input::Of(world());
    return {in.pointerWentDown(), in.pointerHeld(), in.pointerWentUp(), in.pointerPosition(),
            in.KeyWentDown("Space"), in.KeyWentDown("A")};
  }
};

class InputTest : public ::testing::Test {
 protected:
  World world;
  // Members are initialised in declaration order, so world has to come first. Asking for Input
  // here, before the first tick, lets events injected before frame 1 show up in frame 1.
  Input& input = Input::Of(world);
  Reader& reader = world.CreateObject("Reader").AddComponent<Reader>();

  // Runs one tick and returns what Update saw. The check on LateUpdate runs with each call, so
  // every test that uses Frame() also proves that the input holds still within a frame.
  Seen Frame() {
    world.Tick(kStep);
    EXPECT_EQ(reader.update.back(), reader.late.back()) << "input changed within one frame";
    return reader.update.back();
  }
};

TEST_F(InputTest, PressHoldReleaseShowOneFrameEach) {
  EXPECT_EQ(Frame(), Seen{});
  input.InjectPointerDown({100.f, 200.f});
  EXPECT_FALSE(input.pointerHeld()) << "an injected press waits for the next frame";
  // The fields are down, held, up, position: in the press frame down and held are both true.
  EXPECT_EQ(Frame(), (Seen{true, true, false, {100.f, 200.f}}));
  EXPECT_EQ(Frame(), (Seen{false, true, false, {100.f, 200.f}}));
  input.InjectPointerMove({150.f, 250.f});
  EXPECT_EQ(Frame(), (Seen{false, true, false, {150.f, 250.f}}));
  // A release carries no position, so the pointer stays at the last move, 150,250, in the release
  // frame and after it.
  input.InjectPointerUp();
  EXPECT_EQ(Frame(), (Seen{false, false, true, {150.f, 250.f}}));
  EXPECT_EQ(Frame(), (Seen{false, false, false, {150.f, 250.f}}));
}

TEST_F(InputTest, ClickWithinOneFrameIsShownOverTwoFrames) {
  input.InjectPointerDown({10.f, 20.f});
  input.InjectPointerUp();
  // Down, up, down are queued before one tick. The first press takes frame 1, the release is put
  // off to frame 2, and the second press to frame 3, so no edge is lost. Frame 4 is then a plain
  // hold.
  input.InjectPointerDown({30.f, 40.f});
  EXPECT_EQ(Frame(), (Seen{true, true, false, {10.f, 20.f}}));
  EXPECT_EQ(Frame(), (Seen{false, false, true, {10.f, 20.f}}));
  EXPECT_EQ(Frame(), (Seen{true, true, false, {30.f, 40.f}}));
  EXPECT_EQ(Frame(), (Seen{false, true, false, {30.f, 40.f}}));
}

TEST_F(InputTest, EventsAfterAHeldPartWaitInOrder) {
  // The move after the release belongs to the frame of the release, not to the press frame.
  input.InjectPointerDown({1.f, 1.f});
  input.InjectPointerUp();
  input.InjectPointerMove({9.f, 9.f});
  // The key has nothing to do with the pointer but still queues behind the postponed release. It
  // shows in the second frame, which keeps the injected order across both kinds of input.
  ASSERT_TRUE(input.InjectKeyDown("A"));
  EXPECT_EQ(Frame(), (Seen{true, true, false, {1.f, 1.f}}));
  EXPECT_EQ(Frame(), (Seen{false, false, true, {9.f, 9.f}, false, true}));
}

TEST_F(InputTest, RepeatedPressOrStrayReleaseChangesNothing) {
  input.InjectPointerUp();
  EXPECT_EQ(Frame(), Seen{}) << "a release without a press is not a release";
  input.InjectPointerDown({5.f, 5.f});
  // Uses up the press frame, so that the next press arrives while the pointer is already held.
  Frame();
  // No second down edge comes of this, yet its position counts: the pointer goes from 5,5 to 6,6.
  input.InjectPointerDown({6.f, 6.f});
  EXPECT_EQ(Frame(), (Seen{false, true, false, {6.f, 6.f}})) << "a second press while held only moves";
}

TEST_F(InputTest, KeyGoesDownForOneFrame) {
  ASSERT_TRUE(input.InjectKeyDown("space"));
  // Two presses of one key under different spellings merge into a single frame. If the second one
  // were queued like a pointer press, the second Frame() below would see Space again.
  ASSERT_TRUE(input.InjectKeyDown("Space"));
  Seen first = Frame();
  EXPECT_TRUE(first.space);
  EXPECT_FALSE(first.a);
  EXPECT_FALSE(Frame().space);
}

TEST(InputSystem, FirstUsedInsideAFrameSamplesFromTheNextFrame) {
  // A system first asked for inside a frame samples from the next frame on.
  World w;
  // Nothing asks for Input before the first tick, unlike in the fixture. The reader's Update is
  // the first to do so, in the middle of frame 1.
  Reader& r = w.CreateObject("R").AddComponent<Reader>();
  w.Tick(kStep);
  Input::Of(w).InjectKeyDown("A");
  // The key injected between the ticks has to be seen here, in the first full frame after the
  // system was first used.
  w.Tick(kStep);
  EXPECT_TRUE(r.update.back().a);
}

struct KeyNameCase {
  const char* given;
  const char* canonical;  // null: not a key
};

class KeyNames : public ::testing::TestWithParam<KeyNameCase> {};

TEST_P(KeyNames, CanonicalName) {
  auto got = Input::CanonicalKeyName(GetParam().given);
  if (GetParam().canonical) {
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, GetParam().canonical);
  } else {
    // The message is built just when the expectation fails, and then got holds a value, so
    // dereferencing it there is valid.
    EXPECT_FALSE(got.has_value()) << *got;
  }
}

// The table fixes the rules: case is ignored, single letters come back in upper case, function
// keys run from F1 to F12 without a leading zero, and a name must match whole, so "Spacebar" and
// "AB" are refused.
INSTANTIATE_TEST_SUITE_P(Table, KeyNames,
                         ::testing::Values(KeyNameCase{"A", "A"}, KeyNameCase{"a", "A"}, KeyNameCase{"z", "Z"},
                                           KeyNameCase{"7", "7"}, KeyNameCase{"Space", "Space"},
                                           KeyNameCase{"SPACE", "Space"}, KeyNameCase{"escape", "Escape"},
                                           KeyNameCase{"F1", "F1"}, KeyNameCase{"f12", "F12"},
                                           KeyNameCase{"F13", nullptr}, KeyNameCase{"F0", nullptr},
                                           KeyNameCase{"F01", nullptr}, KeyNameCase{"", nullptr},
                                           KeyNameCase{"?", nullptr}, KeyNameCase{"Spacebar", nullptr},
                                           KeyNameCase{"AB", nullptr}));

TEST(InputScreen, PortraitReferenceByDefaultAndNormalisedToPixels) {
  World world;
  Input& input = Input::Of(world);
  EXPECT_EQ(input.screenWidth(), 1080);
  EXPECT_EQ(input.screenHeight(), 1920);
  EXPECT_EQ(input.ToPixels({0.f, 0.f}), Vec2(0.f, 0.f));
  // Half of 1080 is 540 and a quarter of 1920 is 480, which also shows that x scales with the
  // width and y with the height.
  EXPECT_EQ(input.ToPixels({0.5f, 0.25f}), Vec2(540.f, 480.f));
  input.SetScreenSize(540, 960);
  EXPECT_EQ(input.ToPixels({1.f, 1.f}), Vec2(540.f, 960.f));
  // One bad dimension is enough: the width stays 540 instead of becoming 0, which would collapse
  // ToPixels.
  input.SetScreenSize(0, 100);
  EXPECT_EQ(input.screenWidth(), 540) << "a size that is not positive is ignored";
}

TEST(InputScreen, UnknownKeyIsNotInjected) {
  World world;
  Input& input = Input::Of(world);
  EXPECT_FALSE(input.InjectKeyDown("Hyper"));
  world.Tick(kStep);
  // Asking about a name that is no key is allowed and answers false.
  EXPECT_FALSE(input.KeyWentDown("Hyper"));
}

}  // namespace
