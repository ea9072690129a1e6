// The level tip panels: the hide panel's real-time second and its answer by argument, an
// early close, a bad argument, the seeker draw; the seek panel's adverts by role-choice count,
// its close and its video (completed or refused).
#include "engine/random/random.h"
#include "sdk/event_manager.h"
#include "sdk/game_hooks.h"
#include "sdk/level_tip_panels.h"
#include "tests/sdk/sdk_world.h"

namespace {

using sdk_world::SdkWorld;
using Strings = std::vector<std::string>;

// Hears what the panels send, in order.
class Heard : public IClientEventListener {
 public:
  // Subscribes to events the panels send, not to the ones that open them, so a test's own
  // dispatches stay out of the list.
  Heard() {
    for (ClientEventType type : {ClientEventType::OnHidenRewad, ClientEventType::OnHidenRewardByAD,
                                 ClientEventType::ShowDoubleAI, ClientEventType::ShowAI, ClientEventType::OnSeekReward})
      EventManager::Instance()->RegisterClientEventListener(type, this);
  }
  void OnClientEventHandler(ClientEventType type, const ClientEventArgs& param) override {
    std::string text = ClientEventTypeName(type);
    // Adds the first argument only when it is an integer: ShowAI with 2 is recorded as "ShowAI 2",
    // while an event without one keeps its bare name.
    if (auto arg = ClientEventArgInt(param, 0)) text += " " + std::to_string(*arg);
    events.push_back(text);
  }
  Strings events;
};

class TipPanels : public SdkWorld {
 protected:
  void SetUp() override {
    SdkWorld::SetUp();
    engine::GameObject& hide = world->CreateObject("LevelTipPanel");
    hideGroup = &hide.AddComponent<engine::CanvasGroup>();
    // Starts at 0 so that waking has to raise it; the first test expects 1 on both panels.
    hideGroup->setAlpha(0.f);
    count = &world->CreateObject("TxtCount", &hide.transform()).AddComponent<engine::Text>();
    hidePanel = &hide.AddComponent<LevelTipPanel>();
    // Scene references are set before the panel wakes; here the text is set just after.
    hidePanel->TxtCount = count;

    engine::GameObject& seek = world->CreateObject("LevelTipPane2", nullptr);
    // Components on an inactive object do not wake, which leaves time to set both buttons. On an
    // active object the wiring would run before they are set.
    seek.SetActive(false);
    seek.AddComponent<engine::CanvasGroup>().setAlpha(0.f);
    close = &world->CreateObject("BtnClose", &seek.transform()).AddComponent<engine::Button>();
    ad = &world->CreateObject("BtnAd", &seek.transform()).AddComponent<engine::Button>();
    seekPanel = &seek.AddComponent<LevelTipPane2>();
    seekPanel->BtnClose = close;
    seekPanel->BtnAd = ad;
    seek.SetActive(true);  // wakes, wires its buttons, hides itself
    heard = std::make_unique<Heard>();
    GameHooks::GetLevelCount = [] { return levelCount; };
  }
  void TearDown() override {
    // The hook is global and would otherwise carry over into later tests. It and the listener go
    // before the base class ends the world.
    GameHooks::GetLevelCount = nullptr;
    heard.reset();
    SdkWorld::TearDown();
  }
  // The argument's type matters: the panel refuses a float or a missing argument and stays hidden.
  void Open(std::int32_t index) {
    EventManager::Instance()->DispatchClientEvent(ClientEventType::OpenLevelTipPanel, ClientEventArgs{index});
  }
  void OpenSeek() { EventManager::Instance()->DispatchClientEvent(ClientEventType::OpenLevelTipPanel2); }
  // Seeds the world so that the panel's next draw from 1..2 is `draw`.
  void NextDrawIs(int draw) {
    // Tries seeds 1, 2, 3 and so on with a separate generator until its first draw matches, then
    // gives that seed to the world. The upper bound 3 is excluded, so draw must be 1 or 2 or the
    // loop never ends. Nothing else may draw from the world before the panel does.
    for (std::uint64_t seed = 1;; ++seed) {
      engine::Random probe(seed);
      if (probe.Range(1, 3) == draw) {
        world->random().Seed(seed);
        return;
      }
    }
  }
  bool HideShown() const { return hidePanel->gameObject().activeSelf(); }
  bool SeekShown() const { return seekPanel->gameObject().activeSelf(); }

  // Static so that the hook's lambda, which captures nothing, can read it. The value stays between
  // tests, so a test that depends on it sets it first.
  static inline std::int32_t levelCount = 0;
  LevelTipPanel* hidePanel = nullptr;
  LevelTipPane2* seekPanel = nullptr;
  engine::CanvasGroup* hideGroup = nullptr;
  engine::Text* count = nullptr;
  engine::Button* close = nullptr;
  engine::Button* ad = nullptr;
  std::unique_ptr<Heard> heard;
};

TEST_F(TipPanels, BothPanelsStartHiddenAndOpaque) {
  EXPECT_FALSE(HideShown());
  EXPECT_FALSE(SeekShown());
  EXPECT_EQ(hideGroup->alpha(), 1.f);
  EXPECT_EQ(seekPanel->gameObject().GetComponent<engine::CanvasGroup>()->alpha(), 1.f);
  EXPECT_EQ(Reached(), Strings{});
}

struct HideCase {
  const char* name;
  std::int32_t index;
  float timeScale;
  std::string answer;
};

class HidePanelAnswer : public TipPanels, public testing::WithParamInterface<HideCase> {};

TEST_P(HidePanelAnswer, AnswersOnceAfterOneRealSecondAndHides) {
  const HideCase& c = GetParam();
  // A draw of 1 keeps ShowDoubleAI out of the events, so the lists below hold the answer alone.
  NextDrawIs(1);
  world->time().setTimeScale(c.timeScale);
  Open(c.index);
  EXPECT_TRUE(HideShown());
  EXPECT_EQ(hidePanel->Index, c.index);
  EXPECT_EQ(Reached(), (Strings{"hideBigNative", "HideBanner", "showBigNative"}));
  // 59 frames stay just short of a second at 60 fps; two more make 61 and pass it with a frame to
  // spare for rounding. The case with scale 0 needs the same count, so the wait runs on real time.
  Step(59);
  EXPECT_EQ(heard->events, Strings{});
  Step(2);
  EXPECT_EQ(heard->events, Strings{c.answer});
  EXPECT_FALSE(HideShown());
  Step(120);
  EXPECT_EQ(heard->events, Strings{c.answer});
}

// Argument 1 gives the plain answer, while 2 and 7 give the same video answer.
INSTANTIATE_TEST_SUITE_P(TipPanel, HidePanelAnswer,
                         testing::Values(HideCase{"Plain", 1, 1.f, "OnHidenRewad"},
                                         HideCase{"WithVideo", 2, 1.f, "OnHidenRewardByAD"},
                                         HideCase{"AnyOtherArgument", 7, 1.f, "OnHidenRewardByAD"},
                                         HideCase{"GameTimeStopped", 1, 0.f, "OnHidenRewad"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TipPanels, ClosingTheHidePanelEarlySendsNothing) {
  NextDrawIs(1);
  Open(1);
  Step(30);
  // Closing has to cancel the running wait, or the answer would still arrive during the 120 frames
  // that follow.
  hidePanel->OnClickClose();
  Step(120);
  EXPECT_EQ(heard->events, Strings{});
  EXPECT_FALSE(HideShown());
}

TEST_F(TipPanels, ABadArgumentIsLoggedAndLeavesThePanelHidden) {
  // A float and then no argument at all: each is logged as one error and gives up before the panel
  // is shown or its wait begins.
  EventManager::Instance()->DispatchClientEvent(ClientEventType::OpenLevelTipPanel, ClientEventArgs{1.5f});
  EventManager::Instance()->DispatchClientEvent(ClientEventType::OpenLevelTipPanel);
  Step(120);
  EXPECT_FALSE(HideShown());
  EXPECT_EQ(heard->events, Strings{});
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 2);
}

TEST_F(TipPanels, TwoSeekersShowWithTheDoubleAiAboutHalfTheTime) {
  int doubles = 0;
  for (int i = 0; i < 200; ++i) {
    heard->events.clear();
    Open(1);
    const bool two = count->text == "2";
    // ShowDoubleAI goes out while the panel opens, so it is checked before any frame passes and
    // before the round's answer joins the list.
    EXPECT_EQ(heard->events, two ? Strings{"ShowDoubleAI"} : Strings{}) << i;
    EXPECT_TRUE(two || count->text == "1");
    doubles += two ? 1 : 0;
    // Carries the panel past its one-second answer, so it is hidden again when the next round
    // opens it.
    Step(62);
  }
  // 200 fair draws average 100 with a standard deviation of about 7, so these bounds lie more than
  // five deviations away. A fair draw practically never fails here, while a fixed one always does.
  EXPECT_GT(doubles, 60);
  EXPECT_LT(doubles, 140);
}

TEST_F(TipPanels, ASecondPanelRemovesItselfAndDoesNotListen) {
  engine::GameObject& other = world->CreateObject("LevelTipPanel (2)");
  other.AddComponent<LevelTipPanel>();
  Step();
  EXPECT_EQ(LevelTipPanel::Instance.get(), hidePanel);
  // A duplicate that listened as well would have each opening handled twice.
  EXPECT_EQ(EventManager::Instance()->Listeners(ClientEventType::OpenLevelTipPanel).size(), 1u);
  // A panel that wakes fully hides its object, so an object still active shows that the second one
  // stopped before that step.
  EXPECT_TRUE(other.activeSelf());
}

struct SeekAdvertCase {
  std::int32_t choices;
  Strings reached;
};

class SeekPanelAdverts : public TipPanels, public testing::WithParamInterface<SeekAdvertCase> {};

TEST_P(SeekPanelAdverts, TheInterstitialComesFromTheThirdChoiceOn) {
  // The panel reads the count through the hook as it opens, so it is set first. With 2 the native
  // advert comes alone; with 3 the interstitial follows it.
  levelCount = GetParam().choices;
  OpenSeek();
  EXPECT_TRUE(SeekShown());
  EXPECT_EQ(Reached(), GetParam().reached);
}

INSTANTIATE_TEST_SUITE_P(
    TipPanel, SeekPanelAdverts,
    testing::Values(SeekAdvertCase{2, {"hideBigNative", "HideBanner", "showBigNative"}},
                    SeekAdvertCase{3, {"hideBigNative", "HideBanner", "showBigNative", "ShowInters"}}),
    [](const auto& info) { return "Choice" + std::to_string(info.param.choices); });

TEST_F(TipPanels, TheSeekPanelsCloseStartsTheMatchWithoutTheExtraSeeker) {
  OpenSeek();
  EXPECT_TRUE(close->Click());
  EXPECT_EQ(heard->events, Strings{"OnSeekReward"});
  EXPECT_FALSE(SeekShown());
}

TEST_F(TipPanels, ACompletedVideoAddsTheSeekerBeforeTheMatchStarts) {
  OpenSeek();
  // The no-advert SDK answers inside the click, so both events and the closing are there without a
  // step. The seeker is announced before the match starts.
  EXPECT_TRUE(ad->Click());
  EXPECT_EQ(heard->events, (Strings{"ShowAI 2", "OnSeekReward"}));
  EXPECT_FALSE(SeekShown());
  EXPECT_EQ(TimeScale(), 1.f);
}

TEST_F(TipPanels, ARefusedOrLateVideoLeavesThePanelAsItIs) {
  OpenSeek();
  SetOnline(false);
  // The refusal runs no action, so the panel stays open and the player can still close it.
  ad->Click();
  EXPECT_EQ(heard->events, Strings{});
  EXPECT_TRUE(SeekShown());
  Step();
  EXPECT_EQ(toastText->text, "请连接网络！");

  // A video that reports after the panel closed adds nobody.
  SetOnline(true);
  // The scripted SDK holds its result back, which lets the panel close between the request and the
  // report.
  Scripted();
  ad->Click();
  close->Click();
  // The completed code arrives after the close, so the grant has to notice that the panel is gone.
  // The one OnSeekReward comes from the close button; no ShowAI and no second start may follow.
  receiver().OnRewardVideo("1");
  EXPECT_EQ(heard->events, Strings{"OnSeekReward"});
}

}  // namespace
