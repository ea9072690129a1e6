/*
 * Times particle systems: Play enters a system in the runner's playing_ list, and at each end of
 * frame the runner adds the frame time and stops the systems whose duration is over. A looping
 * system runs on until Stop, which disabling also calls.
 */
#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/effects/effects.h"

namespace engine {

void ParticleSystem::Play() {
  if (!isActiveAndEnabled()) return;
  auto& runner = world().System<ParticleRunner>();
  // A restart while playing keeps the one entry; a second would advance time_ twice a frame.
  if (!playing_) runner.playing_.push_back(this);
  playing_ = true;
  fresh_ = true;
  time_ = 0.0;
  ++playCount_;
}

void ParticleSystem::Stop() {
  if (!playing_) return;
  playing_ = false;
  time_ = 0.0;
  if (auto* runner = world().FindSystem<ParticleRunner>()) std::erase(runner->playing_, this);
}

void ParticleSystem::OnDisable() { Stop(); }

const FieldTable* ParticleSystem::fields() const {
  static const FieldTable table = FieldTable::Of<ParticleSystem>()
                                      .Add("duration", &ParticleSystem::duration)
                                      .Add("loop", &ParticleSystem::loop)
                                      .Add("burstCount", &ParticleSystem::burstCount)
                                      .AddGetter("isPlaying", [](const ParticleSystem& p) { return p.isPlaying(); });
  return &table;
}

void ParticleRunner::OnEndOfFrame() {
  const double dt = world_.time().deltaTime();
  std::vector<ParticleSystem*> ended;
  for (ParticleSystem* p : playing_) {
    if (p->fresh_) {
      // The first end of frame after Play adds no time.
      p->fresh_ = false;
      continue;
    }
    p->time_ += dt;
    // A tiny margin so a duration of n fixed steps ends on the n-th, despite float steps.
    if (!p->loop && p->time_ + 1e-6 >= p->duration) ended.push_back(p);
  }
  // Stop erases from playing_, so it has to wait until the loop over that list is done.
  for (ParticleSystem* p : ended) p->Stop();
}

}  // namespace engine
