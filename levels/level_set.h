#pragma once
// LevelSet: the one placement object every layout shares. It puts the player's character,
// the seekers and the nine AI hiders on their start points, hands the hiders the level's
// portals and brings every coin and power-up pickup back.
//
// - instance is assigned at creation, unconditionally: the placement created last is used.
// - Placement leaves the player's character where it is while it is in play.
// - The portals are appended to the hiders' lists, never emptied here (the end of a match
//   empties the lists of the game manager's hiders), so a second placement without a match
//   end in between gives every hider each portal twice.
// - minX..maxZ are the arena's bounds on the ground plane, in world units; the roaming
//   characters draw their random targets inside them.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"

class LevelSet : public engine::Behaviour {
 public:
  using ObjectRef = engine::Ref<engine::GameObject>;

  static inline LevelSet* instance = nullptr;

  // All (scene).
  ObjectRef PlayerMain;
  ObjectRef AiPlayer, AiPlayer_1, AiPlayer_2, AiPlayer_3, AiPlayer_4, AiPlayer_5, AiPlayer_6,
      AiPlayer_7, AiPlayer_8;
  engine::Vec3 playerpos{0.f};
  engine::Vec3 EnemyPos{0.f};  // start of the game manager's seeker Enemy_Player
  // Start points of the hiders, in hider order: AiPlayer_1_Pos belongs to AiPlayer.
  ObjectRef AiPlayer_1_Pos, AiPlayer_2_Pos, AiPlayer_3_Pos, AiPlayer_4_Pos, AiPlayer_5_Pos,
      AiPlayer_6_Pos, AiPlayer_7_Pos, AiPlayer_8_Pos, AiPlayer_9_Pos;
  std::int32_t minX = -77;
  std::int32_t maxX = 87;
  std::int32_t minZ = -65;
  std::int32_t maxZ = 38;
  std::vector<ObjectRef> PortalList;
  ObjectRef Enemy_Pos;  // start point of the second seeker
  ObjectRef Enemy_2;
  // Their direct children are the pickups: two coin groups, speed power-ups, power-ups.
  ObjectRef Coin_Parent, Coin_Parent1, Speed_Power, Power;

  void Awake() override;
  void OnDestroy() override;

  void SetPlayerPosition();
  void AiProtalListAdd();
  void Coin_Active();
  void AfterNewCrarcterBuy();

  const engine::FieldTable* fields() const override;

 private:
  // The nine hiders and their start points, in hider order.
  std::vector<ObjectRef> Hiders() const;
  std::vector<ObjectRef> HiderStarts() const;
};
