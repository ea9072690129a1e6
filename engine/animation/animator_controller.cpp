// The controller's data: building helpers, the soundness check, and the JSON form.
//
//   { "name": "seeker", "entry": "Idle",
//     "states": [ { "name": "Idle", "length": 1.2, "loop": true, "speed": 1,
//                   "events": [ { "time": 0.5, "method": "Step", "argument": "" } ],
//                   "transitions": [ { "to": "Walk", "trigger": "Walk", "exitTime": 0.5 } ],
//                   "exitTime": 1, "next": "Walk" } ],
//     "anyState": [ { "to": "Idle", "trigger": "Idle", "toSelf": false } ] }
//
// Every key but a state's "name", an event's "time" and "method" and a transition's "to" may
// be left out. An unknown key is a fault, so a misspelt key cannot pass unnoticed.
#include <cmath>
#include <initializer_list>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/animation/animator.h"
#include "engine/log/log.h"

namespace engine {

// The trigger and the exit time are joined: with both given, the transition needs both to hold. An
// empty trigger with no exit time is stored here without complaint and refused later by Validate.
AnimatorState& AnimatorState::On(std::string trigger, std::string to, std::optional<float> exitTime) {
  transitions.push_back({std::move(to), std::move(trigger), exitTime, true});
  return *this;
}

// Adds a transition with an exit time and no trigger. Transitions are tried in list order, so call
// this after On for the triggered ones to win when both hold in the same frame.
AnimatorState& AnimatorState::Then(std::string next, float exitTime) {
  transitions.push_back({std::move(next), {}, exitTime, true});
  return *this;
}

AnimatorState& AnimatorState::Event(float time, std::string method, std::string argument) {
  events.push_back({time, std::move(method), std::move(argument)});
  return *this;
}

// The returned reference points into the states vector, so it holds until the next AddState, which
// may move the storage. Finish chaining On, Then and Event on one state before adding another.
AnimatorState& AnimatorController::AddState(std::string stateName, float length, bool loop) {
  AnimatorState s;
  s.name = std::move(stateName);
  s.length = length;
  s.loop = loop;
  states.push_back(std::move(s));
  return states.back();
}

AnimatorController& AnimatorController::AnyState(std::string trigger, std::string to, bool toSelf) {
  // No exit time is set, so an any-state transition built in code rests on its trigger alone; the
  // JSON form can give it an exit time as well.
  anyState.push_back({std::move(to), std::move(trigger), std::nullopt, toSelf});
  return *this;
}

// A linear search in authored order; the first match wins. The pointer goes into the states vector
// and is lost when that vector grows.
const AnimatorState* AnimatorController::FindState(std::string_view stateName) const {
  for (const auto& s : states)
    if (s.name == stateName) return &s;
  return nullptr;
}

bool AnimatorController::HasTrigger(std::string_view trigger) const {
  // An empty trigger marks a transition without a trigger condition. Without this test, an empty
  // name would match those transitions and count as a trigger in use.
  if (trigger.empty()) return false;
  for (const auto& t : anyState)
    if (t.trigger == trigger) return true;
  for (const auto& s : states)
    for (const auto& t : s.transitions)
      if (t.trigger == trigger) return true;
  return false;
}

namespace {

// Returns the tail of a sentence, which Validate completes with the place of the transition, or an
// empty string when sound. The target is looked up in the whole controller, so a transition may go
// to a state listed after its own.
std::string CheckTransition(const AnimatorController& c, const AnimatorTransition& t) {
  if (!c.FindState(t.to)) return "goes to unknown state '" + t.to + "'";
  if (t.trigger.empty() && !t.exitTime) return "has neither a trigger nor an exit time";
  // An exit time above 1 is allowed: 2.5 is accepted, while -0.1, infinity and NaN are refused.
  if (t.exitTime && !(std::isfinite(*t.exitTime) && *t.exitTime >= 0.f)) return "has a bad exit time";
  return {};
}

}  // namespace

// Stops at the first fault, so one call reports one problem even when there are several. It covers
// controllers built in code as well as those read from JSON, because the reader checks key names
// and value types but leaves ranges and state references to this check.
std::string AnimatorController::Validate() const {
  if (states.empty()) return "no states";
  for (std::size_t i = 0; i < states.size(); ++i) {
    const AnimatorState& s = states[i];
    const std::string where = "state " + std::to_string(i) + " ('" + s.name + "')";
    if (s.name.empty()) return where + " has no name";
    // Compares with the earlier states, so the later of two equal names is the one reported. Names
    // must be unique because transitions refer to states by name and FindState would never reach
    // the second.
    for (std::size_t j = 0; j < i; ++j)
      if (states[j].name == s.name) return where + " repeats a name";
    // Length divides the time step when the animator advances, so zero is refused. Speed may be
    // zero, which holds the state's time.
    if (!(std::isfinite(s.length) && s.length > 0.f)) return where + ": length must be above 0";
    if (!(std::isfinite(s.speed) && s.speed >= 0.f)) return where + ": speed must be 0 or more";
    for (std::size_t k = 0; k < s.events.size(); ++k) {
      const AnimationEvent& e = s.events[k];
      if (e.method.empty()) return where + ": event " + std::to_string(k) + " has no method";
      // Both ends are allowed, so an event may sit at 0 or at 1. The test is written as a negated
      // "in range", which also turns NaN away.
      if (!(std::isfinite(e.time) && e.time >= 0.f && e.time <= 1.f))
        return where + ": event " + std::to_string(k) + " time must be within 0..1";
    }
    for (std::size_t k = 0; k < s.transitions.size(); ++k)
      if (std::string f = CheckTransition(*this, s.transitions[k]); !f.empty())
        return where + ": transition " + std::to_string(k) + " " + f;
  }
  for (std::size_t k = 0; k < anyState.size(); ++k)
    if (std::string f = CheckTransition(*this, anyState[k]); !f.empty())
      return "any-state transition " + std::to_string(k) + " " + f;
  // An empty entry is sound and means the first state, which exists because an empty list was
  // refused at the top.
  if (!entry.empty() && !FindState(entry)) return "entry state '" + entry + "' does not exist";
  return {};
}

namespace {

using nlohmann::json;

// Carries a finished message from any depth of the reading helpers up to FromJson, which catches
// it and logs it once.
struct Fault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs before an object's values are read, so the helpers below can take it that they search an
// object. With "lenght" in a state it throws and names that key, where the default length would
// otherwise be used silently.
void OnlyKeys(const json& j, const std::string& where, std::initializer_list<const char*> allowed) {
  if (!j.is_object()) throw Fault(where + " must be an object");
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (const char* a : allowed) known = known || key == a;
    if (!known) throw Fault(where + " has an unknown key '" + key + "'");
  }
}

// A missing optional key and an empty string give the same result. A required key must be present
// but may still be empty; Validate then refuses an empty state name or event method.
std::string String(const json& j, const char* key, const std::string& where, bool required) {
  auto it = j.find(key);
  if (it == j.end()) {
    if (required) throw Fault(where + " needs \"" + key + "\"");
    return {};
  }
  if (!it->is_string()) throw Fault(where + ": \"" + key + "\" must be a string");
  return it->get<std::string>();
}

// Absence is kept apart from zero, so the caller can choose a default or raise a fault, and an
// exit time of 0 stays a real condition.
std::optional<float> Number(const json& j, const char* key, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return std::nullopt;
  if (!it->is_number()) throw Fault(where + ": \"" + key + "\" must be a number");
  return it->get<float>();
}

std::optional<bool> Bool(const json& j, const char* key, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return std::nullopt;
  if (!it->is_boolean()) throw Fault(where + ": \"" + key + "\" must be true or false");
  return it->get<bool>();
}

// Null means the key is absent; an empty array gives a valid pointer. The pointer goes into the
// caller's JSON, which must outlive its use.
const json* Array(const json& j, const char* key, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return nullptr;
  if (!it->is_array()) throw Fault(where + ": \"" + key + "\" must be an array");
  return &*it;
}

// In a state's own transition "toSelf" is an unknown key and has already thrown, so the later read
// of it finds nothing and leaves the default of true.
AnimatorTransition ReadTransition(const json& j, const std::string& where, bool anyState) {
  if (anyState) OnlyKeys(j, where, {"to", "trigger", "exitTime", "toSelf"});
  else OnlyKeys(j, where, {"to", "trigger", "exitTime"});
  AnimatorTransition t;
  t.to = String(j, "to", where, true);
  t.trigger = String(j, "trigger", where, false);
  t.exitTime = Number(j, "exitTime", where);
  t.toSelf = Bool(j, "toSelf", where).value_or(true);
  return t;
}

AnimatorController Read(const json& data) {
  OnlyKeys(data, "the controller", {"name", "entry", "states", "anyState"});
  AnimatorController c;
  c.name = String(data, "name", "the controller", false);
  c.entry = String(data, "entry", "the controller", false);
  const json* states = Array(data, "states", "the controller");
  // This catches a missing key; an empty "states" array passes here and is refused by Validate as
  // "no states".
  if (!states) throw Fault("the controller needs \"states\"");
  for (std::size_t i = 0; i < states->size(); ++i) {
    const json& sj = (*states)[i];
    // Faults found before the name is known give the index alone; once it is read, the name is
    // added for later messages.
    std::string where = "state " + std::to_string(i);
    OnlyKeys(sj, where, {"name", "length", "loop", "speed", "events", "transitions", "exitTime", "next"});
    AnimatorState s;
    s.name = String(sj, "name", where, true);
    where += " ('" + s.name + "')";
    s.length = Number(sj, "length", where).value_or(1.f);
    s.loop = Bool(sj, "loop", where).value_or(true);
    s.speed = Number(sj, "speed", where).value_or(1.f);
    if (const json* events = Array(sj, "events", where))
      for (std::size_t k = 0; k < events->size(); ++k) {
        const json& ej = (*events)[k];
        const std::string ewhere = where + " event " + std::to_string(k);
        OnlyKeys(ej, ewhere, {"time", "method", "argument"});
        auto time = Number(ej, "time", ewhere);
        if (!time) throw Fault(ewhere + " needs \"time\"");
        s.events.push_back({*time, String(ej, "method", ewhere, true), String(ej, "argument", ewhere, false)});
      }
    if (const json* transitions = Array(sj, "transitions", where))
      for (std::size_t k = 0; k < transitions->size(); ++k)
        s.transitions.push_back(ReadTransition((*transitions)[k], where + " transition " + std::to_string(k), false));
    auto exitTime = Number(sj, "exitTime", where);
    std::string next = String(sj, "next", where, false);
    if (exitTime && next.empty()) throw Fault(where + " has \"exitTime\" without \"next\"");
    // Added after the authored transitions so that it is evaluated last. A state with just "next":
    // "Walk" leaves at exit time 1, the end of its first pass; one with "exitTime" and no "next"
    // has already thrown.
    if (!next.empty()) s.Then(next, exitTime.value_or(1.f));
    c.states.push_back(std::move(s));
  }
  if (const json* any = Array(data, "anyState", "the controller"))
    for (std::size_t k = 0; k < any->size(); ++k)
      c.anyState.push_back(ReadTransition((*any)[k], "any-state transition " + std::to_string(k), true));
  return c;
}

}  // namespace

std::optional<AnimatorController> AnimatorController::FromJson(const nlohmann::json& data, std::string_view source) {
  std::string fault;
  std::optional<AnimatorController> c;
  try {
    c = Read(data);
    // The controller is already held in c at this point, even if it proves unsound. The fault text
    // alone decides the result, so a refused controller never reaches the caller.
    fault = c->Validate();
  } catch (const Fault& f) {
    fault = f.what();
  } catch (const json::exception& e) {
    fault = e.what();
  }
  if (fault.empty()) return c;
  Log::Error("animator controller " + std::string(source) + ": " + fault);
  return std::nullopt;
}

std::optional<AnimatorController> AnimatorController::FromJsonText(std::string_view text, std::string_view source) {
  // The last argument turns parse exceptions off, so bad or empty text comes back as a discarded
  // value, which must be tested before use.
  json data = json::parse(text.begin(), text.end(), nullptr, false);
  if (data.is_discarded()) {
    Log::Error("animator controller " + std::string(source) + ": not valid JSON");
    return std::nullopt;
  }
  return FromJson(data, source);
}

}  // namespace engine
