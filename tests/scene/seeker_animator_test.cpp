// The game's seeker animator as authored: the seeker asks for "Walk" in every frame while its
// attack lock is held, so the attack must play to its end (where Set_Attack releases the lock)
// instead of being cut by that request.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/world.h"

namespace {

using engine::Animator;
using engine::AnimatorController;

// Loads the seeker's animator controller from its JSON asset and plays it in a small world, one
// sixtieth of a second per tick. One component on the same object keeps requesting Walk while
// another counts the Set_Attack messages it receives. The tests set triggers, tick the world and
// then read the current state name at index 0.
constexpr float kStep = 1.f / 60.f;

// A file that cannot be opened gives an empty string and no error here, so callers check the
// parsed controller. Without HIDESEEK_SOURCE_DIR the path is relative to the working directory.
std::string ReadAsset(const std::string& relative) {
  const char* root = std::getenv("HIDESEEK_SOURCE_DIR");
  std::ifstream in(std::string(root ? root : ".") + "/assets/scene/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class AttackEvents : public engine::Behaviour {
 public:
  int setAttack = 0;
  // Other messages are accepted too but not counted, so an additional event in the asset does not
  // disturb the total.
  bool ReceiveMessage(std::string_view method, std::string_view) override {
    if (method == "Set_Attack") ++setAttack;
    return true;
  }
};

// Drives the animator the way the seeker does: "ensure Walk" every frame.
class WalkRequester : public engine::Behaviour {
 public:
  Animator* animator = nullptr;
  bool on = false;
  void Update() override {
    // The trigger is set only outside Walk, so during an attack it is set again in every frame.
    if (on && animator->GetCurrentStateName(0) != "Walk") animator->SetTrigger("Walk");
  }
};

TEST(SeekerAnimator, AnAttackPlaysToItsEndWhileWalkIsRequestedAndCanPlayAgain) {
  auto controller = AnimatorController::FromJsonText(ReadAsset("animators/seeker.json"), "seeker.json");
  ASSERT_TRUE(controller);
  engine::World world;
  engine::GameObject& seeker = world.CreateObject("Seeker");
  Animator& animator = seeker.AddComponent<Animator>();
  AttackEvents& events = seeker.AddComponent<AttackEvents>();
  WalkRequester& requester = seeker.AddComponent<WalkRequester>();
  requester.animator = &animator;
  ASSERT_TRUE(animator.SetController(std::make_shared<AnimatorController>(std::move(*controller))));
  // Requests begin only after the animator pointer and the controller are in place, because Update
  // uses the pointer without a check.
  requester.on = true;
  for (int i = 0; i < 5; ++i) world.Tick(kStep);
  ASSERT_EQ(animator.GetCurrentStateName(0), "Walk");

  // The counter is never reset, so it must read 1 after the first round and 2 after the second; a
  // lost or doubled release shows up in either.
  for (int attack = 1; attack <= 2; ++attack) {
    animator.SetTrigger("WalkAndAtteck");
    world.Tick(kStep);
    ASSERT_EQ(animator.GetCurrentStateName(0), "WalkAndAtteck") << "attack " << attack;
    // The limit of 120 ticks is two seconds of play. It keeps an attack that never ends from
    // hanging the test, and the Walk check below then fails.
    for (int i = 0; i < 120 && animator.GetCurrentStateName(0) == "WalkAndAtteck"; ++i) world.Tick(kStep);
    EXPECT_EQ(events.setAttack, attack);
    EXPECT_EQ(animator.GetCurrentStateName(0), "Walk");
  }
}

TEST(SeekerAnimator, WalkStartsFromIdleAndFromTheWinPose) {
  auto controller = AnimatorController::FromJsonText(ReadAsset("animators/seeker.json"), "seeker.json");
  ASSERT_TRUE(controller);
  engine::World world;
  Animator& animator = world.CreateObject("Seeker").AddComponent<Animator>();
  ASSERT_TRUE(animator.SetController(std::make_shared<AnimatorController>(std::move(*controller))));
  // No tick has run yet, so setting the controller is enough to enter this state.
  ASSERT_EQ(animator.GetCurrentStateName(0), "Idle");  // the entry state
  animator.SetTrigger("Walk");
  world.Tick(kStep);
  EXPECT_EQ(animator.GetCurrentStateName(0), "Walk");
  animator.SetTrigger("Win");
  world.Tick(kStep);
  ASSERT_EQ(animator.GetCurrentStateName(0), "Win");
  animator.SetTrigger("Walk");
  world.Tick(kStep);
  EXPECT_EQ(animator.GetCurrentStateName(0), "Walk");
}

}  // namespace
