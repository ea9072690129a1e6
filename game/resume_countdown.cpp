/*
 * Freezes a running match at an app pause and lets it go after a countdown on return. A pause
 * stores the time scale and sets holding_, the return sets counting_ and fills left_, and Update
 * spends left_ until Release clears both flags. counting_ is set only while holding_ is, so Update
 * is idle outside a hold.
 */
#include "game/resume_countdown.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "actors/timer.h"
#include "engine/core/world.h"
#include "game/game_manager.h"

void ResumeCountdown::Start() {
  if (!holding_ && panel) panel->SetActive(false);
}

bool ResumeCountdown::MatchRunning() const {
  const GameManagerH* g = GameManagerH::instanc;
  if (!g) return false;
  return g->GamePlay || (g->timer && g->timer->gametime);
}

void ResumeCountdown::OnApplicationPause(bool paused) {
  engine::Time& time = world().time();
  if (paused) {
    // A second pause during a hold must not store the scale again: it would read the 0 set here,
    // and Release would give back 0.
    if (!holding_) {
      if (!MatchRunning() || time.timeScale() <= 0.f) return;
      heldScale_ = time.timeScale();
      time.setTimeScale(0.f);
      holding_ = true;
    }
    counting_ = false;
    Show(std::isfinite(seconds) ? seconds : 0.f);
    return;
  }
  if (!holding_) return;
  counting_ = true;
  left_ = std::isfinite(seconds) ? seconds : 0.f;  // a count that can never end holds for good
  Show(left_);
}

void ResumeCountdown::Update() {
  if (!counting_) return;
  left_ -= world().time().unscaledDeltaTime();
  if (left_ <= 0.f) {
    Release();
    return;
  }
  Show(left_);
}

// The small margin keeps rounding from showing an extra second: 3.00005 reads 3, not 4. The lower
// bound of 1 keeps 0 off the screen.
void ResumeCountdown::Show(float left) {
  if (panel) panel->SetActive(true);
  // Whole seconds still to wait: "3" for the first second, "1" for the last.
  const int shown = std::max(1, static_cast<int>(std::ceil(left - 1e-4f)));
  if (number) number->text = std::to_string(shown);
}

void ResumeCountdown::Release() {
  engine::Time& time = world().time();
  if (time.timeScale() <= 0.f) time.setTimeScale(heldScale_);
  holding_ = counting_ = false;
  if (panel) panel->SetActive(false);
}

const engine::FieldTable* ResumeCountdown::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<ResumeCountdown>()
      .Add("panel", &ResumeCountdown::panel)
      .Add("number", &ResumeCountdown::number)
      .Add("seconds", &ResumeCountdown::seconds)
      .AddGetter("holding", [](const ResumeCountdown& c) { return c.holding(); })
      .AddGetter("counting", [](const ResumeCountdown& c) { return c.counting(); });
  return &table;
}
