#pragma once
// Time: the world's clocks. deltaTime = frame time x timeScale; the unscaled clock and
// realtimeSinceStartup ignore the scale. realtimeSinceStartup is the sum of unscaled frame
// times, so a headless run on its fixed step is repeatable; in the window app it follows the
// wall clock (frames capped at 0.1 s).
#include <cstdint>

namespace engine {

class Time {
 public:
  float deltaTime() const { return static_cast<float>(delta_); }
  float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
  float time() const { return static_cast<float>(time_); }
  float unscaledTime() const { return static_cast<float>(unscaledTime_); }
  float realtimeSinceStartup() const { return static_cast<float>(unscaledTime_); }
  // The clocks at full precision, for waits that compare elapsed times.
  double timeExact() const { return time_; }
  double unscaledTimeExact() const { return unscaledTime_; }

  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale) { timeScale_ = scale < 0.f ? 0.f : scale; }

  // Frames begun so far; the first Tick is frame 1.
  std::int64_t frameCount() const { return frame_; }

  // Begins a frame of the given real duration.
  void BeginFrame(double unscaledDelta) {
    if (!(unscaledDelta >= 0.0)) unscaledDelta = 0.0;
    ++frame_;
    unscaledDelta_ = unscaledDelta;
    delta_ = unscaledDelta * timeScale_;
    unscaledTime_ += unscaledDelta_;
    time_ += delta_;
  }

 private:
  double delta_ = 0, unscaledDelta_ = 0, time_ = 0, unscaledTime_ = 0;
  float timeScale_ = 1.f;
  std::int64_t frame_ = 0;
};

}  // namespace engine
