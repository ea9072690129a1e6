// Dead bodies: the user's hider brings a caught AI hider back by staying at its body for a
// second, within the body's 3 s; nobody else does.
#include <gtest/gtest.h>

#include <string>

#include "tests/actors/hider_world.h"

namespace {

using namespace hider_test;

class Revival : public HiderWorld {
 protected:
  // A catch as the kill trigger makes it, and the death 0.01 s later: the body lies at the
  // origin, raised by 1.
  void Catch() {
    hider->IsOverAi = true;
    agent->speed = 0.f;
    hider->AiPlayerStop();
    Step();
    ASSERT_FALSE(hiderObject->activeSelf());
    ASSERT_EQ(manager->EnemyScore, 4);
  }
  SpownDedBody* Body() const { return world.FindObjectOfType<SpownDedBody>(); }
};

TEST_F(Revival, TheUserHiderStayingASecondAtTheBodyBringsTheHiderBack) {
  Catch();
  UserHider({0.5f, 0.f, 0.f});
  StepSeconds(0.9f);
  ASSERT_NE(Body(), nullptr);
  EXPECT_FALSE(hiderObject->activeSelf());

  StepSeconds(0.2f);
  EXPECT_TRUE(hiderObject->activeSelf());
  EXPECT_FALSE(hider->IsOverAi);
  EXPECT_EQ(agent->speed, 12.f);  // the player's AiSpeed
  EXPECT_EQ(manager->EnemyScore, 5);
  EXPECT_EQ(manager->SaveCount, 1);
  EXPECT_EQ(Body(), nullptr);
  ASSERT_EQ(manager->DadBody.size(), 1u);
  EXPECT_FALSE(manager->DadBody[0]) << "the list's entry reads as gone";

  // Back in play, it can be caught again and counts again.
  hider->IsOverAi = true;
  hider->AiPlayerStop();
  Step();
  EXPECT_EQ(manager->EnemyScore, 4);
  EXPECT_NE(Body(), nullptr);
}

TEST_F(Revival, LeavingTheBodyStartsTheCountAgain) {
  Catch();
  Player& user = UserHider({0.5f, 0.f, 0.f});
  StepSeconds(0.6f);
  user.transform().setPosition({10.f, 0.f, 0.f});
  StepSeconds(0.1f);
  user.transform().setPosition({0.5f, 0.f, 0.f});
  StepSeconds(0.6f);
  EXPECT_FALSE(hiderObject->activeSelf()) << "1.2 s at the body, but never 1 s at a stretch";
  StepSeconds(0.5f);
  EXPECT_TRUE(hiderObject->activeSelf());
}

TEST_F(Revival, TheBodyIsGoneAfterThreeSecondsAndTheHiderStaysCaught) {
  Catch();
  StepSeconds(2.f);
  Player& user = UserHider({10.f, 0.f, 0.f});
  StepSeconds(0.5f);
  user.transform().setPosition({0.5f, 0.f, 0.f});
  StepSeconds(1.5f);
  EXPECT_EQ(Body(), nullptr);
  EXPECT_FALSE(hiderObject->activeSelf());
  EXPECT_EQ(manager->EnemyScore, 4);
}

// Who stands at the body for 2 s without bringing the hider back.
enum class Visitor { CaughtUserHider, UserSeeker };

class NoRevival : public Revival, public testing::WithParamInterface<Visitor> {};

TEST_P(NoRevival, OnlyTheFreeUserHiderRevives) {
  Catch();
  if (GetParam() == Visitor::CaughtUserHider) {
    UserHider({0.5f, 0.f, 0.f}).IsOver = true;
  } else {
    // Seek role: the user's character is an AI hider elsewhere, and the user's seeker, tagged
    // "Player", stands at the body.
    Player& user = UserHider({-20.f, 0.f, 0.f});
    user.player_state = SelctPlayer::AIPLAYER;
    user.gameObject().setTag("Enemy");
    GameObject& seeker = world.CreateObject("UserSeeker");
    seeker.setTag("Player");
    seeker.transform().setPosition({0.5f, 0.f, 0.f});
    seeker.AddComponent<CharacterController>().center = Vec3(0.f, 1.f, 0.f);
  }
  StepSeconds(2.f);
  EXPECT_FALSE(hiderObject->activeSelf());
  EXPECT_NE(Body(), nullptr);
  EXPECT_EQ(manager->EnemyScore, 4);
}

INSTANTIATE_TEST_SUITE_P(Bodies, NoRevival, testing::Values(Visitor::CaughtUserHider, Visitor::UserSeeker),
                         [](const auto& info) {
                           return std::string(info.param == Visitor::CaughtUserHider ? "CaughtUserHider" : "UserSeeker");
                         });

}  // namespace
