// The store review the next level asks for when the cycle's completed count reads back as 2:
// this build asks no store, so the request must leave nothing behind — no routine still
// running, nothing sent to the SDK or the iOS bridge, no log line — and it is not the rating
// panel, which stays shut however its gate stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/sdk_interface_no_ad.h"
#include "tests/game/match_scene.h"

namespace {

using match_scene::MatchSceneTest;
using match_scene::Role;

class StoreReview : public MatchSceneTest {
 protected:
  // The start screen of a run whose stored completed count is `complete`, with the rating
  // panel shut and its gate open.
  void Ready(int complete) {
    settings->SetInt(StoredKeys::LevelNo, 3);
    settings->SetInt(StoredKeys::MainLevel, 3);
    settings->SetInt(StoredKeys::LevelComplete, complete);
    BuildMatch();
    gm->Rate = &Obj("Rate");
    gm->Rate->transform().setLocalScale(engine::Vec3(0.f));
    gm->rat = 3;
    BootToStartScreen();
    log.Clear();
  }
  std::vector<std::string> SdkCalls() const {
    std::vector<std::string> names;
    if (const SDKInterfaceNoAd* noAd = SDKManager::NoAd())
      for (const auto& call : noAd->calls) names.push_back(call.operation + "(" + call.text + ")");
    return names;
  }
  std::size_t LiveRoutines() { return world->routines().liveCount(); }
};

TEST_F(StoreReview, TheRequestEndsAtOnceAndAsksNobody) {
  Ready(0);
  const std::vector<std::string> calls = SdkCalls();
  const std::size_t routines = LiveRoutines();
  gm->GoogleRate_Us();
  gm->GoogleRate_Us();
  EXPECT_EQ(LiveRoutines(), routines);
  EXPECT_EQ(SdkCalls(), calls);
  EXPECT_EQ(world->Find("IOSSDKManager"), nullptr);
  EXPECT_TRUE(log.entries().empty());
  Step(2);
  EXPECT_FLOAT_EQ(ScaleOf(gm->Rate), 0.f);
  EXPECT_EQ(gm->rat, 3);
}

// A Next whose completed count reads back as 2 asks for the review; 1 and 3 do not. From the
// outside the three must look alike: the same calls to the SDK, the same routines left
// running, the rating panel shut, and the level moved on as usual.
TEST_F(StoreReview, ANextThatAsksForTheReviewLooksLikeOneThatDoesNot) {
  struct Case {
    int complete;  // stored before the Next; the set-up reads back one more
    bool asks;
  };
  const Case cases[] = {{1, true}, {0, false}, {2, false}};
  std::vector<std::string> firstCalls;
  std::size_t firstRoutines = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("completed " + std::to_string(c.complete) + (c.asks ? ", asks" : ", does not ask"));
    Ready(c.complete);
    StartMatch(Role::Hide);
    gm->GameWin();
    gm->win = true;
    StepSeconds(7.5f);
    const std::size_t before = SdkCalls().size();

    gm->OnNextLevelBtnClick();
    StepSeconds(3.f);

    EXPECT_EQ(progress->record.Complete_No, c.complete + 1);
    EXPECT_EQ(gm->LevelNo, 4);
    EXPECT_TRUE(gm->StartCanvas->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(ScaleOf(gm->Rate), 0.f);
    EXPECT_EQ(gm->rat, 3);
    EXPECT_EQ(world->Find("IOSSDKManager"), nullptr);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning) + log.CountLevel(engine::LogLevel::Error), 0);
    const std::vector<std::string> all = SdkCalls();
    const std::vector<std::string> calls(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    if (&c == &cases[0]) {
      firstCalls = calls;
      firstRoutines = LiveRoutines();
      EXPECT_FALSE(calls.empty());
    } else {
      EXPECT_EQ(calls, firstCalls);
      EXPECT_EQ(LiveRoutines(), firstRoutines);
    }
    EndCase();
  }
}

}  // namespace
