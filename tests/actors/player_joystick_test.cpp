// The game's floating joystick: its background shown under the finger and hidden on release
// and at start, `joyin` on the player's character and on the main seeker, the game manager's
// BackGaroundOn / BackGaroundOff, its fields by name, and the whole loop from a touch on the
// joystick to the character's turn.
#include <cmath>
#include <string>

#include "actors/floating_joystick.h"
#include "engine/ui/ui.h"
#include "tests/actors/player_fixture.h"

namespace player_test {
namespace {

class PlayerJoystick : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    AddMatch(Enenmy::EnemyPlayer::ENENMY, 5, {0.f, 1.f, -40.f});
    // Canvas / Area (the whole screen, the joystick) / Background 200 x 200 / Handle 80 x 80.
    GameObject& canvas = world.CreateObject("Canvas");
    canvas.SetActive(false);
    canvas.AddComponent<Canvas>();
    GameObject& area = Element("Area", canvas, {0, 0}, {1, 1}, {0, 0});
    background = &Element("Background", area, {.5f, .5f}, {.5f, .5f}, {200, 200});
    background->AddComponent<Image>();
    GameObject& handle = Element("Handle", *background, {.5f, .5f}, {.5f, .5f}, {80, 80});
    handle.AddComponent<Image>();
    stick = &area.AddComponent<FloatingJoystick>();
    stick->background = background->GetComponent<RectTransform>();
    stick->handle = handle.GetComponent<RectTransform>();
    gm->joystick = stick;
    canvas.SetActive(true);
    Step();
  }

  GameObject& Element(const char* name, GameObject& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 size) {
    GameObject& o = world.CreateObject(name, &parent.transform());
    auto& r = o.AddComponent<RectTransform>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.sizeDelta = size;
    return o;
  }

  GameObject* background = nullptr;
  FloatingJoystick* stick = nullptr;
};

TEST_F(PlayerJoystick, TheBackgroundIsHiddenAtStart) {
  EXPECT_FALSE(background->activeSelf());
  EXPECT_FALSE(player->joyin);
  EXPECT_FALSE(seeker->joyin);
}

TEST_F(PlayerJoystick, APressShowsTheBackgroundUnderTheFingerAndSetsBothFlags) {
  input().InjectPointerDown({300.f, 400.f});
  Step();
  EXPECT_TRUE(background->activeSelf());
  const Vec2 centre = ScreenRect(*background)->center();
  EXPECT_NEAR(centre.x, 300.f, 1e-3f);
  EXPECT_NEAR(centre.y, 400.f, 1e-3f);
  EXPECT_TRUE(player->joyin);
  EXPECT_TRUE(seeker->joyin);
  EXPECT_TRUE(stick->isPressed());  // the stick's own handling ran too

  input().InjectPointerMove({360.f, 400.f});
  Step();
  EXPECT_NEAR(stick->Horizontal(), 0.6f, 1e-3f);

  input().InjectPointerUp();
  Step();
  EXPECT_FALSE(background->activeSelf());
  EXPECT_FALSE(player->joyin);
  EXPECT_FALSE(seeker->joyin);
  EXPECT_FALSE(stick->isPressed());
  EXPECT_EQ(stick->Horizontal(), 0.f);
}

TEST_F(PlayerJoystick, WithoutAGameManagerOnlyThePlayerFlagIsSet) {
  GameManagerH::instanc = nullptr;
  input().InjectPointerDown({300.f, 400.f});
  Step();
  EXPECT_TRUE(player->joyin);
  EXPECT_FALSE(seeker->joyin);
}

// The base belongs under a finger: the match intro's BackGaroundOn shows no base where no
// finger is (it would stand at the last touch's place all through the countdown).
TEST_F(PlayerJoystick, BackGaroundOnShowsTheBackgroundOnlyUnderAFinger) {
  gm->joystick->BackGaroundOn();
  EXPECT_FALSE(background->activeSelf());

  input().InjectPointerDown({300.f, 400.f});
  Step();
  gm->joystick->BackGaroundOff();
  EXPECT_FALSE(background->activeSelf());
  gm->joystick->BackGaroundOn();
  EXPECT_TRUE(background->activeSelf());
  input().InjectPointerUp();
  Step();
  EXPECT_FALSE(background->activeSelf());
  gm->joystick->BackGaroundOn();
  EXPECT_FALSE(background->activeSelf());
}

TEST_F(PlayerJoystick, ListsTheSticksFieldsUnderItsOwnType) {
  const FieldTable* table = stick->fields();
  ASSERT_NE(table, nullptr);
  for (const char* name :
       {"background", "handle", "handleRange", "deadZone", "hint", "Horizontal", "Vertical", "Magnitude", "isPressed"})
    EXPECT_NE(table->Find(name), nullptr) << name;
  ASSERT_TRUE(table->Find("handleRange")->set(*stick, FieldValue(0.5)));
  EXPECT_EQ(stick->handleRange, 0.5f);
  EXPECT_TRUE(table->Find("background")->set(*stick, FieldValue(static_cast<Object*>(nullptr))));
  EXPECT_EQ(stick->background.get(), nullptr);
}

// The drag mapping as a player meets it: the touch that presses the joystick is also the
// touch whose drag steers, from the same frame on.
TEST_F(PlayerJoystick, ATouchOnTheJoystickDraggedUpTurnsTheCharacterTowardsMinusX) {
  Hide();
  input().InjectPointerDown({540.f, 700.f});
  Step();
  EXPECT_TRUE(player->joyin);
  input().InjectPointerMove({540.f, 900.f});
  Step(20);
  const Vec3 f = Forward();
  EXPECT_NEAR(f.x, -1.f, 1e-3f);
  EXPECT_NEAR(f.z, 0.f, 1e-3f);
  EXPECT_EQ(animator->GetCurrentStateName(), "RunPlayer");
  input().InjectPointerUp();
  Step();
  EXPECT_EQ(animator->GetCurrentStateName(), "Idel");
}

// The pace follows the drag: nothing inside the dead zone (10 of the base's 100 pixels), the
// full `speed` from the base's edge on, and a straight line in between.
struct PaceCase {
  const char* name;
  float drag;       // pixels up the screen from where the finger went down
  float pace;       // share of `speed`
  bool runs;        // the running animation plays
};
void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class DragPace : public PlayerJoystick, public testing::WithParamInterface<PaceCase> {};

TEST_P(DragPace, TheCharacterRunsAtTheDragsShareOfItsSpeed) {
  const PaceCase& c = GetParam();
  stick->deadZone = 0.1f;
  player->joystick = stick;
  Hide();
  const Vec3 facing = Forward();
  input().InjectPointerDown({540.f, 700.f});
  Step();
  if (c.drag != 0.f) input().InjectPointerMove({540.f, 700.f + c.drag});
  Step(Frames(0.4f));  // the turn towards the drag is over: the path is straight from here
  const Vec3 from = Position();
  const int frames = Frames(0.5f);
  Step(frames);
  const Vec3 moved = Position() - from;
  const float distance = std::hypot(moved.x, moved.z);
  EXPECT_NEAR(distance, player->speed * c.pace * frames * kStep, 0.05f);
  EXPECT_EQ(animator->GetCurrentStateName(), c.runs ? "RunPlayer" : "Idel");
  if (c.pace == 0.f) {
    EXPECT_NEAR(Forward().x, facing.x, 1e-4f) << "a finger inside the dead zone turns nothing";
    EXPECT_NEAR(Forward().z, facing.z, 1e-4f);
  }
}

INSTANTIATE_TEST_SUITE_P(Joystick, DragPace,
                         testing::Values(PaceCase{"APressAlone", 0.f, 0.f, false},
                                         PaceCase{"InsideTheDeadZone", 8.f, 0.f, false},
                                         PaceCase{"HalfWay", 55.f, 0.5f, true},
                                         PaceCase{"ToTheBasesEdge", 100.f, 1.f, true},
                                         PaceCase{"FarBeyondIt", 600.f, 1.f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The "drag to move" bar goes with the first drag past the dead zone, and a later match's
// intro showing it again does not bring it back.
TEST_F(PlayerJoystick, TheHintGoesOnceThePlayerHasDragged) {
  stick->deadZone = 0.1f;
  GameObject& hint = world.CreateObject("Hint");
  stick->hint = &hint;
  input().InjectPointerDown({300.f, 400.f});
  Step();
  input().InjectPointerMove({305.f, 400.f});  // inside the dead zone
  Step(3);
  EXPECT_TRUE(hint.activeSelf()) << "a press alone is not a drag";
  input().InjectPointerMove({300.f, 460.f});
  Step();
  EXPECT_FALSE(hint.activeSelf());
  input().InjectPointerUp();
  Step();
  hint.SetActive(true);  // the next match's intro
  Step();
  EXPECT_FALSE(hint.activeSelf());
}

}  // namespace
}  // namespace player_test
