#pragma once
// RoutineScheduler: runs the routines that behaviours start (frame step 5).
//
// Rules a reader would not guess:
// - StartCoroutine runs the routine's first step at once, inside the call, up to its first
//   yield (a routine that never yields finishes inside the call).
// - A yielded nested step object runs its first step at once, too; when it ends, the routine
//   that yielded it continues in the same step.
// - A wait resumes at the first step-5 check, in a later frame than the yield, at which at
//   least its seconds have passed on its clock (scaled for Wait, unscaled for WaitRealtime);
//   with timeScale 0 a scaled wait never ends. A tolerance of 1e-5 s absorbs rounding, so
//   Wait(0.5f) at a fixed 60 fps resumes after exactly 30 frames.
// - Stopping is a flag: a stopped routine never runs another step; its frame is freed after
//   the current pass, so a routine may stop itself or its host.
// - An exception from a routine step is logged with the host's type and object name; that
//   routine ends and every other routine goes on.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/routine/routine.h"

namespace engine {

class Behaviour;
class Time;

struct RoutineEntry;

// Names one started routine; empty when the start was refused. Copyable; a handle to a
// routine that has ended or was stopped is harmless to stop again.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  bool running() const;
  explicit operator bool() const { return !entry_.expired(); }
  // Two handles are equal when they name the same start (both empty counts as equal).
  friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) {
    return !a.entry_.owner_before(b.entry_) && !b.entry_.owner_before(a.entry_);
  }

 private:
  friend class RoutineScheduler;
  explicit RoutineHandle(std::weak_ptr<RoutineEntry> e) : entry_(std::move(e)) {}
  std::weak_ptr<RoutineEntry> entry_;
};

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time_(time) {}
  ~RoutineScheduler();

  RoutineHandle Start(Behaviour& host, std::unique_ptr<StepObject> routine);
  void Stop(const RoutineHandle& handle);
  void StopAllOf(Behaviour& host);

  // Step 5 of the frame: resumes every routine whose wait is over.
  void ResumeReady();
  // Frees the frames of routines that ended or were stopped.
  void Compact();

  std::size_t liveCount() const;

 private:
  // Runs steps until the routine waits or ends; false when it ended.
  bool Advance(RoutineEntry& entry);

  const Time& time_;
  std::vector<std::shared_ptr<RoutineEntry>> entries_;
  bool resuming_ = false;
};

}  // namespace engine
