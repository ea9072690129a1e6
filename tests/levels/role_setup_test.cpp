// Setting the characters up for a hide or a seek match: who drives whom, cameras, speeds,
// the clock's flags, the hiders to catch, and what the bonus and boss levels add or take away.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/levels/role_scene.h"

namespace {

using role_scene::RoleScene;
using EnemyPlayer = Seeker::EnemyPlayer;

enum class Role { Hide, Seek };

void Choose(HideAndSeekSelect& select, Role role) {
  if (role == Role::Hide)
    select.Hide();
  else
    select.Seek();
}

// ---- roles ----------------------------------------------------------------------------------

struct RoleCase {
  const char* name;
  Role role;
  SelctPlayer player;
  EnemyPlayer seeker;
  const char* playerTag;
  const char* seekerTag;
  float hiderAgents;  // the AI hiders' navigation speed
};

class RoleSetup : public RoleScene, public testing::WithParamInterface<RoleCase> {
 protected:
  void SetUp() override {
    RoleScene::SetUp();
    Open();
  }
};

TEST_P(RoleSetup, CharactersTakeTheirPartsAndSpeeds) {
  const RoleCase& c = GetParam();
  const bool hide = c.role == Role::Hide;
  // The opposite of what the choice writes, so a step left out shows.
  player->player_state = hide ? SelctPlayer::AIPLAYER : SelctPlayer::PLAYER;
  seeker().playerState = hide ? EnemyPlayer::PLAYER : EnemyPlayer::ENENMY;
  second->playerState = EnemyPlayer::PLAYER;

  Choose(*select, c.role);

  EXPECT_EQ(player->player_state, c.player);
  EXPECT_EQ(seeker().playerState, c.seeker);
  EXPECT_TRUE(playerObject->CompareTag(c.playerTag)) << playerObject->tag();
  EXPECT_TRUE(gm->Enemy_Player->CompareTag(c.seekerTag)) << gm->Enemy_Player->tag();
  EXPECT_TRUE(player->playerplay);

  // The user's side gets its camera and its steering speed; its agent is off.
  EXPECT_EQ(player->Playercam->activeSelf(), hide);
  EXPECT_EQ(seeker().Enemycam->activeSelf(), !hide);
  if (hide) {
    EXPECT_FLOAT_EQ(player->speed, 16.f);
    EXPECT_FALSE(playerObject->GetComponent<engine::NavMeshAgent>()->enabled());
    EXPECT_TRUE(gm->Enemy_Player->GetComponent<engine::NavMeshAgent>()->enabled());
    EXPECT_FLOAT_EQ(AgentSpeed(*gm->Enemy_Player), 20.f);
  } else {
    EXPECT_EQ(seeker().speed, 20);
    EXPECT_FALSE(gm->Enemy_Player->GetComponent<engine::NavMeshAgent>()->enabled());
    EXPECT_TRUE(playerObject->GetComponent<engine::NavMeshAgent>()->enabled());
    EXPECT_FLOAT_EQ(AgentSpeed(*playerObject), 20.f);
  }
  for (const auto& hider : gm->AiPlayer) EXPECT_FLOAT_EQ(AgentSpeed(*hider), c.hiderAgents) << hider->name();

  // The second seeker is readied even on a level that does not show it.
  EXPECT_FALSE(secondSeeker->activeSelf());
  EXPECT_EQ(second->playerState, EnemyPlayer::ENENMY);
  EXPECT_FLOAT_EQ(AgentSpeed(*secondSeeker), 20.f);

  EXPECT_TRUE(timer->gametime);
  EXPECT_TRUE(timer->playTime);
  EXPECT_EQ(gm->EnemyScore, 6);
  EXPECT_EQ(gm->EnemyScoreText->text, "6");
  // A normal level keeps its hiders and shows no bonus panel.
  EXPECT_EQ(CountActive(gm->AiPlayer), 5);
  EXPECT_FALSE(select->BonesLevelCoin->activeSelf());

  // The role buttons shrink away over 0.5 s.
  StepSeconds(0.5f - start_scene::kStep);
  EXPECT_GT(SelectButtonScale(), 0.f);
  StepSeconds(start_scene::kStep);
  EXPECT_FLOAT_EQ(SelectButtonScale(), 0.f);
}

INSTANTIATE_TEST_SUITE_P(Roles, RoleSetup,
                         testing::Values(RoleCase{"Hide", Role::Hide, SelctPlayer::PLAYER, EnemyPlayer::ENENMY,
                                                  "Player", "Enemy", 15.f},
                                         RoleCase{"Seek", Role::Seek, SelctPlayer::AIPLAYER, EnemyPlayer::PLAYER,
                                                  "Enemy", "Player", 20.f}),
                         [](const testing::TestParamInfo<RoleCase>& info) { return std::string(info.param.name); });

// ---- hiders to catch ------------------------------------------------------------------------

class HidersToCatch : public RoleScene {
 protected:
  void SetUp() override {
    RoleScene::SetUp();
    Open();
  }
};

TEST_F(HidersToCatch, GrowWithTheMainLevelAndShowThatManyIcons) {
  struct Case {
    std::int32_t mainLevel;
    std::int32_t hiders;
  };
  const Case cases[] = {{1, 6}, {5, 6}, {6, 7}, {10, 7}, {11, 8}, {15, 8}, {16, 9}, {20, 9}, {21, 10}, {80, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mainLevel);
    progress->record.LevelNoMain = c.mainLevel;
    for (const auto& icon : gm->CroseImgActiveList) icon->SetActive(true);
    gm->Enemy();
    EXPECT_EQ(gm->EnemyScore, c.hiders);
    EXPECT_EQ(gm->EnemyScoreText->text, std::to_string(c.hiders));
    std::vector<bool> shown(gm->CroseImgActiveList.size(), false);
    for (std::int32_t i = 0; i < c.hiders; ++i) shown[static_cast<std::size_t>(i)] = true;
    EXPECT_EQ(Active(gm->CroseImgActiveList), shown);
  }
}

TEST_F(HidersToCatch, ShortIconListShowsWhatItHolds) {
  gm->CroseImgActiveList.resize(7);
  progress->record.LevelNoMain = 21;
  gm->Enemy();
  EXPECT_EQ(gm->EnemyScore, 10);
  EXPECT_EQ(CountActive(gm->CroseImgActiveList), 7);
}

TEST_F(HidersToCatch, MatchStartReadsTheMainLevelOfTheRecord) {
  progress->record.LevelNoMain = 16;
  select->Seek();
  EXPECT_EQ(gm->EnemyScore, 9);
  EXPECT_EQ(CountActive(gm->CroseImgActiveList), 9);
}

// ---- special levels -------------------------------------------------------------------------

struct BonusCase {
  const char* name;
  Role role;
  bool seekerShown;
  bool playerShown;
};

class BonusLevel : public RoleScene, public testing::WithParamInterface<BonusCase> {};

TEST_P(BonusLevel, OnlyTheUsersSideIsLeftWithTheCoins) {
  const BonusCase& c = GetParam();
  Open(5);
  ASSERT_TRUE(gm->Is_BonesLevel);
  Choose(*select, c.role);
  EXPECT_EQ(gm->Enemy_Player->activeSelf(), c.seekerShown);
  EXPECT_EQ(playerObject->activeSelf(), c.playerShown);
  EXPECT_EQ(CountActive(gm->AiPlayer), 0);
  EXPECT_EQ(CountActive(gm->CroseImgActiveList), 0);
  EXPECT_TRUE(select->BonesLevelCoin->activeSelf());
  EXPECT_TRUE(gm->Is_CoinSpown);
}

INSTANTIATE_TEST_SUITE_P(Roles, BonusLevel,
                         testing::Values(BonusCase{"Hide", Role::Hide, false, true},
                                         BonusCase{"Seek", Role::Seek, true, false}),
                         [](const testing::TestParamInfo<BonusCase>& info) { return std::string(info.param.name); });

class BossLevel : public RoleScene {};

TEST_F(BossLevel, SecondSeekerHuntsBesideTheUsersSeeker) {
  Open(10);
  ASSERT_TRUE(gm->Is_BoseLevel);
  ASSERT_TRUE(secondSeeker->activeSelf());
  second->playerState = EnemyPlayer::PLAYER;
  select->Seek();

  EXPECT_TRUE(secondSeeker->activeSelf());
  EXPECT_EQ(second->playerState, EnemyPlayer::ENENMY);
  EXPECT_TRUE(secondSeeker->CompareTag("Enemy"));
  auto* agent = secondSeeker->GetComponent<engine::NavMeshAgent>();
  EXPECT_TRUE(agent->enabled());
  EXPECT_FLOAT_EQ(agent->speed, 20.f);
  // Beside it the user steers the main seeker; the hiders are all there.
  EXPECT_EQ(seeker().playerState, EnemyPlayer::PLAYER);
  EXPECT_TRUE(gm->Enemy_Player->activeSelf());
  EXPECT_EQ(CountActive(gm->AiPlayer), 5);
  EXPECT_FALSE(select->BonesLevelCoin->activeSelf());
}

}  // namespace

// The role buttons stay pressable while they shrink: a second press, of the same button or of
// the other role's, must not set the match up again or switch the role.
class SecondChoice : public RoleScene {
 protected:
  void SetUp() override {
    RoleScene::SetUp();
    Open();
  }
};

TEST_F(SecondChoice, BeforeTheMatchEndsChangesNothing) {
  Choose(*select, Role::Hide);
  const float seekerSpeed = AgentSpeed(*gm->Enemy_Player);
  log.Clear();

  select->Seek();
  select->Hide();

  EXPECT_EQ(player->player_state, SelctPlayer::PLAYER);
  EXPECT_EQ(seeker().playerState, EnemyPlayer::ENENMY);
  EXPECT_FLOAT_EQ(AgentSpeed(*gm->Enemy_Player), seekerSpeed);
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("HideAndSeekSelect")), 0);

  // Once the match is over the next visit to the start screen may choose again.
  gm->GameWin();
  select->Seek();
  EXPECT_EQ(player->player_state, SelctPlayer::AIPLAYER);
}
