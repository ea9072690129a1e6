#pragma once
// Animator: plays an authored controller of named states on one object.
//
// Controller. States have a name, a clip length in seconds, a loop flag, a speed and events
// (a method name called at a normalised time). Transitions leave a state, or any state, on a
// named trigger, at an exit time, or when both hold. A state's "exitTime" + "next" in JSON is
// an exit-time transition evaluated after its other transitions. The entry state is the
// named one, else the first. Controllers are built in code or read by FromJson; an unsound
// one is refused with one error line.
//
// Timing. Animators advance after Update and the routines (frame step 6, beside navigation)
// by the scaled frame time x speed x state speed / length, so a trigger set in Update or in a
// routine is taken in the same frame and LateUpdate sees the new state. speed <= 0 (or a
// frame of no scaled time) freezes the animator whole: time, events and transitions; set
// triggers wait. A state of speed 0 holds its time but still takes transitions. Per frame:
//   1. time advances; events whose time was passed fire (see below);
//   2. the first transition whose conditions hold is taken: any-state transitions first, then
//      the current state's, each list in authored order. Taking it consumes its trigger (only
//      that one) and enters the target at normalised time 0. At most one transition a frame;
//      transitions are instantaneous, so the current state is always one named state.
// A trigger stays set until a transition consumes it or ResetTrigger clears it. An any-state
// transition to the current state is skipped (its trigger kept) unless it allows "toSelf".
// Exit times: in a looping state an exit time below 1 holds in each frame that passes
// n + exitTime (once per pass); any other exit time holds while normalised time >= it.
//
// Events fire once per pass of their time: the first frame in a state includes time 0, and
// an event fires at most once a frame whatever the step. An event calls ReceiveMessage(method,
// argument) on every behaviour of the object, enabled or not; none taking it is warned once
// per method; a throw is logged and the step goes on. If an event changes the state (Play)
// or disables the animator or its object, the rest of that frame's step is dropped.
//
// Disabling (the animator or its object) resets it: entry state, time 0, triggers cleared.
// SetTrigger of a name no transition uses is warned once per name and ignored.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/world.h"

namespace engine {

struct AnimationEvent {
  float time = 0.f;  // normalised, 0..1
  std::string method;
  std::string argument;
};

struct AnimatorTransition {
  std::string to;
  std::string trigger;             // empty: no trigger condition
  std::optional<float> exitTime;   // normalised; absent: no exit-time condition
  bool toSelf = true;              // any-state transitions only: may re-enter the current state
};

struct AnimatorState {
  std::string name;
  float length = 1.f;  // seconds of the clip at speed 1
  bool loop = true;
  float speed = 1.f;
  std::vector<AnimationEvent> events;
  std::vector<AnimatorTransition> transitions;

  // Building helpers; each returns the state for chaining.
  AnimatorState& On(std::string trigger, std::string to, std::optional<float> exitTime = std::nullopt);
  AnimatorState& Then(std::string next, float exitTime = 1.f);
  AnimatorState& Event(float time, std::string method, std::string argument = {});
};

struct AnimatorController {
  std::string name;
  std::string entry;  // empty: the first state
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyState;

  AnimatorState& AddState(std::string stateName, float length = 1.f, bool loop = true);
  AnimatorController& AnyState(std::string trigger, std::string to, bool toSelf = true);

  const AnimatorState* FindState(std::string_view stateName) const;
  bool HasTrigger(std::string_view trigger) const;
  // Empty when sound; otherwise what is wrong, for a log line.
  std::string Validate() const;

  // `source` names the data in the error line (a file name, say). Null on any fault.
  static std::optional<AnimatorController> FromJson(const nlohmann::json& data, std::string_view source);
  static std::optional<AnimatorController> FromJsonText(std::string_view text, std::string_view source);
};

struct AnimatorStateInfo {
  std::string name;
  float normalizedTime = 0.f;
  float length = 0.f;
  bool IsName(std::string_view stateName) const { return !name.empty() && name == stateName; }
};

class Animator : public Behaviour {
 public:
  float speed = 1.f;

  // Refuses an unsound controller (one error line) and keeps none. Enters the entry state.
  bool SetController(std::shared_ptr<const AnimatorController> controller);
  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

  void SetTrigger(std::string_view trigger);
  void ResetTrigger(std::string_view trigger);
  bool IsTriggerSet(std::string_view trigger) const;

  // Jumps to the state now, triggers untouched. An unknown state is warned and ignored.
  void Play(std::string_view state, float normalizedTime = 0.f);

  // Layer 0 is the only layer; any other reads as no state.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  const std::string& GetCurrentStateName(int layer = 0) const;
  bool IsName(std::string_view state) const { return GetCurrentAnimatorStateInfo().IsName(state); }
  float normalizedTime() const { return static_cast<float>(time_); }

  // One frame's step; the animation system calls it with the scaled frame time.
  void Advance(float deltaSeconds);

  void OnEnable() override;
  void OnDisable() override;
  const FieldTable* fields() const override;

 private:
  struct CompiledTransition {
    int to;
    const AnimatorTransition* source;
  };
  struct CompiledState {
    const AnimatorState* state;
    std::vector<CompiledTransition> transitions;
  };

  void Enter(int state, double normalizedTime);
  void ResetToEntry();
  bool FireEvents(const CompiledState& s, double from, double to, bool includeStart);
  bool ExitTimeHolds(const CompiledState& s, float exitTime, double from, double to, bool includeStart) const;
  bool TakeTransition(const CompiledTransition& t, bool anyState, double from, double to, bool includeStart);
  void WarnOnce(std::set<std::string, std::less<>>& seen, std::string_view key, const std::string& text);

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<CompiledState> states_;
  std::vector<CompiledTransition> anyState_;
  int entry_ = -1;
  int current_ = -1;
  double time_ = 0.0;
  bool firstStep_ = true;
  std::uint64_t generation_ = 0;  // bumped on every state entry and reset
  std::set<std::string, std::less<>> triggers_;
  std::set<std::string, std::less<>> warnedTriggers_;
  std::set<std::string, std::less<>> warnedEvents_;
  bool warnedNoController_ = false;
};

// Advances every enabled animator on an active object at frame step 6.
class AnimationSystem final : public WorldSystem {
 public:
  explicit AnimationSystem(World& world) : world_(world) {}
  void OnNavigation() override;

  void Register(Animator& animator);
  void Unregister(Animator& animator);

 private:
  World& world_;
  std::vector<Animator*> animators_;  // in the order they were enabled
};

}  // namespace engine
