/*
 * Turns a sighting into a catch in one of two branches, picked by the main seeker's playerState.
 * Both test the target's over flag first and set it last, which lets the repeated sightings from
 * the vision cone start one death only.
 */
#include "actors/kill_trigger.h"

#include <algorithm>

#include "actors/ai_movement.h"
#include "actors/enenmy.h"
#include "actors/player.h"
#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/game_manager.h"

namespace {

// Compares by object identity and drops every matching entry, duplicates included; a target not in
// the list changes nothing.
void RemoveTarget(Enenmy& seeker, const engine::GameObject& caught) {
  auto& list = seeker.TargetList;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& entry) { return entry.get() == &caught; }),
             list.end());
}

void StopAgent(engine::GameObject& hider) {
  if (auto* agent = hider.GetComponent<engine::NavMeshAgent>()) agent->speed = 0.f;
}

void PlayHit(Enenmy& seeker) {
  if (!seeker.My_Sound) return;
  seeker.My_Sound->clip = seeker.Hit_Sound;
  seeker.My_Sound->Play();
}

}  // namespace

void Treigger::Kill(engine::GameObject& Ob) {
  GameManagerH* manager = GameManagerH::instanc;
  Enenmy* seeker = manager && manager->Enemy_Player ? manager->Enemy_Player->GetComponent<Enenmy>() : nullptr;
  if (!seeker) return;
  Player* player = Player::instanc;
  // Stays null for another tag or a missing AiMovement, so the branches below need only one test.
  AiMovement* hider = Ob.CompareTag("AiPlayer") ? Ob.GetComponent<AiMovement>() : nullptr;

  if (seeker->playerState == Enenmy::EnemyPlayer::ENENMY) {
    if (hider && !hider->IsOverAi) {
      seeker->Is_Attack = true;
      seeker->EnemyAtteck();
      hider->AiPlayerStop();
      RemoveTarget(*seeker, Ob);
      StopAgent(Ob);
      hider->IsOverAi = true;
    } else if (Ob.CompareTag("Player") && player && !player->IsOver) {
      seeker->Is_Attack = true;
      seeker->EnemyAtteck();
      // Must come before PlayerStop, which starts a user-steered character's death only when
      // `speed` is exactly 0.
      player->speed = 0.f;
      player->PlayerStop();
      RemoveTarget(*seeker, Ob);
      player->IsOver = true;
    }
    return;
  }

  // Runs before the target is examined, so even a hider already caught triggers this call.
  seeker->EnemyAtteck();
  if (hider && !hider->IsOverAi) {
    hider->AiPlayerStop();
    StopAgent(Ob);
    seeker->Is_Attack = true;
    PlayHit(*seeker);
    manager->Vibration();
    hider->IsOverAi = true;
  } else if (Ob.CompareTag("Enemy") && player && !player->IsOver) {
    player->speed = 0.f;
    player->PlayerStop();
    seeker->Is_Attack = true;
    PlayHit(*seeker);
    manager->Vibration();
    player->IsOver = true;
  }
}
