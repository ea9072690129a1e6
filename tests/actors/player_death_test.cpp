// Being caught: the kill trigger's call, the death 0.01 s later (dead body, one hider fewer,
// the character gone, game over in the hide role only), and the catch by the seeker's cone in
// both roles.
#include "tests/actors/player_fixture.h"

namespace player_test {
namespace {

class PlayerDeath : public PlayerWorld {
 protected:
  // The dead bodies placed so far.
  std::vector<GameObject*> Bodies() const {
    std::vector<GameObject*> out;
    for (GameObject* root : world.roots())
      if (root->name() == "DeadBody(Clone)" && !root->isDestroying()) out.push_back(root);
    return out;
  }
};

TEST_F(PlayerDeath, HideRoleCatchPlacesTheBodyCountsTheHiderAndEndsInGameOver) {
  Hide();
  AddMatch(Enenmy::EnemyPlayer::ENENMY, 5, {0.f, 1.f, -30.f});  // the cone far away
  playerObject->transform().setPosition({2.f, kFeetY, 3.f});
  player->speed = 0.f;  // as the kill trigger does first
  player->PlayerStop();
  EXPECT_EQ(Played("Hit"), 1);
  EXPECT_TRUE(playerObject->activeSelf());
  Step();  // 1/60 s > 0.01 s
  ASSERT_EQ(Bodies().size(), 1u);
  GameObject& body = *Bodies()[0];
  EXPECT_TRUE(body.activeSelf());
  EXPECT_EQ(body.transform().position(), Vec3(2.f, kFeetY + 1.f, 3.f));
  EXPECT_LT(glm::angle(body.transform().rotation() * glm::inverse(QuatFromEuler({-90.f, 0.f, 0.f}))), 1e-4f);
  EXPECT_FALSE(playerObject->activeSelf());
  EXPECT_EQ(gm->EnemyScore, 4);
  EXPECT_EQ(StoredDieScore(), 1);
  // Game over: the match is stopped and the character is out of play.
  EXPECT_FALSE(gm->GamePlay);
  EXPECT_FALSE(timer->gametime);
  EXPECT_FALSE(player->playerplay);
}

TEST_F(PlayerDeath, HideRoleStopWithSpeedLeftDoesNothing) {
  Hide();
  AddMatch(Enenmy::EnemyPlayer::ENENMY, 5, {0.f, 1.f, -30.f});
  player->PlayerStop();
  Step(10);
  EXPECT_EQ(Played("Hit"), 0);
  EXPECT_TRUE(Bodies().empty());
  EXPECT_TRUE(playerObject->activeSelf());
  EXPECT_EQ(gm->EnemyScore, 5);
  EXPECT_TRUE(gm->GamePlay);
}

TEST_F(PlayerDeath, AIRoleCatchStopsTheAgentAtOnceAndCountsOneHiderWithoutGameOver) {
  Seek();
  AddMatch(Enenmy::EnemyPlayer::PLAYER, 3, {0.f, 1.f, -30.f});
  player->speed = 0.f;
  player->PlayerStop();
  EXPECT_TRUE(agent->isStopped);
  EXPECT_EQ(Played("Hit"), 0);
  Step();
  EXPECT_EQ(Bodies().size(), 1u);
  EXPECT_FALSE(playerObject->activeSelf());
  EXPECT_EQ(gm->EnemyScore, 2);
  EXPECT_TRUE(gm->GamePlay);
  EXPECT_TRUE(timer->gametime);
}

TEST_F(PlayerDeath, WithoutAGameManagerTheDeathStillRemovesTheCharacter) {
  Hide();
  player->speed = 0.f;
  player->PlayerStop();
  Step();
  EXPECT_EQ(Bodies().size(), 1u);
  EXPECT_FALSE(playerObject->activeSelf());
}

TEST_F(PlayerDeath, ADeathThatFindsTheCharacterGoneDoesNotHappen) {
  Hide();
  AddMatch(Enenmy::EnemyPlayer::ENENMY, 5, {0.f, 1.f, -30.f});
  player->speed = 0.f;
  player->PlayerStop();
  playerObject->SetActive(false);  // its routines stop with it
  Step(5);
  EXPECT_TRUE(Bodies().empty());
  EXPECT_EQ(gm->EnemyScore, 5);
  EXPECT_TRUE(gm->GamePlay);
}

TEST_F(PlayerDeath, TheHiderWalkingIntoTheAISeekersConeIsCaughtOnce) {
  Hide();
  // The cone looks along +z from z = -5; the character starts behind it and is steered in.
  playerObject->transform().setPosition({0.f, kFeetY, -20.f});
  AddMatch(Enenmy::EnemyPlayer::ENENMY, 5);
  Step(Frames(1.f));
  EXPECT_FALSE(player->IsOver);
  // Turn it round to face +z and run it past the seeker into the cone.
  playerObject->transform().setRotation(QuatIdentity());
  player->joyin = true;
  int frames = 0;
  while (playerObject->activeSelf() && frames < Frames(5.f)) {
    Step();
    ++frames;
  }
  ASSERT_FALSE(playerObject->activeSelf()) << "never caught";
  EXPECT_TRUE(player->IsOver);
  EXPECT_EQ(player->speed, 0.f);
  EXPECT_EQ(Bodies().size(), 1u);
  EXPECT_EQ(gm->EnemyScore, 4);
  EXPECT_EQ(StoredDieScore(), 1);
  EXPECT_FALSE(gm->GamePlay);
  // Later checks while the body lies there change nothing.
  Step(Frames(1.f));
  EXPECT_EQ(gm->EnemyScore, 4);
  EXPECT_EQ(Bodies().size(), 1u);
}

TEST_F(PlayerDeath, TheUserSteeredSeekersConeCatchesTheAIRoleCharacter) {
  Seek();
  agent->setEnabled(false);  // keep it standing in the cone
  AddMatch(Enenmy::EnemyPlayer::PLAYER, 3);
  Step(Frames(0.2f) + 2);
  EXPECT_TRUE(player->IsOver);
  EXPECT_FALSE(playerObject->activeSelf());
  EXPECT_EQ(gm->EnemyScore, 2);
  EXPECT_EQ(world.System<AudioSystem>().silent()->Count("SeekerHit"), 1);
  EXPECT_TRUE(gm->GamePlay);
}

}  // namespace
}  // namespace player_test
