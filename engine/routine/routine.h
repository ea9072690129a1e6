#pragma once
// Routine: a resumable routine written as a C++20 coroutine that yields what it waits for.
//
//   Routine Blink(Light& l) {
//     for (;;) { l.on = !l.on; co_yield Wait(0.5f); }
//   }
//
// Yield Wait(s) for scaled seconds, WaitRealtime(s) for unscaled seconds, NextFrame{} (or
// nullptr) for one frame, or another Routine / step object to run it to its end first.
// A Routine is also a step object (MoveNext / Current), so code can drive one by hand.
//
// Coroutine lambdas must not capture: the lambda object dies before the routine runs.
// Pass what the routine needs as parameters (they are copied into the routine's frame).
#include <coroutine>
#include <exception>
#include <memory>
#include <utility>
#include <variant>

namespace engine {

struct Wait {
  explicit Wait(float s) : seconds(s) {}
  float seconds;
};
struct WaitRealtime {
  explicit WaitRealtime(float s) : seconds(s) {}
  float seconds;
};
struct NextFrame {};

class StepObject;
// What a step yields: one frame, a scaled or unscaled wait, or a nested step object.
using Yield = std::variant<NextFrame, Wait, WaitRealtime, std::shared_ptr<StepObject>>;

// Anything that advances one step at a time. MoveNext runs one step and says whether there
// are more; Current is what the last step yielded.
class StepObject {
 public:
  virtual ~StepObject() = default;
  virtual bool MoveNext() = 0;
  virtual const Yield& Current() const = 0;
};

class Routine final : public StepObject {
 public:
  struct promise_type {
    Yield current;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    std::suspend_always yield_value(Wait w) { current = w; return {}; }
    std::suspend_always yield_value(WaitRealtime w) { current = w; return {}; }
    std::suspend_always yield_value(NextFrame) { current = NextFrame{}; return {}; }
    std::suspend_always yield_value(std::nullptr_t) { current = NextFrame{}; return {}; }
    std::suspend_always yield_value(Routine&& nested) {
      current = std::static_pointer_cast<StepObject>(std::make_shared<Routine>(std::move(nested)));
      return {};
    }
    std::suspend_always yield_value(std::shared_ptr<StepObject> nested) {
      if (nested) current = std::move(nested); else current = NextFrame{};
      return {};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() override { Reset(); }

  // Runs to the next yield. Returns false once the routine has ended. An exception thrown by
  // the routine ends it and is rethrown here.
  bool MoveNext() override;
  const Yield& Current() const override;
  bool done() const { return !handle_ || handle_.done(); }
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

}  // namespace engine
