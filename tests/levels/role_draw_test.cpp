// The random role and the special-level announcements: the draw picks the role, a bonus or
// boss level is announced first, and the two announcements hand over to the role at their
// own times: 3 s for the random role's, 2.5 s for the game manager's (which follows
// rewardType and starts nothing for any other reward).
#include <gtest/gtest.h>

#include "tests/levels/role_scene.h"

namespace {

using role_scene::RoleScene;
using start_scene::kStep;

// A match was set up: the intro logs its name once per choice.
constexpr const char* kMatchStarted = "HideAndSeekSelect";

// Reading x alone is enough because the popups start from a uniform scale, set by Popup() in
// RoleScene. The reference must be set, as it is dereferenced unchecked.
float ScaleOf(const engine::Ref<engine::GameObject>& object) { return object->transform().localScale().x; }

// ---- random role on a normal level ----------------------------------------------------------

struct DrawCase {
  const char* name;
  // The value the next draw from {0, 1} is forced to: 1 makes the player character an AI, 0 leaves
  // it to the user.
  int draw;
  SelctPlayer player;
  const char* line;
};

class RandomRole : public RoleScene, public testing::WithParamInterface<DrawCase> {};

TEST_P(RandomRole, DrawPicksTheRoleAndSaysWhich) {
  const DrawCase& c = GetParam();
  Open();
  // Starts from the opposite role, so the check below fails if the draw writes nothing.
  player->player_state = c.player == SelctPlayer::PLAYER ? SelctPlayer::AIPLAYER : SelctPlayer::PLAYER;
  // Seeded after Open() and right before the press, because any draw in between would use up the
  // forced value.
  NextDrawIs(c.draw);

  select->RendomHidAndSeek();

  EXPECT_EQ(player->player_state, c.player);
  EXPECT_TRUE(LoggedInOrder({"进入正常关卡", kMatchStarted, c.line}));
  // LoggedInOrder() tolerates extra lines, so the count is what rules out a second set-up.
  EXPECT_EQ(log.Count(kMatchStarted), 1);
  EXPECT_EQ(Requests("HidenFloatIcon"), 1);
  // A normal level goes straight to the match and leaves both popups at zero scale.
  EXPECT_FLOAT_EQ(ScaleOf(gm->BonesLevelPopup), 0.f);
  EXPECT_FLOAT_EQ(ScaleOf(gm->BoseLevelPopup), 0.f);
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(SelectButtonScale(), 0.f);
}

INSTANTIATE_TEST_SUITE_P(Draws, RandomRole,
                         testing::Values(DrawCase{"OneSeeks", 1, SelctPlayer::AIPLAYER, "猎杀者"},
                                         DrawCase{"ZeroHides", 0, SelctPlayer::PLAYER, "躲藏者"}),
                         [](const testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

// ---- random role on a special level ---------------------------------------------------------

struct SpecialCase {
  const char* name;
  std::int32_t slot;
  const char* line;
  // Pointers to members let one test body follow either popup; gm->*c.popup picks the object on
  // the live game manager.
  engine::Ref<engine::GameObject> GameManagerH::*popup;
  engine::Ref<engine::GameObject> GameManagerH::*otherPopup;
  int draw;
  SelctPlayer player;
};

class AnnouncedRandomRole : public RoleScene, public testing::WithParamInterface<SpecialCase> {};

// Timeline from the press: buttons shrink until 0.5 s, the popup grows until 1 s, holds until 2 s
// and is gone at 3 s. The steps add up the same way: 0.5 + 0.5 + 1 + (1 - kStep) + one step.
TEST_P(AnnouncedRandomRole, PopupComesAndGoesThenTheDrawPicksTheRole) {
  const SpecialCase& c = GetParam();
  Open(c.slot);
  const auto& popup = gm->*c.popup;
  player->player_state = c.player == SelctPlayer::PLAYER ? SelctPlayer::AIPLAYER : SelctPlayer::PLAYER;

  select->RendomHidAndSeek();
  // Compares the whole log, so neither the normal-level line nor a match start may appear at the
  // press.
  EXPECT_EQ(Lines(), std::vector<std::string>{c.line});
  EXPECT_EQ(Requests("HidenFloatIcon"), 1);

  // The buttons shrink for 0.5 s; then the popup grows for 0.5 s and stays.
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(SelectButtonScale(), 0.f);
  EXPECT_FLOAT_EQ(ScaleOf(popup), 0.f);
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(ScaleOf(popup), 1.f);
  StepSeconds(1.f);
  EXPECT_FLOAT_EQ(ScaleOf(popup), 1.f);
  EXPECT_FLOAT_EQ(ScaleOf(gm->*c.otherPopup), 0.f);

  // It shrinks for 1 s; the role follows the draw made when it is gone, 3 s after the press.
  StepSeconds(1.f - kStep);
  // One step before the 3 s mark the match must still be waiting.
  EXPECT_EQ(log.Count(kMatchStarted), 0);
  EXPECT_FALSE(timer->gametime);
  // Seeded only now, one step before the end. A role drawn at the press would have ignored this
  // seed, so the test also fixes when the draw is made.
  NextDrawIs(c.draw);
  Step(1);
  EXPECT_FLOAT_EQ(ScaleOf(popup), 0.f);
  EXPECT_EQ(log.Count(kMatchStarted), 1);
  EXPECT_EQ(player->player_state, c.player);
  EXPECT_TRUE(timer->gametime);
}

// Slot 5 is the bonus level and slot 10 the boss level. Pairing each with a different draw covers
// both popups and both roles in two cases.
INSTANTIATE_TEST_SUITE_P(
    Levels, AnnouncedRandomRole,
    testing::Values(SpecialCase{"BonusSeeks", 5, "进入 Bones Level", &GameManagerH::BonesLevelPopup,
                                &GameManagerH::BoseLevelPopup, 1, SelctPlayer::AIPLAYER},
                    SpecialCase{"BossHides", 10, "进入 Bose Level", &GameManagerH::BoseLevelPopup,
                                &GameManagerH::BonesLevelPopup, 0, SelctPlayer::PLAYER}),
    [](const testing::TestParamInfo<SpecialCase>& info) { return std::string(info.param.name); });

// ---- the game manager's announcements -------------------------------------------------------

struct PopupCase {
  const char* name;
  // The lambdas in the table capture nothing, so they convert to plain function pointers. Each
  // returns the routine that the test hands to StartCoroutine.
  engine::Routine (*show)(GameManagerH&);
  engine::Ref<engine::GameObject> GameManagerH::*popup;
  RewardType reward;
  SelctPlayer player;  // the role it leads to
};

class RewardAnnouncement : public RoleScene, public testing::WithParamInterface<PopupCase> {
 protected:
  // Opens slot 1, a normal level, for both popups: the routines are started directly and do not
  // depend on the level being special.
  void SetUp() override {
    RoleScene::SetUp();
    Open();
  }
};

TEST_P(RewardAnnouncement, RoleOfTheRewardFollowsTwoAndAHalfSecondsLater) {
  const PopupCase& c = GetParam();
  const auto& popup = gm->*c.popup;
  // The opposite role again, so that only a real choice can satisfy the final check.
  player->player_state = c.player == SelctPlayer::PLAYER ? SelctPlayer::AIPLAYER : SelctPlayer::PLAYER;
  gm->rewardType = c.reward;

  gm->StartCoroutine(c.show(*gm));
  // 1 s wait, 0.5 s growth and 0.5 s more on screen, 0.5 s shrink.
  StepSeconds(1.f);
  EXPECT_FLOAT_EQ(ScaleOf(popup), 0.f);
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(ScaleOf(popup), 1.f);
  // Reaches one step short of 2.5 s: 1 + 0.5 + (1 - kStep). The popup is still shrinking then, and
  // the last step both removes it and starts the match.
  StepSeconds(1.f - kStep);
  EXPECT_EQ(log.Count(kMatchStarted), 0);
  EXPECT_GT(ScaleOf(popup), 0.f);
  Step(1);
  EXPECT_FLOAT_EQ(ScaleOf(popup), 0.f);
  EXPECT_EQ(log.Count(kMatchStarted), 1);
  EXPECT_EQ(player->player_state, c.player);
  EXPECT_TRUE(timer->gametime);
}

// Crosses both popups with both rewards, showing that the role depends on the reward and not on
// which popup was shown.
INSTANTIATE_TEST_SUITE_P(
    Popups, RewardAnnouncement,
    testing::Values(PopupCase{"BonusHide", [](GameManagerH& g) { return g.BonesLevelPopUpShow(); }, &GameManagerH::BonesLevelPopup,
                              RewardType::Hide, SelctPlayer::PLAYER},
                    PopupCase{"BonusSeek", [](GameManagerH& g) { return g.BonesLevelPopUpShow(); }, &GameManagerH::BonesLevelPopup,
                              RewardType::Seek, SelctPlayer::AIPLAYER},
                    PopupCase{"BossHide", [](GameManagerH& g) { return g.BoseLevelPopUpShow(); }, &GameManagerH::BoseLevelPopup,
                              RewardType::Hide, SelctPlayer::PLAYER},
                    PopupCase{"BossSeek", [](GameManagerH& g) { return g.BoseLevelPopUpShow(); }, &GameManagerH::BoseLevelPopup,
                              RewardType::Seek, SelctPlayer::AIPLAYER}),
    [](const testing::TestParamInfo<PopupCase>& info) { return std::string(info.param.name); });

class RewardAnnouncementLog : public RoleScene {
 protected:
  void SetUp() override {
    RoleScene::SetUp();
    Open(10);
  }
};

TEST_F(RewardAnnouncementLog, BossPopupNamesTheRewardAroundTheRole) {
  gm->rewardType = RewardType::Seek;
  gm->StartCoroutine(gm->BoseLevelPopUpShow());
  StepSeconds(2.5f);
  // The reward is logged before the match starts, and the closing line only after it, so the boss
  // routine carries on once the role is set.
  EXPECT_TRUE(LoggedInOrder({"rewardType:Seek", "++++++RewardType.Seek", kMatchStarted, "奖励关卡弹窗"}));
  EXPECT_EQ(log.Count("++++++RewardType.Hide"), 0);
}

// The reward is read when the popup has gone, not when it came.
TEST_F(RewardAnnouncementLog, RewardChangedDuringThePopupDecides) {
  gm->rewardType = RewardType::Hide;
  gm->StartCoroutine(gm->BonesLevelPopUpShow());
  StepSeconds(2.f);
  // At 2 s the popup has finished its stay and starts its 0.5 s shrink. Hide was set when it
  // appeared, yet Seek decides, which gives AIPLAYER.
  gm->rewardType = RewardType::Seek;
  StepSeconds(0.5f);
  EXPECT_EQ(player->player_state, SelctPlayer::AIPLAYER);
}

struct OtherRewardCase {
  const char* name;
  engine::Routine (*show)(GameManagerH&);
  RewardType reward;
  // Compared with the complete log. The bonus popup logs nothing for such a reward, while the boss
  // popup still writes its reward line and its closing line.
  std::vector<std::string> lines;  // everything the popup logs
};

class OtherReward : public RoleScene, public testing::WithParamInterface<OtherRewardCase> {
 protected:
  void SetUp() override {
    RoleScene::SetUp();
    Open();
  }
};

TEST_P(OtherReward, PopupStartsNoMatch) {
  const OtherRewardCase& c = GetParam();
  // Starting the routine directly skips the press that shrinks the buttons, so the scale is set by
  // hand. The last check then shows that the popup does not bring them back.
  gm->SelectButton->transform().setLocalScale(engine::Vec3(0.f));  // the offer shrank them
  gm->rewardType = c.reward;
  gm->StartCoroutine(c.show(*gm));
  // Well past the 2.5 s at which a Hide or Seek reward would have started the match.
  StepSeconds(4.f);
  EXPECT_EQ(Lines(), c.lines);
  EXPECT_FALSE(timer->gametime);
  EXPECT_FALSE(gm->GamePlay);
  EXPECT_TRUE(gm->StartCanvas->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(SelectButtonScale(), 0.f);
}

// The value 42 has no name in the log and appears as its number; it must pass through like any
// other reward that leads to no role.
INSTANTIATE_TEST_SUITE_P(
    Rewards, OtherReward,
    testing::Values(OtherRewardCase{"BonusMoney", [](GameManagerH& g) { return g.BonesLevelPopUpShow(); }, RewardType::Money, {}},
                    OtherRewardCase{"BossNone", [](GameManagerH& g) { return g.BoseLevelPopUpShow(); }, RewardType::None,
                                    {"rewardType:None", "奖励关卡弹窗"}},
                    OtherRewardCase{"BossSkin", [](GameManagerH& g) { return g.BoseLevelPopUpShow(); }, RewardType::Skin,
                                    {"rewardType:Skin", "奖励关卡弹窗"}},
                    OtherRewardCase{"BossUnknownValue", [](GameManagerH& g) { return g.BoseLevelPopUpShow(); },
                                    static_cast<RewardType>(42), {"rewardType:42", "奖励关卡弹窗"}}),
    [](const testing::TestParamInfo<OtherRewardCase>& info) { return std::string(info.param.name); });

}  // namespace
