#pragma once
// Treigger: the kill trigger beside the vision cone, which hands it every target it sees at
// every check. Kill(Ob) turns a sighting into a catch. The decision always rests on the main
// seeker (the Enenmy of the game manager's Enemy_Player), also when the boss level's second
// seeker's cone made the sighting:
//   AI-driven seeker    an "AiPlayer" hider or the "Player" character: the seeker attacks
//                       (Is_Attack, then EnemyAtteck), the hider starts its death and leaves
//                       the seeker's TargetList;
//   user-steered seeker EnemyAtteck first (it does nothing while the seeker's agent is
//                       off), then an "AiPlayer" hider or the "Enemy" character (the user's
//                       own character as an AI hider) starts its death, with the seeker's hit
//                       sound and a haptic pulse.
// A caught hider's navigation speed (the player character's `speed`) goes to 0 and its
// IsOverAi (IsOver) flag is set, so a hider is caught once: later sightings, and other tags,
// change nothing.
#include "engine/core/component.h"

namespace engine {
class GameObject;
}

class Treigger : public engine::Behaviour {
 public:
  void Kill(engine::GameObject& Ob);
};
