// The role reward offers: what each button does at once and what it sends when the buttons
// have shrunk, the video offer refused, and the handlers of the tip panels' answers on
// normal, bonus and boss levels, with the video offer's power 4 s later.
#include <gtest/gtest.h>

#include "tests/levels/role_scene.h"

namespace {

using role_scene::Heard;
using role_scene::RoleScene;
using start_scene::Frames;
using Strings = std::vector<std::string>;

// Shared base of the offer and answer tests. A test opens the scene, then either presses an offer
// on the game manager or dispatches a tip panel's answer itself, and reads the outcome from the
// recorded events, the log and the stored settings.
class RoleOffers : public RoleScene {
 protected:
  void OpenAt(std::int32_t slot = 1) {
    Open(slot);
    // Made only after Open() has booted the scene, so events sent during start-up are not in the
    // list and a test starts from an empty one.
    heard = std::make_unique<Heard>();
  }
  void TearDown() override {
    // Heard unregisters from the EventManager in its destructor, so it goes before the base tears
    // the scene down.
    heard.reset();
    RoleScene::TearDown();
  }
  std::int32_t LevelCount() const { return settings->GetInt(StoredKeys::LevelCount, 0); }
  // Dispatches the answer straight to its handlers; no offer has to be pressed and no panel opened
  // first.
  void Answer(ClientEventType type) { EventManager::Instance()->DispatchClientEvent(type); }

  std::unique_ptr<Heard> heard;
};

// `atPress` is the full list of events expected right after the press, and `opens` the single one
// that follows once the buttons are gone.
struct OfferCase {
  const char* name;
  void (*press)(GameManagerH&);
  const char* line;  // logged at the press, empty for none
  std::int32_t gameMode;
  Strings atPress;
  std::string opens;
};

class Offer : public RoleOffers, public testing::WithParamInterface<OfferCase> {};

TEST_P(Offer, CountsAndSetsUpAtThePressThenOpensItsPanelWhenTheButtonsAreGone) {
  const OfferCase& c = GetParam();
  OpenAt();
  // Start from the other mode, so a press that fails to write it shows: for an expected 1 the mode
  // begins at 2.
  MatchTool::GameMode = c.gameMode == 1 ? 2 : 1;
  c.press(*gm);
  EXPECT_EQ(LevelCount(), 1);
  EXPECT_EQ(MatchTool::GameMode, c.gameMode);
  EXPECT_EQ(heard->events, c.atPress);
  if (*c.line) {
    EXPECT_EQ(log.Count(c.line), 1);
  }
  EXPECT_EQ(world->time().timeScale(), 1.f);

  // The two steps straddle the end of the 0.5 s shrink. At 60 frames a second, 28 frames in the
  // buttons still have some size and no panel event is out; at 31 both have changed.
  Step(Frames(0.5f) - 2);
  EXPECT_GT(SelectButtonScale(), 0.f);
  EXPECT_EQ(heard->events.size(), c.atPress.size());
  EXPECT_EQ(Requests("HidenFloatIcon"), 0);
  Step(3);
  EXPECT_EQ(SelectButtonScale(), 0.f);
  ASSERT_EQ(heard->events.size(), c.atPress.size() + 1);
  EXPECT_EQ(heard->events.back(), c.opens);
  EXPECT_EQ(Requests("HidenFloatIcon"), 1);
  // Nothing else until a tip panel answers: the role is not set yet.
  EXPECT_FALSE(timer->gametime);
}

// Both hide offers send the same panel event and differ in its argument, 1 for the plain one and 2
// for the video; seek has an event type of its own.
INSTANTIATE_TEST_SUITE_P(
    RoleOffers, Offer,
    testing::Values(OfferCase{"Hide", [](GameManagerH& g) { g.HideReward(); }, "选择逃生者", 1, {"HidenProp", "SetTimer"},
                              "OpenLevelTipPanel 1"},
                    OfferCase{"HideWithVideo", [](GameManagerH& g) { g.HideRewardByAD(); }, "", 1, {"HidenProp", "SetTimer"},
                              "OpenLevelTipPanel 2"},
                    OfferCase{"Seek", [](GameManagerH& g) { g.SeekReward(); }, "选择猎杀者", 2, {"HidenProp", "SetTimer"},
                              "OpenLevelTipPanel2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoleOffers, ARefusedVideoLeavesTheButtonsButKeepsTheEarlySteps) {
  OpenAt();
  // With no network the video is refused, but only after the count, the mode and the two early
  // events are done. Waiting 1.5 s, three times the shrink, would reveal a late panel or shrinking
  // buttons.
  world->app().setInternetReachability(engine::Reachability::NotReachable);
  MatchTool::GameMode = 2;
  gm->HideRewardByAD();
  Step(Frames(1.5f));
  EXPECT_EQ(LevelCount(), 1);
  EXPECT_EQ(MatchTool::GameMode, 1);
  EXPECT_EQ(SelectButtonScale(), 1.f);
  EXPECT_EQ(heard->events, (Strings{"HidenProp", "SetTimer"}));
  EXPECT_EQ(log.Count("请连接网络！"), 1);
  // The player can still take another offer.
  gm->HideReward();
  // The refused press counted once already, so this one takes the count from 1 to 2.
  EXPECT_EQ(LevelCount(), 2);
}

struct AnswerCase {
  const char* name;
  ClientEventType answer;
  RewardType reward;
  SelctPlayer role;
};

class TipAnswer : public RoleOffers, public testing::WithParamInterface<AnswerCase> {};

TEST_P(TipAnswer, StartsTheMatchInTheChosenRoleAtOnceOnANormalLevel) {
  const AnswerCase& c = GetParam();
  OpenAt();
  // Begin in the opposite role, so the check below passes only if the answer really sets it.
  player->player_state = c.role == SelctPlayer::PLAYER ? SelctPlayer::AIPLAYER : SelctPlayer::PLAYER;
  // No frame is stepped between the answer and the checks, which is what "at once" means here.
  Answer(c.answer);
  EXPECT_EQ(gm->rewardType, c.reward);
  EXPECT_EQ(player->player_state, c.role);
  EXPECT_TRUE(timer->gametime);
  EXPECT_EQ(log.Count("HideAndSeekSelect"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    RoleOffers, TipAnswer,
    testing::Values(AnswerCase{"Hide", ClientEventType::OnHidenRewad, RewardType::Hide, SelctPlayer::PLAYER},
                    AnswerCase{"HideWithVideo", ClientEventType::OnHidenRewardByAD, RewardType::Hide, SelctPlayer::PLAYER},
                    AnswerCase{"Seek", ClientEventType::OnSeekReward, RewardType::Seek, SelctPlayer::AIPLAYER}),
    [](const auto& info) { return std::string(info.param.name); });

// Slot 5 is a bonus level and slot 10 a boss level.
struct SpecialCase {
  const char* name;
  std::int32_t slot;
  ClientEventType answer;
  const char* line;  // empty: the seek answer logs nothing of its own
  SelctPlayer role;
};

class SpecialLevelAnswer : public RoleOffers, public testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialLevelAnswer, AnnouncesTheLevelFirstThenTheRole) {
  const SpecialCase& c = GetParam();
  OpenAt(c.slot);
  player->player_state = c.role == SelctPlayer::PLAYER ? SelctPlayer::AIPLAYER : SelctPlayer::PLAYER;
  Answer(c.answer);
  if (*c.line) {
    EXPECT_EQ(log.Count(c.line), 1);
  }
  // The sum also catches the other level's line: a hide answer logs exactly one of the two, a seek
  // answer neither.
  EXPECT_EQ(log.Count("Is_BonesLevel") + log.Count("Is_BoseLevel"), *c.line ? 1 : 0);
  EXPECT_FALSE(timer->gametime);
  // The role waits on these levels even for seek, which logs no line; it must be set within 2.5 s
  // and two frames.
  Step(Frames(2.5f) + 2);
  EXPECT_TRUE(timer->gametime);
  EXPECT_EQ(player->player_state, c.role);
}

INSTANTIATE_TEST_SUITE_P(
    RoleOffers, SpecialLevelAnswer,
    testing::Values(SpecialCase{"BonusHide", 5, ClientEventType::OnHidenRewad, "Is_BonesLevel", SelctPlayer::PLAYER},
                    SpecialCase{"BonusSeek", 5, ClientEventType::OnSeekReward, "", SelctPlayer::AIPLAYER},
                    SpecialCase{"BossHideWithVideo", 10, ClientEventType::OnHidenRewardByAD, "Is_BoseLevel",
                                SelctPlayer::PLAYER},
                    SpecialCase{"BossSeek", 10, ClientEventType::OnSeekReward, "", SelctPlayer::AIPLAYER}),
    [](const auto& info) { return std::string(info.param.name); });

struct PowerCase {
  const char* name;
  std::int32_t slot;
};

class PowerAfterVideo : public RoleOffers, public testing::WithParamInterface<PowerCase> {};

// The boss case shows that the 4 s run from the answer and not from the role, which is set later
// there than on a normal level.
TEST_P(PowerAfterVideo, ThePowerStartsFourSecondsAfterTheAnswer) {
  OpenAt(GetParam().slot);
  Answer(ClientEventType::OnHidenRewardByAD);
  Step(Frames(4.f) - 2);
  EXPECT_EQ(heard->events, Strings{});
  Step(3);
  EXPECT_EQ(heard->events, Strings{"ShowPowerTime"});
  // Five more seconds, longer than the first wait, show that the power is sent once and does not
  // repeat.
  Step(Frames(5.f));
  EXPECT_EQ(heard->events, Strings{"ShowPowerTime"});
}

INSTANTIATE_TEST_SUITE_P(RoleOffers, PowerAfterVideo,
                         testing::Values(PowerCase{"NormalLevel", 1}, PowerCase{"BossLevel", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoleOffers, ThePlainHideAnswerGivesNoPower) {
  OpenAt();
  Answer(ClientEventType::OnHidenRewad);
  // Six seconds go well past the 4 s at which the video answer would have sent its power.
  Step(Frames(6.f));
  EXPECT_EQ(heard->events, Strings{});
}

}  // namespace
