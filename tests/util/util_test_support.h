#pragma once
// Shared set-up of the routine utility tests: a fresh world stepped at 60 fps, the waiting
// object pools refilled afterwards (a stopped delayed call keeps its object), and a step
// object that counts its steps.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "util/coroutine_helper.h"
#include "util/coroutine_pool.h"

namespace util_test {

constexpr float kStep = 1.f / 60.f;

// Advances once per step; has `limit` steps (the limit-th MoveNext reports the end).
struct Probe : engine::StepObject {
  explicit Probe(int limit = INT_MAX, engine::Yield yielded = engine::NextFrame{}) : limit(limit), yielded(yielded) {}
  bool MoveNext() override { return ++advanced < limit; }
  const engine::Yield& Current() const override { return yielded; }
  bool ended() const { return advanced >= limit; }

  int limit;
  engine::Yield yielded;
  int advanced = 0;
};

template <class T>
void Refill(CoroutineHelper_SimplePool<T>& pool) {
  while (pool.QueueCount() < 100) pool.Despawn(std::make_shared<T>());
}

struct RoutineUtilTest : ::testing::Test {
  void TearDown() override {
    Refill(CoroutineHelper::Pool_WaitForSeconds());
    Refill(CoroutineHelper::Pool_WaitForSecondsRealtime());
    Refill(CoroutineHelper::Pool_WaitUntil());
    Refill(CoroutineHelper::Pool_WaitWhile());
  }

  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Tick(kStep);
  }
  // Routines counted by the helper since the test began.
  std::int64_t Counted() const { return CoroutineHelper::CoroutineCount() - countAtStart; }
  std::size_t Live() { return world.routines().liveCount(); }

  engine::World world;
  std::int64_t countAtStart = CoroutineHelper::CoroutineCount();
};

}  // namespace util_test
