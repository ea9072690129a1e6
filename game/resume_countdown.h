#pragma once
// ResumeCountdown: coming back to a running match after the app was paused (sent to the
// background, the window minimised or left) holds the game behind a 3-2-1 over the frozen
// frame, so the player gets a finger back on the screen before anything moves again.
//
// - While it holds, the world's time scale is 0: the actors, the match clock, routines and
//   scaled tweens stand. The count runs on unscaled time: `panel` shows over the frozen frame
//   and `number` reads "3", "2", "1", a second each (`seconds` in all); then the time scale is
//   given back and the panel hides. The panel covers the screen and takes the presses, so no
//   button or joystick acts on the frozen match.
// - A pause while it counts starts the count again from the top when the app comes back.
// - It holds only while a match is running: the game manager's `GamePlay`, or the match timer
//   enabled (the match's own 3-2-1 included). On the start screen and the end screens the game
//   resumes at once.
// Rules a reader would not guess:
// - The hold begins at the pause, not at the return, so a platform that keeps ticking a
//   paused app moves nothing either.
// - A time scale already at 0 when the pause comes (a reward video is outstanding, and its
//   result gives the time back) is left to its owner: no hold.
// - When the count ends, the time scale held is given back only if nobody has set another
//   one meanwhile.
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

class ResumeCountdown : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> panel;  // over everything, hidden unless counting
  engine::Ref<engine::Text> number;       // the "3", "2", "1"
  float seconds = 3.f;

  // Holding the game now: from the pause to the count's end.
  bool holding() const { return holding_; }
  // The count runs (the app is back).
  bool counting() const { return counting_; }

  void Start() override;  // hides the panel
  void Update() override;
  void OnApplicationPause(bool paused) override;

  const engine::FieldTable* fields() const override;

 private:
  bool MatchRunning() const;
  void Show(float left);
  void Release();

  bool holding_ = false;
  bool counting_ = false;
  float left_ = 0.f;
  float heldScale_ = 1.f;
};
