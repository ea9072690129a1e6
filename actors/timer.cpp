#include "actors/timer.h"

#include <cmath>
#include <string>

#include "actors/enenmy.h"
#include "actors/player.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/game_manager.h"
#include "game/object_ops.h"
#include "levels/match_tool.h"
#include "sdk/event_manager.h"

namespace {

constexpr float kCountdown = 3.f;
constexpr float kPropsAt = 20.f;       // seconds left when a hide match announces the power-ups
constexpr float kBarFull = 10.f;       // the value the time bar fills towards

// Shown numbers are whole seconds, rounded half away from zero; a value just below zero
// reads "0", not "-0".
std::string Seconds(float seconds) { return std::to_string(std::lround(seconds)); }

// The main seeker: the Enenmy of the game manager's Enemy_Player.
Enenmy* MainSeeker() {
  GameManagerH* gm = GameManagerH::instanc;
  return gm && gm->Enemy_Player ? gm->Enemy_Player->GetComponent<Enenmy>() : nullptr;
}

void Win() {
  GameManagerH* gm = GameManagerH::instanc;
  if (!gm) return;
  gm->GameWin();
  gm->win = true;
}

}  // namespace

float Timer::MatchSeconds() { return MatchTool::GameMode == 1 ? 30.f : 25.f; }

void Timer::Awake() { EventManager::Instance()->RegisterClientEventListener(ClientEventType::SetTimer, this); }

void Timer::OnDestroy() { EventManager::Instance()->UnRegisterClientEventListener(ClientEventType::SetTimer, this); }

void Timer::OnEnable() {
  CanShowProp = false;
  timer = MatchSeconds();
  // The clock shows the new match's length during the countdown, not the last one's.
  ops::SetText(time, Seconds(timer));
}

void Timer::OnClientEventHandler(ClientEventType type, const ClientEventArgs&) {
  if (type != ClientEventType::SetTimer) return;
  if (MatchTool::GameMode == 1) {
    timer = 30.f;
    engine::Log::Info("+++++++++");
  } else {
    engine::Log::Info("===========");
    timer = 25.f;
  }
}

void Timer::Update() {
  if (playTime) {
    playtimer -= world().time().deltaTime();
    // The small countdown reads what the big 3-2-1 image shows: the whole seconds still to
    // go, not the nearest one (which would run half a second ahead of the image).
    ops::SetText(playTimerText, Seconds(std::ceil(playtimer)));
  }
  // Once the countdown is over `playtimer` stays at or below 0, so the clock steps every frame.
  if (playtimer <= 0.f) {
    playTime = false;
    if (playTimerText) playTimerText->gameObject().SetActive(false);
    ClockStep();
  }
  UpdateCountdownImages();
}

void Timer::ClockStep() {
  const float dt = world().time().deltaTime();
  Enenmy* seeker = MainSeeker();
  if (Player::instanc && Player::instanc->player_state == SelctPlayer::PLAYER) {
    if (gametime) {
      timer -= dt;
      ops::SetText(time, Seconds(timer));
      if (timer <= kPropsAt && !CanShowProp) {
        CanShowProp = true;
        EventManager::Instance()->DispatchClientEvent(ClientEventType::ShowProp);
      }
      if (seeker) ops::SetActive(seeker->EnemyTarget, true);
    }
    if (timer <= 0.f) {
      gametime = false;
      engine::Log::Info("时间到了，逃生者游戏胜利！");
      Win();
      gameObject().SetActive(false);
    }
  } else if (seeker && seeker->playerState == Seeker::EnemyPlayer::PLAYER) {
    if (gametime) {
      timer -= dt;
      ops::SetText(time, Seconds(timer));
    }
    // The win sequence clears gametime.
    if (timer <= 0.f) {
      Win();
      gameObject().SetActive(false);
    }
  }
}

// Strict thresholds, tested in this order: "3" below 3 s, "2" below 2 s, "1" below 1 s, and
// none once the countdown has run past 0.
void Timer::UpdateCountdownImages() {
  if (TimeImg.size() < 3) return;
  if (playtimer < 3.f) ops::SetActive(TimeImg[0], true);
  if (playtimer < 2.f) {
    ops::SetActive(TimeImg[0], false);
    ops::SetActive(TimeImg[1], true);
  }
  if (playtimer < 1.f) {
    ops::SetActive(TimeImg[0], false);
    ops::SetActive(TimeImg[1], false);
    ops::SetActive(TimeImg[2], true);
  }
  if (playtimer < 0.f) ops::SetActiveAll(TimeImg, false);
}

void Timer::FillBar() {
  if (!gametime || !fillImg) return;
  // The bar runs for the seconds left now, so it reaches its end together with the clock.
  filltween = engine::TweenSlider(*fillImg, kBarFull, timer);
}

void Timer::ResatTime() {
  timer = MatchSeconds();
  playtimer = kCountdown;
  playTime = true;
  ops::SetText(time, Seconds(timer));
  // The countdown ends by hiding its text; the next match counts down again and shows it.
  if (playTimerText) playTimerText->gameObject().SetActive(true);
  if (fillImg) fillImg->setValue(0.f);
  gameObject().SetActive(false);
}

const engine::FieldTable* Timer::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<Timer>()
      .Add("timer", &Timer::timer)
      .Add("time", &Timer::time)
      .Add("playtimer", &Timer::playtimer)
      .Add("playTimerText", &Timer::playTimerText)
      .Add("gametime", &Timer::gametime)
      .Add("playTime", &Timer::playTime)
      .Add("TimeImg", &Timer::TimeImg)
      .Add("fillImg", &Timer::fillImg)
      .Add("CanShowProp", &Timer::CanShowProp);
  return &table;
}
