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
//   and hide it (the match intro and the end sequences call them).
// The stick's axes are there for whoever reads them; the characters steer by the drag.
#include "engine/core/fields.h"
#include "engine/joystick/joystick.h"
#include "engine/ui/ui.h"

class FloatingJoystick : public engine::Joystick {
 public:
  void Start() override;
  void OnPointerDown(const engine::PointerEvent& event) override;
  void OnPointerUp(const engine::PointerEvent& event) override;

  void BackGaroundOn();
  void BackGaroundOff();

  const engine::FieldTable* fields() const override;

 private:
  // Sets `joyin` on the player's character and on the main seeker.
  static void SetJoyin(bool held);
};
