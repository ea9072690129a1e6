// Tweens: the cost of advancing 10,000 live tweens by one frame (frame step 7 of a world
// that holds nothing else), reported per tween.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

namespace {

constexpr int kTweens = 10000;

// A mix like a busy screen: endless scale pulses, needle sweeps, bobbing jumps and fades.
void TenThousandTweens(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < kTweens; ++i) {
    engine::GameObject& obj = world.CreateObject("T");
    engine::Transform& t = obj.transform();
    const float duration = 0.5f + 0.001f * static_cast<float>(i % 97);
    switch (i % 4) {
      case 0:
        engine::TweenScale(t, 1.1f, duration).SetLoops(-1, engine::LoopType::Yoyo);
        break;
      case 1:
        engine::TweenLocalX(t, 400.f, duration)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Yoyo);
        break;
      case 2:
        engine::TweenJump(t, t.position(), 1.f, 1, duration)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Yoyo);
        break;
      default:
        engine::TweenAlpha(obj.AddComponent<engine::CanvasGroup>(), 0.f, duration)
            .SetEase(engine::Ease::InOutSine)
            .SetLoops(-1, engine::LoopType::Restart);
        break;
    }
  }
  world.Tick(1.f / 60.f);  // every tween has started
  for (auto _ : state) world.Tick(1.f / 60.f);
  if (engine::LiveTweenCount(world) != kTweens) state.SkipWithError("tweens ended during the run");
  state.SetItemsProcessed(state.iterations() * kTweens);
  // Seconds per tween, printed with its prefix ("30ns").
  state.counters["per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(TenThousandTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
