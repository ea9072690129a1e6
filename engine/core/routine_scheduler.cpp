/*
 * Runs each routine as a stack of step objects, where the innermost one is stepped until it waits
 * or ends. Start and ResumeReady both go through Advance, which records what the routine waits
 * for; ResumeReady compares that with the clocks in later frames. Stopping sets the finished flag,
 * which the other methods check, and Compact is what takes finished entries off the list.
 */
#include "engine/core/routine_scheduler.h"

#include <algorithm>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/time/time.h"

namespace engine {

struct RoutineEntry {
  enum class Clock { Frame, Scaled, Unscaled };
  Behaviour* host = nullptr;
  std::unique_ptr<StepObject> root;
  // Innermost last. Only the back is stepped; root runs when this is empty.
  std::vector<std::shared_ptr<StepObject>> nested;
  Clock clock = Clock::Frame;
  // The clock's reading at the yield; the wait is over once seconds have passed since then.
  double since = 0;
  double seconds = 0;
  std::int64_t yieldFrame = 0;
  bool finished = false;  // ended or stopped
};

namespace {
constexpr double kWaitTolerance = 1e-5;
}

bool RoutineHandle::running() const {
  auto e = entry_.lock();
  return e && !e->finished;
}

RoutineScheduler::~RoutineScheduler() = default;

RoutineHandle RoutineScheduler::Start(Behaviour& host, std::unique_ptr<StepObject> routine) {
  auto entry = std::make_shared<RoutineEntry>();
  entry->host = &host;
  entry->root = std::move(routine);
  entries_.push_back(entry);
  auto& own = host.routines_;
  // Forget ended routines only when the list has doubled since the last sweep, so a host
  // that runs thousands of routines pays a constant amount per start.
  if (own.size() >= 16 && own.size() >= 2 * host.routinesAfterSweep_) {
    std::erase_if(own, [](const auto& w) { return w.expired() || w.lock()->finished; });
    host.routinesAfterSweep_ = own.size();
  }
  // Listed before the first step runs, so a step that stops all routines of its host also stops
  // this one.
  own.push_back(entry);
  Advance(*entry);
  return RoutineHandle(entry);
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
  if (auto e = handle.entry_.lock()) e->finished = true;
}

void RoutineScheduler::StopAllOf(Behaviour& host) {
  for (auto& w : host.routines_)
    if (auto e = w.lock()) e->finished = true;
  host.routines_.clear();
}

bool RoutineScheduler::Advance(RoutineEntry& entry) {
  for (;;) {
    StepObject* top = entry.nested.empty() ? entry.root.get() : entry.nested.back().get();
    bool more = false;
    try {
      more = top->MoveNext();
    } catch (const std::exception& e) {
      Log::Error("routine of " + entry.host->typeName() + " on '" + entry.host->name() + "' threw: " + e.what());
      entry.finished = true;
      return false;
    } catch (...) {
      Log::Error("routine of " + entry.host->typeName() + " on '" + entry.host->name() + "' threw");
      entry.finished = true;
      return false;
    }
    // Checked before the result of the step is used, so a routine stopped during its own step does
    // not go on to a nested object or a new wait.
    if (entry.finished) return false;  // it stopped itself or its host during the step
    if (!more) {
      if (entry.nested.empty()) {
        entry.finished = true;
        return false;
      }
      // The nested object is done; the loop now steps the one that yielded it, without waiting a
      // frame.
      entry.nested.pop_back();
      continue;
    }
    const Yield& y = top->Current();
    if (auto* nested = std::get_if<std::shared_ptr<StepObject>>(&y)) {
      entry.nested.push_back(*nested);
      continue;
    }
    if (auto* w = std::get_if<Wait>(&y)) {
      entry.clock = RoutineEntry::Clock::Scaled;
      entry.since = time_.timeExact();
      entry.seconds = w->seconds;
    } else if (auto* r = std::get_if<WaitRealtime>(&y)) {
      entry.clock = RoutineEntry::Clock::Unscaled;
      entry.since = time_.unscaledTimeExact();
      entry.seconds = r->seconds;
    } else {
      entry.clock = RoutineEntry::Clock::Frame;
    }
    // Keeps ResumeReady from resuming it in the same frame: a Wait of 0 seconds yielded in Update
    // of frame 10 goes on in frame 11.
    entry.yieldFrame = time_.frameCount();
    return true;
  }
}

void RoutineScheduler::ResumeReady() {
  resuming_ = true;
  const std::int64_t frame = time_.frameCount();
  // Routines started during the pass are appended behind n and had their first step in Start, so
  // they are left for a later frame.
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry* e = entries_[i].get();  // entries are only removed by Compact
    if (e->finished || e->yieldFrame >= frame) continue;
    bool ready = true;
    // With since 2.0 and seconds 0.5, a clock at 2.499995 is enough: 0.499995 plus the tolerance
    // is 0.500005.
    if (e->clock == RoutineEntry::Clock::Scaled)
      ready = time_.timeExact() - e->since + kWaitTolerance >= e->seconds;
    else if (e->clock == RoutineEntry::Clock::Unscaled)
      ready = time_.unscaledTimeExact() - e->since + kWaitTolerance >= e->seconds;
    if (ready) Advance(*e);
  }
  resuming_ = false;
}

void RoutineScheduler::Compact() {
  // Frames are freed after the list is consistent again: a routine's locals may do anything
  // in their destructors, including starting or stopping routines.
  std::vector<std::shared_ptr<RoutineEntry>> done;
  // Stable, so the remaining routines keep resuming in the order they were started.
  auto split = std::stable_partition(entries_.begin(), entries_.end(),
                                     [](const auto& e) { return !e->finished; });
  std::move(split, entries_.end(), std::back_inserter(done));
  entries_.erase(split, entries_.end());
  done.clear();
}

std::size_t RoutineScheduler::liveCount() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->finished; }));
}

}  // namespace engine
