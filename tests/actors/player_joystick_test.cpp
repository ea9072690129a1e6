// The game's floating joystick: its background shown under the finger and hidden on release
// and at start, `joyin` on the player's character and on the main seeker, the game manager's
// BackGaroundOn / BackGaroundOff, its fields by name, and the whole loop from a touch on the
// joystick to the character's turn.
#include <cmath>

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

TEST_F(PlayerJoystick, BackGaroundOnAndOffShowAndHideTheBackground) {
  gm->joystick->BackGaroundOn();
  EXPECT_TRUE(background->activeSelf());
  gm->joystick->BackGaroundOff();
  EXPECT_FALSE(background->activeSelf());
}

TEST_F(PlayerJoystick, ListsTheSticksFieldsUnderItsOwnType) {
  const FieldTable* table = stick->fields();
  ASSERT_NE(table, nullptr);
  for (const char* name : {"background", "handle", "handleRange", "deadZone", "Horizontal", "Vertical", "isPressed"})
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

}  // namespace
}  // namespace player_test
