/*
 * Prepares the arena for a match from objects the scene assigns. SetPlayerPosition is the main
 * path: it places the player's character, both seekers and the hiders, then has AiProtalListAdd
 * hand out the portals. Placement relies on two lists, built from the separately named fields and
 * matched by index. Waking the pickups is a separate entry point that placement does not call.
 */
#include "levels/level_set.h"

#include <cstddef>

#include "actors/ai_movement.h"
#include "actors/player.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/game_manager.h"
#include "game/object_ops.h"

void LevelSet::Awake() {
  instance = this;
  world().ClearOnTeardown(instance);
}

void LevelSet::OnDestroy() {
  // An older instance destroyed after a newer one registered must not clear the newer one's
  // pointer.
  if (instance == this) instance = nullptr;
}

// Index i pairs with index i of HiderStarts, whose names run one ahead: entry 1 is AiPlayer_1 and
// starts at AiPlayer_2_Pos. Both lists must keep the same length, because SetPlayerPosition
// indexes the starts by the number of hiders.
std::vector<LevelSet::ObjectRef> LevelSet::Hiders() const {
  return {AiPlayer, AiPlayer_1, AiPlayer_2, AiPlayer_3, AiPlayer_4, AiPlayer_5, AiPlayer_6, AiPlayer_7, AiPlayer_8};
}

std::vector<LevelSet::ObjectRef> LevelSet::HiderStarts() const {
  return {AiPlayer_1_Pos, AiPlayer_2_Pos, AiPlayer_3_Pos, AiPlayer_4_Pos, AiPlayer_5_Pos,
          AiPlayer_6_Pos, AiPlayer_7_Pos, AiPlayer_8_Pos, AiPlayer_9_Pos};
}

void LevelSet::SetPlayerPosition() {
  // Without a Player instance the character counts as not in play, and PlayerMain is moved.
  const bool playerInPlay = Player::instanc && Player::instanc->playerplay;
  if (!playerInPlay) {
    engine::Log::Info("SetPlayer");
    if (PlayerMain) PlayerMain->transform().setPosition(playerpos);
  }
  // The main seeker is placed on every call, even when the player's character is left where it is.
  AfterNewCrarcterBuy();
  if (Enemy_2 && Enemy_Pos) Enemy_2->transform().setPosition(Enemy_Pos->transform().position());
  const std::vector<ObjectRef> hiders = Hiders();
  const std::vector<ObjectRef> starts = HiderStarts();
  // A pair with either half unset is skipped, and that hider stays where it stands.
  for (std::size_t i = 0; i < hiders.size(); ++i)
    if (hiders[i] && starts[i]) hiders[i]->transform().setPosition(starts[i]->transform().position());
  AiProtalListAdd();
}

void LevelSet::AiProtalListAdd() {
  const std::vector<ObjectRef> hiders = Hiders();
  for (const ObjectRef& portal : PortalList) {
    // Each hider that has an AiMovement gets the full list: 2 portals and nine such hiders make 18
    // entries.
    for (const ObjectRef& hider : hiders) {
      if (!hider) continue;
      if (AiMovement* movement = hider->GetComponent<AiMovement>()) movement->CurrentLevelPortalList.push_back(portal);
    }
  }
}

void LevelSet::Coin_Active() {
  // The loop goes over pointers to the four fields, so no reference is copied; an unset group is
  // skipped. Only the children are switched on, not the group object itself.
  for (const ObjectRef* group : {&Coin_Parent, &Coin_Parent1, &Speed_Power, &Power}) {
    if (!*group) continue;
    // A copy: a pickup woken here may rearrange its siblings.
    const std::vector<engine::Transform*> children = (*group)->transform().children();
    for (engine::Transform* child : children) child->gameObject().SetActive(true);
  }
}

// Goes through the game manager's current Enemy_Player instead of a field of this class, so a
// seeker exchanged there lands on the same start point when this is called alone.
void LevelSet::AfterNewCrarcterBuy() {
  if (GameManagerH::instanc && GameManagerH::instanc->Enemy_Player)
    GameManagerH::instanc->Enemy_Player->transform().setPosition(EnemyPos);
}

const engine::FieldTable* LevelSet::fields() const {
  using L = LevelSet;
  static const engine::FieldTable table = engine::FieldTable::Of<L>()
      .Add("PlayerMain", &L::PlayerMain)
      .Add("AiPlayer", &L::AiPlayer)
      .Add("AiPlayer_1", &L::AiPlayer_1)
      .Add("AiPlayer_2", &L::AiPlayer_2)
      .Add("AiPlayer_3", &L::AiPlayer_3)
      .Add("AiPlayer_4", &L::AiPlayer_4)
      .Add("AiPlayer_5", &L::AiPlayer_5)
      .Add("AiPlayer_6", &L::AiPlayer_6)
      .Add("AiPlayer_7", &L::AiPlayer_7)
      .Add("AiPlayer_8", &L::AiPlayer_8)
      .Add("playerpos", &L::playerpos)
      .Add("EnemyPos", &L::EnemyPos)
      .Add("AiPlayer_1_Pos", &L::AiPlayer_1_Pos)
      .Add("AiPlayer_2_Pos", &L::AiPlayer_2_Pos)
      .Add("AiPlayer_3_Pos", &L::AiPlayer_3_Pos)
      .Add("AiPlayer_4_Pos", &L::AiPlayer_4_Pos)
      .Add("AiPlayer_5_Pos", &L::AiPlayer_5_Pos)
      .Add("AiPlayer_6_Pos", &L::AiPlayer_6_Pos)
      .Add("AiPlayer_7_Pos", &L::AiPlayer_7_Pos)
      .Add("AiPlayer_8_Pos", &L::AiPlayer_8_Pos)
      .Add("AiPlayer_9_Pos", &L::AiPlayer_9_Pos)
      .Add("minX", &L::minX)
      .Add("maxX", &L::maxX)
      .Add("minZ", &L::minZ)
      .Add("maxZ", &L::maxZ)
      .Add("PortalList", &L::PortalList)
      .Add("Enemy_Pos", &L::Enemy_Pos)
      .Add("Enemy_2", &L::Enemy_2)
      .Add("Coin_Parent", &L::Coin_Parent)
      .Add("Coin_Parent1", &L::Coin_Parent1)
      .Add("Speed_Power", &L::Speed_Power)
      .Add("Power", &L::Power);
  return &table;
}
