#pragma once
// Timer: the match clock. The game manager, the role selection and the actors hold
// references to it; its two flags gate every actor (everyone moves only while `gametime`,
// the seekers also wait while `playTime`).
//
// A match runs: the 3-2-1 countdown (`playtimer` from 3, the "3", "2", "1" images of
// `TimeImg`), then the clock (`timer` from 30 when MatchTool::GameMode is 1, else 25). In a
// hide match the power-ups are announced once (ShowProp) at 20 s left, and the main seeker's
// patrol point is switched on in every frame of the clock. At 0 the match is won, in either
// role (GameWin, then the game manager's `win`), and the timer object goes inactive; a match
// that ended otherwise leaves the clock standing. ResatTime puts the clock back, idle, for the
// next match, with the countdown text (hidden when a countdown ends) shown again.
//
// Rules a reader would not guess:
// - The clock steps only after the countdown: once `playtimer` is at or below 0 it stays
//   there, and the clock step runs in every later frame.
// - The countdown images follow strict thresholds: "3" below 3 s, "2" below 2 s, "1" below
//   1 s, none below 0.
// - Shown numbers are whole seconds, rounded half away from zero ("0", never "-0"); the clock
//   text shows the new match's length as soon as the timer object is enabled.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "sdk/client_event.h"

class Timer : public engine::Behaviour, public IClientEventListener {
 public:
  float timer = 20.f;                   // seconds left in the match
  engine::Ref<engine::Text> time;       // shows `timer`
  float playtimer = 3.f;                // seconds left in the countdown before the match
  engine::Ref<engine::Text> playTimerText;
  bool gametime = false;                // the match clock is enabled
  bool playTime = false;                // the pre-start countdown is running
  std::vector<engine::Ref<engine::GameObject>> TimeImg;  // the "3", "2", "1" images
  engine::Ref<engine::Slider> fillImg;  // the time bar, filled towards 10
  engine::Tween filltween;              // the running fill of `fillImg`

  // Seconds of a match by the game mode: 30 for hiding (mode 1), 25 otherwise.
  static float MatchSeconds();

  void Awake() override;      // registers for SetTimer
  void OnEnable() override;   // a fresh duration, power-ups not yet announced
  void Update() override;
  void OnDestroy() override;  // unregisters
  void OnClientEventHandler(ClientEventType type, const ClientEventArgs& param) override;

  void FillBar();
  void ResatTime();

  const engine::FieldTable* fields() const override;

 private:
  bool CanShowProp = false;  // ShowProp has been sent in this match
  void ClockStep();
  void UpdateCountdownImages();
};
