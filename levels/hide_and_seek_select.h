#pragma once
// HideAndSeekSelect: sets up a hide or seek match and picks a random role.
//
// Hide(): the user steers a hider and the seeker is AI-driven; Seek(): the user steers the
// seeker and the player's own character joins the AI hiders. Both run to their end within
// one frame and leave the match intro, the timer start and the fill bar to routines.
// RendomHidAndSeek(): the random-role button; on a bonus or boss level it first announces
// the level with its popup. Enemy2Active(): readies the second seeker after every choice.
//
// Rules a reader would not guess:
// - The seeker is the Enenmy on the game manager's Enemy_Player (the seeker shop changes it).
// - The AI hiders run at 15 in a hide match and at 20 in a seek match; both seekers and the
//   player's character as an AI hider run at 20.
// - The timer's fill bar starts 4 s after the choice, hosted by this behaviour.
// - The announcement takes 3 s from the press to the role: 0.5 s for the buttons to shrink,
//   1.5 s from the start of the popup's 0.5 s growth to the start of its 1 s shrink; when
//   the shrink completes a draw picks the role. The random role sets no game mode, so the
//   clock keeps the length of the last one.
#include "actors/timer.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/routine/routine.h"
#include "progress/skin_manager.h"

class GameManagerH;

class HideAndSeekSelect : public engine::Behaviour {
 public:
  engine::Ref<::Timer> timer;
  engine::Ref<SkinManager> Skin;
  engine::Ref<engine::GameObject> BonesLevelCoin;  // coin panel of bonus levels

  void Hide();
  void Seek();
  void RendomHidAndSeek();
  void Enemy2Active();

  const engine::FieldTable* fields() const override;

 private:
  // A role was chosen for the coming match: Hide and Seek then do nothing.
  bool RoleAlreadyChosen() const;
  // What a hide and a seek match share: the intro, the hiders to catch, the
  // clock's flags and the fill bar's start.
  void StartMatch(GameManagerH& manager);
  // The bonus level's clearing: its coin panel in, the icons, the AI hiders and `otherSide`
  // (the side the user does not play) out.
  void ClearBonusLevel(GameManagerH& manager, const engine::Ref<engine::GameObject>& otherSide);
  // Waits 4 s, then starts the timer's fill bar.
  engine::Routine StartTimerFill();
  // The bonus or boss announcement of the random role: popup, then a random role.
  engine::Routine AnnounceSpecialLevel(engine::Ref<engine::GameObject> popup);
  // Draws 0 or 1: 1 seeks, 0 hides; true when it drew the seek role.
  bool DrawSeekRole();
};
