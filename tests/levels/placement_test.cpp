// Level activation and placement on the small start scene: which layout is shown, where the
// characters stand, the portals the hiders collect, the pickups that come back.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/start_scene.h"

namespace {

using start_scene::StartSceneTest;

// Each test starts on a scene that is built and booted, with a cleared log. Booting already places
// the characters once, so positions and portal lists are not blank when a test begins.
class Placement : public StartSceneTest {
 protected:
  void SetUp() override {
    StartSceneTest::SetUp();
    Build();
    Boot();
    log.Clear();
  }
  // Slots count from 1 and the vector from 0, so slot 4 sets index 3. The slot must be 1 to 10;
  // anything else would index outside the vector.
  std::vector<bool> OnlyLayout(int slot) const {
    std::vector<bool> v(10, false);
    v[slot - 1] = true;
    return v;
  }
  // Moves everyone away from where the start-up left them, so a position check can only pass if
  // the placement under test really moved the character.
  void Scatter() {
    for (engine::GameObject* o : hiders) o->transform().setPosition({50.f, 1.f, 50.f});
    playerObject->transform().setPosition({60.f, 1.f, 60.f});
    seekers[0]->transform().setPosition({70.f, 1.f, 70.f});
    secondSeeker->transform().setPosition({80.f, 1.f, 80.f});
  }
};

TEST_F(Placement, SlotSelectsItsLayoutOnly) {
  // Going from 1 up to 10 and back to 4 makes the previously shown layout disappear in both
  // directions.
  for (int slot : {1, 10, 4}) {
    SCOPED_TRACE(slot);
    gm->LevelNo = slot;
    levels->LvelOpen();
    EXPECT_EQ(Active(layouts), OnlyLayout(slot));
  }
}

TEST_F(Placement, SlotOutsideTheCycleKeepsTheShownLayout) {
  gm->LevelNo = 10;
  levels->LvelOpen();
  // 11 and 0 are the nearest values outside 1 to 10. Layout 10 must survive all four calls, as
  // none of them may hide it without showing another.
  for (int slot : {11, 0, -1, 25}) {
    SCOPED_TRACE(slot);
    gm->LevelNo = slot;
    levels->LvelOpen();
    EXPECT_EQ(Active(layouts), OnlyLayout(10));
  }
}

TEST_F(Placement, EveryCharacterGoesToItsStart) {
  Scatter();
  placement->SetPlayerPosition();
  EXPECT_EQ(log.Count("SetPlayer"), 1);
  EXPECT_EQ(playerObject->transform().position(), placement->playerpos);
  EXPECT_EQ(gm->Enemy_Player->transform().position(), placement->EnemyPos);
  EXPECT_EQ(secondSeeker->transform().position(), placement->Enemy_Pos->transform().position());
  for (int i = 0; i < 9; ++i) EXPECT_EQ(hiders[i]->transform().position(), hiderStarts[i]->transform().position()) << i;
}

TEST_F(Placement, PlayerInPlayStaysWhereItIs) {
  Scatter();
  // The flag holds back only the player's own step; the seeker and the hiders below are still
  // moved.
  player->playerplay = true;
  placement->SetPlayerPosition();
  EXPECT_EQ(log.Count("SetPlayer"), 0);
  EXPECT_EQ(playerObject->transform().position(), engine::Vec3(60.f, 1.f, 60.f));
  EXPECT_EQ(gm->Enemy_Player->transform().position(), placement->EnemyPos);
  EXPECT_EQ(hiders[8]->transform().position(), hiderStarts[8]->transform().position());
}

TEST_F(Placement, PortalsAreAppendedAtEveryPlacement) {
  const std::vector<engine::Ref<engine::GameObject>> once{portals[0], portals[1]};
  const std::vector<engine::Ref<engine::GameObject>> twice{portals[0], portals[1], portals[0], portals[1]};
  // The start-up placed once, asleep extra hiders included.
  for (engine::GameObject* h : hiders) EXPECT_EQ(h->GetComponent<AiMovement>()->CurrentLevelPortalList, once);
  // Placement appends without clearing, so a second pass turns the two entries of each list into
  // four, in the same order.
  placement->SetPlayerPosition();
  for (engine::GameObject* h : hiders) EXPECT_EQ(h->GetComponent<AiMovement>()->CurrentLevelPortalList, twice);
}

TEST_F(Placement, NewSeekerGoesToTheSeekerStart) {
  // The seeker is swapped before the call, which must therefore move the one gm->Enemy_Player
  // refers to now.
  gm->Enemy_Player = seekers[1];
  placement->AfterNewCrarcterBuy();
  EXPECT_EQ(seekers[1]->transform().position(), placement->EnemyPos);
}

TEST_F(Placement, PickupsComeBack) {
  pickups[0]->SetActive(false);  // picked up
  pickups[4]->SetActive(false);
  pickups[11]->SetActive(false);
  // Starts inactive below a pickup, one level deeper than the objects Coin_Active() wakes.
  engine::GameObject& grandchild = Obj("Sparkle", pickups[1], false);
  placement->Coin_Active();
  EXPECT_TRUE(std::all_of(pickups.begin(), pickups.end(), [](auto* p) { return p->activeSelf(); }));
  EXPECT_FALSE(grandchild.activeSelf());  // only the groups' direct children
}

TEST_F(Placement, ArenaBoundsDefaultUntilTheSceneSaysOtherwise) {
  EXPECT_EQ(placement->minX, -77);
  EXPECT_EQ(placement->maxX, 87);
  EXPECT_EQ(placement->minZ, -65);
  EXPECT_EQ(placement->maxZ, 38);
  const engine::Field* f = placement->fields()->Find("maxZ");
  // Stops here if the name is not found, since the next line dereferences the field.
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->set(*placement, std::int64_t{20}));
  EXPECT_EQ(placement->maxZ, 20);
}

}  // namespace
