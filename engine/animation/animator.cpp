/*
 * Runs an animation state machine over a shared controller: the system steps each registered
 * animator once per navigation phase of the frame, and a step advances the state's time, sends the
 * events it passed, then takes at most one transition. Time is counted in passes of the state, so
 * 2.25 is a quarter into the third pass. Entering a state or setting a controller raises a
 * generation counter, by which a step notices that an event handler changed the state under it.
 * Enabling registers the animator; disabling returns it to the entry state and unregisters it.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/log/log.h"

namespace engine {

namespace {

const std::string kNoState;

// The first pass n >= 0 at which n + at lies in the step: (from, to], or [from, to] for the
// first step in a state. Only pass 0 exists for a state that does not loop.
bool PassesPoint(double at, double from, double to, bool includeStart, bool loop) {
  if (!loop) return (includeStart ? at >= from : at > from) && at <= to;
  // With at 0.25 and a step from 1.2 to 1.3, n is floor(0.95) + 1 = 1, and 1.25 lies in the step.
  // When from equals at exactly, ceil keeps that pass while floor + 1 moves on to the next, so a
  // point is not matched twice.
  double n = includeStart ? std::ceil(from - at) : std::floor(from - at) + 1.0;
  if (n < 0.0) n = 0.0;
  return n + at <= to;
}

}  // namespace

// The old controller is dropped before the new one is checked, so a null or refused controller
// leaves the animator with none and returns false.
bool Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_.reset();
  states_.clear();
  anyState_.clear();
  entry_ = current_ = -1;
  triggers_.clear();
  warnedTriggers_.clear();
  warnedEvents_.clear();
  ++generation_;
  if (!controller) return false;
  if (std::string fault = controller->Validate(); !fault.empty()) {
    Log::Error("Animator on '" + gameObject().path() + "': controller '" + controller->name + "' refused: " + fault);
    return false;
  }
  controller_ = std::move(controller);
  const auto& states = controller_->states;
  auto indexOf = [&](std::string_view name) {
    for (std::size_t i = 0; i < states.size(); ++i)
      if (states[i].name == name) return static_cast<int>(i);
    return -1;
  };
  for (const auto& s : states) {
    // Compiled states and transitions point into the controller's own data, so they are valid only
    // while controller_ holds it.
    CompiledState compiled{&s, {}};
    for (const auto& t : s.transitions) compiled.transitions.push_back({indexOf(t.to), &t});
    states_.push_back(std::move(compiled));
  }
  for (const auto& t : controller_->anyState) anyState_.push_back({indexOf(t.to), &t});
  entry_ = controller_->entry.empty() ? 0 : indexOf(controller_->entry);
  Enter(entry_, 0.0);
  return true;
}

void Animator::SetTrigger(std::string_view trigger) {
  if (!controller_) {
    if (!warnedNoController_) {
      warnedNoController_ = true;
      Log::Warning("Animator on '" + gameObject().path() + "' has no controller; trigger '" + std::string(trigger) +
                   "' ignored");
    }
    return;
  }
  if (!controller_->HasTrigger(trigger)) {
    WarnOnce(warnedTriggers_, trigger,
             "Animator on '" + gameObject().path() + "': no trigger named '" + std::string(trigger) + "'");
    return;
  }
  // Stays set over later frames until a transition that needs it is taken, or a reset, a disable
  // or a new controller clears it.
  triggers_.emplace(trigger);
}

void Animator::ResetTrigger(std::string_view trigger) {
  if (auto it = triggers_.find(trigger); it != triggers_.end()) triggers_.erase(it);
}

bool Animator::IsTriggerSet(std::string_view trigger) const { return triggers_.find(trigger) != triggers_.end(); }

void Animator::Play(std::string_view state, float normalizedTime) {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i].state->name == state) {
      // A negative, infinite or NaN time starts the state at 0. Playing the current state restarts
      // it, and pending triggers are kept.
      Enter(static_cast<int>(i), std::isfinite(normalizedTime) && normalizedTime > 0.f ? normalizedTime : 0.0);
      return;
    }
  Log::Warning("Animator on '" + gameObject().path() + "': no state named '" + std::string(state) + "' to play");
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer != 0 || current_ < 0) return {};
  const AnimatorState& s = *states_[current_].state;
  return {s.name, static_cast<float>(time_), s.length};
}

const std::string& Animator::GetCurrentStateName(int layer) const {
  if (layer != 0 || current_ < 0) return kNoState;
  return states_[current_].state->name;
}

void Animator::Enter(int state, double normalizedTime) {
  current_ = state;
  time_ = normalizedTime;
  // Lets the next step include its starting point; otherwise an event at time 0 would not fire on
  // entry.
  firstStep_ = true;
  ++generation_;
}

void Animator::ResetToEntry() {
  triggers_.clear();
  if (controller_) Enter(entry_, 0.0);
}

void Animator::Advance(float deltaSeconds) {
  if (!controller_ || current_ < 0) return;
  if (!(speed > 0.f) || !(deltaSeconds > 0.f)) return;  // frozen, NaN included
  const CompiledState& s = states_[current_];
  // Passes per second: speed 1 and length 2 give 0.5, so a 0.1 s step adds 0.05. A state with
  // speed 0 holds its time but can still take transitions, unlike an animator whose own speed is
  // 0.
  const double rate = s.state->speed > 0.f ? static_cast<double>(s.state->speed) / s.state->length : 0.0;
  const double from = time_;
  const double to = from + static_cast<double>(deltaSeconds) * speed * rate;
  const bool includeStart = firstStep_;
  firstStep_ = false;
  // Stored before the events go out, so that a handler's call to Play is not overwritten.
  time_ = to;

  // Any-state transitions come before the state's own, and the first in list order that holds
  // wins. The new state starts at 0; time left over from the step is not carried into it.
  if (!FireEvents(s, from, to, includeStart)) return;
  for (const auto& t : anyState_)
    if (TakeTransition(t, true, from, to, includeStart)) return;
  for (const auto& t : s.transitions)
    if (TakeTransition(t, false, from, to, includeStart)) return;
}

// Returns false when a handler changed the state or disabled the animator, which drops the
// remaining events and this step's transitions. An event fires at most once per step, even if the
// step spans several passes.
bool Animator::FireEvents(const CompiledState& s, double from, double to, bool includeStart) {
  const std::uint64_t generation = generation_;
  for (const AnimationEvent& e : s.state->events) {
    if (!PassesPoint(e.time, from, to, includeStart, s.state->loop)) continue;
    // Collected first because a handler may add or remove components during the loop.
    std::vector<Behaviour*> targets;
    for (const auto& c : gameObject().components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b != this && !b->isDestroying()) targets.push_back(b);
    bool handled = false;
    for (Behaviour* b : targets) {
      if (b->isDestroying()) continue;
      World::Guarded([&] { handled |= b->ReceiveMessage(e.method, e.argument); },
                     [&] { return "animation event " + e.method + " of " + b->typeName() + " on '" + name() + "'"; });
    }
    if (!handled)
      WarnOnce(warnedEvents_, e.method,
               "Animator on '" + gameObject().path() + "': no behaviour takes the event '" + e.method + "'");
    if (generation != generation_ || !isActiveAndEnabled()) return false;
  }
  return true;
}

bool Animator::ExitTimeHolds(const CompiledState& s, float exitTime, double from, double to, bool includeStart) const {
  // Tested anew in each pass: with exit time 0.75, a trigger set at 0.8 waits until 1.75.
  // Otherwise the exit time is a threshold that stays met once reached.
  if (s.state->loop && exitTime < 1.f) return PassesPoint(exitTime, from, to, includeStart, true);
  return to >= exitTime;
}

bool Animator::TakeTransition(const CompiledTransition& t, bool anyState, double from, double to, bool includeStart) {
  const AnimatorTransition& data = *t.source;
  // Without this, an any-state transition lacking a trigger would restart its own target on every
  // step.
  if (anyState && t.to == current_ && !data.toSelf) return false;
  if (!data.trigger.empty() && !IsTriggerSet(data.trigger)) return false;
  if (data.exitTime && !ExitTimeHolds(states_[current_], *data.exitTime, from, to, includeStart)) return false;
  // Used up only once all conditions hold, so a trigger set before the exit time is kept for it.
  if (!data.trigger.empty()) ResetTrigger(data.trigger);
  Enter(t.to, 0.0);
  return true;
}

void Animator::WarnOnce(std::set<std::string, std::less<>>& seen, std::string_view key, const std::string& text) {
  if (seen.find(key) != seen.end()) return;
  seen.emplace(key);
  Log::Warning(text);
}

void Animator::OnEnable() { world().System<AnimationSystem>().Register(*this); }

void Animator::OnDisable() {
  ResetToEntry();
  if (auto* system = world().FindSystem<AnimationSystem>()) system->Unregister(*this);
}

const FieldTable* Animator::fields() const {
  static const FieldTable table = FieldTable::Of<Animator>()
                                      .Add("speed", &Animator::speed)
                                      .AddGetter("state", [](const Animator& a) { return a.GetCurrentStateName(); });
  return &table;
}

void AnimationSystem::Register(Animator& animator) {
  for (Animator* a : animators_)
    if (a == &animator) return;
  animators_.push_back(&animator);
}

void AnimationSystem::Unregister(Animator& animator) { std::erase(animators_, &animator); }

void AnimationSystem::OnNavigation() {
  const float dt = world_.time().deltaTime();
  // An event may enable or disable animators; those enabled now start next frame.
  const std::vector<Animator*> snapshot = animators_;
  for (Animator* a : snapshot) {
    // Compares pointers only, before any use of a, since an earlier animator's event may have
    // unregistered this one.
    if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) continue;
    if (!a->isActiveAndEnabled() || a->gameObject().isDestroying()) continue;
    World::Guarded([&] { a->Advance(dt); }, [&] { return "Animator on '" + a->name() + "'"; });
  }
}

}  // namespace engine
