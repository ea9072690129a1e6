// The match timer: the 3-2-1 countdown and its images, the clock's length by game mode, the
// power-ups announced once at 20 s left in a hide match, the win at time out in both roles,
// SetTimer, the fill bar and the reset for the next match.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/enenmy.h"
#include "levels/match_tool.h"
#include "sdk/event_manager.h"
#include "tests/actors/hider_world.h"

namespace {

using namespace engine;
using hider_test::BareManager;
using hider_test::Frames;
using hider_test::kStep;

// Counts ShowProp and notes the seconds left at each.
class PropsListener : public IClientEventListener {
 public:
  void OnClientEventHandler(ClientEventType type, const ClientEventArgs&) override {
    if (type == ClientEventType::ShowProp) secondsLeft.push_back(timer->timer);
  }
  const Timer* timer = nullptr;
  std::vector<float> secondsLeft;
};

// A small match around the timer: the game manager (no start-up), the player's character and
// the main seeker (their own frame work left out: only their roles are read), and the timer
// object of the HUD, built inactive as the scene has it, with its clock text, countdown text,
// time bar (0..10) and the three countdown images.
class MatchClock : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderrEnabled(false);
    MatchTool::GameMode = 1;

    GameObject& managerObject = world.CreateObject("GameManager");
    manager = &managerObject.AddComponent<BareManager>();
    manager->GamePlay = true;
    manager->EnemyScore = 3;

    GameObject& playerObject = world.CreateObject("Player_Main");
    player = &playerObject.AddComponent<Player>();

    GameObject& seekerObject = world.CreateObject("Enemy_Player");
    seeker = &seekerObject.AddComponent<Enenmy>();
    seeker->setEnabled(false);
    seeker->EnemyTarget = &world.CreateObject("EnemyTarget");
    seeker->EnemyTarget->SetActive(false);
    manager->Enemy_Player = &seekerObject;

    timerObject = &world.CreateObject("Timer");
    timerObject->SetActive(false);
    auto child = [this](const std::string& name, GameObject& parent) -> GameObject& {
      return world.CreateObject(name, &parent.transform());
    };
    clockText = &child("Clock", *timerObject).AddComponent<Text>();
    clockText->text = "30";
    countdownText = &child("Countdown", *timerObject).AddComponent<Text>();
    bar = &child("TimeBar", *timerObject).AddComponent<Slider>();
    bar->maxValue = 10.f;
    timer = &timerObject->AddComponent<Timer>();
    timer->time = clockText;
    timer->playTimerText = countdownText;
    timer->fillImg = bar;
    GameObject& images = child("TimeImg", *timerObject);
    for (const char* name : {"Three", "Two", "One"}) {
      GameObject& image = child(name, images);
      image.SetActive(false);
      timer->TimeImg.emplace_back(&image);
    }
    manager->timer = timer;
    manager->timerscript = timer;
    Step();

    props.timer = timer;
    EventManager::Instance()->RegisterClientEventListener(ClientEventType::ShowProp, &props);
  }

  void TearDown() override {
    EventManager::Instance()->UnRegisterClientEventListener(ClientEventType::ShowProp, &props);
    world_.reset();
    GlobalObjectManager::Release();
    MatchTool::GameMode = 1;
    Log::SetStderrEnabled(true);
  }

  // The roles as role selection leaves them.
  void Hide() {
    player->player_state = SelctPlayer::PLAYER;
    seeker->playerState = Seeker::EnemyPlayer::ENENMY;
  }
  void Seek() {
    player->player_state = SelctPlayer::AIPLAYER;
    seeker->playerState = Seeker::EnemyPlayer::PLAYER;
  }
  // Role selection starts the clock and the countdown; the start-of-play sequence shows the
  // timer object.
  void StartMatch() {
    timer->gametime = true;
    timer->playTime = true;
    timerObject->SetActive(true);
  }
  // Steps until the countdown is over (at most 4 s).
  void RunCountdown() {
    for (int i = 0; i < Frames(4.f) && timer->playTime; ++i) Step();
    ASSERT_FALSE(timer->playTime);
  }
  // Steps until the timer object goes inactive (at most `seconds`); the frames it took.
  int RunClockOut(float seconds) {
    int frames = 0;
    while (timerObject->activeSelf() && frames < Frames(seconds)) {
      Step();
      ++frames;
    }
    return frames;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Tick(kStep);
  }
  // The countdown images showing, as their captions: "3", "2", "1", or "" for none.
  std::string Showing() const {
    std::string shown;
    const char* captions[] = {"3", "2", "1"};
    for (int i = 0; i < 3; ++i)
      if (timer->TimeImg[i]->activeSelf()) shown += captions[i];
    return shown;
  }

  LogCapture log;
  std::unique_ptr<World> world_ = std::make_unique<World>();
  World& world = *world_;
  BareManager* manager = nullptr;
  Player* player = nullptr;
  Enenmy* seeker = nullptr;
  GameObject* timerObject = nullptr;
  Timer* timer = nullptr;
  Text* clockText = nullptr;
  Text* countdownText = nullptr;
  Slider* bar = nullptr;
  PropsListener props;
};

// ---- the countdown ----

struct ImageCase {
  float playtimer;
  const char* showing;
};

class CountdownImages : public MatchClock, public testing::WithParamInterface<ImageCase> {};

TEST_P(CountdownImages, EachImageShowsStrictlyBelowItsSecond) {
  Hide();
  timerObject->SetActive(true);
  timer->playtimer = GetParam().playtimer;
  Step();
  EXPECT_EQ(Showing(), GetParam().showing);
}

INSTANTIATE_TEST_SUITE_P(Timer, CountdownImages,
                         testing::Values(ImageCase{3.f, ""}, ImageCase{2.99f, "3"}, ImageCase{2.f, "3"},
                                         ImageCase{1.99f, "2"}, ImageCase{1.f, "2"}, ImageCase{0.99f, "1"},
                                         ImageCase{0.f, "1"}, ImageCase{-0.01f, ""}),
                         [](const auto& info) {
                           const int centi = static_cast<int>(std::lround(info.param.playtimer * 100.f));
                           return (centi < 0 ? "Minus" : "At") + std::to_string(std::abs(centi));
                         });

// The small countdown under the clock and the big 3-2-1 are the same count: in no frame of
// the countdown do they show different numbers.
TEST_F(MatchClock, TheSmallCountdownReadsAsTheBigImageInEveryFrame) {
  Hide();
  StartMatch();
  int compared = 0;
  for (int i = 0; i < Frames(4.f) && timer->playTime; ++i) {
    Step();
    if (!timer->playTime || Showing().empty()) continue;
    ASSERT_EQ(countdownText->text, Showing()) << "playtimer " << timer->playtimer;
    ++compared;
  }
  EXPECT_GE(compared, Frames(3.f) - 2);
}

TEST_F(MatchClock, TheCountdownRunsThreeSecondsBeforeTheClockMoves) {
  Hide();
  StartMatch();
  Step();
  EXPECT_EQ(Showing(), "3");
  EXPECT_EQ(countdownText->text, "3");
  EXPECT_TRUE(timer->gametime) << "the hiders may already move";

  Step(Frames(1.f));
  EXPECT_EQ(Showing(), "2");
  EXPECT_EQ(countdownText->text, "2");  // 1.98 s left: the second under way
  Step(Frames(1.f));
  EXPECT_EQ(Showing(), "1");
  EXPECT_EQ(countdownText->text, "1");
  EXPECT_TRUE(timer->playTime);
  EXPECT_EQ(timer->timer, 30.f) << "the clock waits for the countdown";
  EXPECT_TRUE(countdownText->gameObject().activeSelf());

  int frames = 1 + 2 * Frames(1.f);
  while (timer->playTime && frames < Frames(4.f)) {
    Step();
    ++frames;
  }
  EXPECT_NEAR(frames, Frames(3.f), 1);
  EXPECT_EQ(Showing(), "");
  EXPECT_FALSE(countdownText->gameObject().activeSelf());
  EXPECT_LT(timer->timer, 30.f) << "the countdown's last frame steps the clock";
}

// ---- whole matches ----

struct MatchCase {
  const char* what;
  int gameMode;
  bool hide;
  float seconds;
};

class WholeMatch : public MatchClock, public testing::WithParamInterface<MatchCase> {};

TEST_P(WholeMatch, TheClockRunsItsLengthAndTheTimeOutWins) {
  const MatchCase& c = GetParam();
  MatchTool::GameMode = c.gameMode;
  if (c.hide) Hide();
  else Seek();
  StartMatch();
  Step();
  EXPECT_EQ(timer->timer, c.seconds);
  EXPECT_EQ(clockText->text, std::to_string(static_cast<int>(c.seconds))) << "shown from the countdown on";
  RunCountdown();

  // Every frame of a hide match turns the seeker's patrol point back on.
  int frames = 1;  // the countdown's last frame stepped the clock once
  while (timerObject->activeSelf() && frames < Frames(c.seconds + 1.f)) {
    seeker->EnemyTarget->SetActive(false);
    Step();
    ++frames;
    if (timerObject->activeSelf()) {
      ASSERT_EQ(seeker->EnemyTarget->activeSelf(), c.hide) << "frame " << frames;
    }
  }
  EXPECT_FALSE(timerObject->activeSelf());
  EXPECT_NEAR(frames, Frames(c.seconds), 1);
  EXPECT_FALSE(timer->gametime);
  EXPECT_TRUE(manager->win);
  EXPECT_EQ(log.Count("游戏胜利"), 1) << "GameWin, once";
  EXPECT_EQ(log.Count("时间到了，逃生者游戏胜利！"), c.hide ? 1 : 0);
  EXPECT_EQ(clockText->text, "0");

  if (c.hide) {
    ASSERT_EQ(props.secondsLeft.size(), 1u);
    EXPECT_LE(props.secondsLeft[0], 20.f);
    EXPECT_GT(props.secondsLeft[0], 20.f - kStep * 1.01f) << "in the first frame at or below 20 s";
  } else {
    EXPECT_TRUE(props.secondsLeft.empty());
  }

  // Nothing more happens once the timer is put away.
  Step(Frames(2.f));
  EXPECT_EQ(log.Count("游戏胜利"), 1);
}

INSTANTIATE_TEST_SUITE_P(Timer, WholeMatch,
                         testing::Values(MatchCase{"HideInHidingMode", 1, true, 30.f},
                                         MatchCase{"HideAfterSeekingMode", 2, true, 25.f},
                                         MatchCase{"SeekInSeekingMode", 2, false, 25.f},
                                         MatchCase{"SeekInHidingMode", 1, false, 30.f}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(MatchClock, AnotherEndStopsTheClockWhereItStands) {
  Hide();
  StartMatch();
  RunCountdown();
  Step(Frames(5.f));
  timer->gametime = false;  // a catch ended the match
  const float left = timer->timer;
  Step(Frames(30.f));
  EXPECT_EQ(timer->timer, left);
  EXPECT_TRUE(timerObject->activeSelf());
  EXPECT_FALSE(manager->win);
  EXPECT_EQ(log.Count("游戏胜利"), 0);
}

TEST_F(MatchClock, ThePowerUpsAreAnnouncedOncePerMatch) {
  Hide();
  StartMatch();
  RunCountdown();
  Step(Frames(11.f));
  ASSERT_EQ(props.secondsLeft.size(), 1u);

  // A new full clock in the same match does not announce them again.
  EventManager::Instance()->DispatchClientEvent(ClientEventType::SetTimer);
  Step(Frames(11.f));
  ASSERT_LT(timer->timer, 20.f);
  EXPECT_EQ(props.secondsLeft.size(), 1u);

  // The next match does.
  timer->ResatTime();
  StartMatch();
  RunCountdown();
  Step(Frames(11.f));
  EXPECT_EQ(props.secondsLeft.size(), 2u);
}

struct SetTimerCase {
  int gameMode;
  float seconds;
  const char* line;
};

class SetTimer : public MatchClock, public testing::WithParamInterface<SetTimerCase> {};

TEST_P(SetTimer, TheEventReplacesTheSecondsLeftWithTheFullClock) {
  Hide();
  StartMatch();
  RunCountdown();
  Step(Frames(8.f));
  MatchTool::GameMode = GetParam().gameMode;
  EventManager::Instance()->DispatchClientEvent(ClientEventType::SetTimer, ClientEventArgs{std::int32_t{2}});
  EXPECT_EQ(timer->timer, GetParam().seconds);
  EXPECT_EQ(log.Count(GetParam().line), 1);
}

INSTANTIATE_TEST_SUITE_P(Timer, SetTimer,
                         testing::Values(SetTimerCase{1, 30.f, "+++++++++"}, SetTimerCase{2, 25.f, "==========="}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.gameMode); });

TEST_F(MatchClock, ADestroyedTimerNoLongerHearsSetTimer) {
  timerObject->SetActive(true);
  Step();
  ASSERT_EQ(EventManager::Instance()->Listeners(ClientEventType::SetTimer),
            std::vector<IClientEventListener*>{timer});
  world.Destroy(*timerObject);
  Step();
  EXPECT_TRUE(EventManager::Instance()->Listeners(ClientEventType::SetTimer).empty());
}

// ---- the fill bar ----

TEST_F(MatchClock, TheFillBarRunsOverTheSecondsLeftOnlyWhileTheClockIsOn) {
  Hide();
  timerObject->SetActive(true);
  timer->FillBar();  // the clock is off
  EXPECT_TRUE(timer->filltween.empty());
  Step(Frames(1.f));
  EXPECT_EQ(bar->value(), 0.f);

  StartMatch();
  RunCountdown();
  timer->timer = 12.f;
  timer->FillBar();
  EXPECT_TRUE(timer->filltween.IsActive());
  Step(Frames(6.f));
  EXPECT_NEAR(bar->value(), 7.5f, 0.05f) << "half-way with the default out-quad ease";
  RunClockOut(7.f);
  EXPECT_FALSE(timerObject->activeSelf());
  EXPECT_GT(bar->value(), 9.99f) << "full together with the clock";
}

// ---- the reset ----

TEST_F(MatchClock, ResatTimePutsTheClockBackIdleForTheNextMatch) {
  Hide();
  StartMatch();
  RunCountdown();
  timer->FillBar();
  Step(Frames(4.f));
  ASSERT_GT(bar->value(), 0.f);
  timer->filltween.Kill();  // as the end sequences do

  MatchTool::GameMode = 2;
  timer->ResatTime();
  EXPECT_EQ(timer->timer, 25.f);
  EXPECT_EQ(timer->playtimer, 3.f);
  EXPECT_TRUE(timer->playTime);
  EXPECT_EQ(clockText->text, "25");
  EXPECT_EQ(bar->value(), 0.f);
  EXPECT_FALSE(timerObject->activeSelf());

  // The next match counts down again, with its text.
  StartMatch();
  Step();
  EXPECT_TRUE(countdownText->gameObject().activeSelf());
  EXPECT_EQ(countdownText->text, "3");
  EXPECT_EQ(Showing(), "3");
}

}  // namespace
