#pragma once
// FloatingJoystick: the game's floating joystick, the engine's Joystick with the game's own
// press and release handling on top.
//
// - Press: the background is put under the finger and shown, `joyin` is set on
//   Player::instanc and on the Enenmy of the game manager's Enemy_Player, then the stick's
//   own press handling runs.
// - Release: the background is hidden, both flags are cleared, then the stick's own release
//   handling runs.
// - The background is hidden when the joystick starts. BackGaroundOn / BackGaroundOff show
//   and hide it (the match intro and the end sequences call them); the base belongs under a
//   finger, so BackGaroundOn shows it only while the stick is pressed.
// - `hint` (the "drag to move" bar) goes once the player has dragged past the dead zone, and
//   stays away for the rest of the run, whoever shows it again at the next match.
// The stick's axes are there for whoever reads them; the characters steer by the drag, and
// their speed follows Magnitude(): nothing inside the dead zone, full speed at the base's edge.
#include "engine/core/fields.h"
#include "engine/joystick/joystick.h"
#include "engine/ui/ui.h"

class FloatingJoystick : public engine::Joystick {
 public:
  engine::Ref<engine::GameObject> hint;  // hidden for good after the first real drag

  void Start() override;
  void OnDrag(const engine::PointerEvent& event) override;
  void LateUpdate() override;
  void OnPointerDown(const engine::PointerEvent& event) override;
  void OnPointerUp(const engine::PointerEvent& event) override;

  void BackGaroundOn();
  void BackGaroundOff();

  const engine::FieldTable* fields() const override;

 private:
  // Sets `joyin` on the player's character and on the main seeker.
  static void SetJoyin(bool held);

  bool dragged_ = false;  // the player has dragged the stick past its dead zone
};
