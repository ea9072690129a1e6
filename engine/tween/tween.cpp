/*
 * Animates single properties of game objects and UI components from their current value to a
 * target over time. Each factory function queues a shared state in the world's tween system and
 * returns a weak handle whose setters adjust that state. Once per frame the system takes in the
 * queued states, advances each by scaled or unscaled time, writes the eased value to the target
 * and then drops the finished ones. The start value is read at the first advance after any delay,
 * not at creation. A tween ends by completing, which runs its callback, or by being killed or
 * losing its target.
 */
#include "engine/tween/tween.h"

#include <tweeny/easing.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace engine {

// Maps a time fraction to a progress factor. Back and elastic curves leave the 0 to 1 range on the
// way, so callers must not assume a value between start and target. A NaN fraction fails the first
// test and gives 0.
float EaseValue(Ease ease, float t) {
  // Exact ends: several library curves stop a hair short of 0 or 1 (expo, elastic).
  if (!(t > 0.f)) return 0.f;
  if (t >= 1.f) return 1.f;
  using E = tweeny::easing;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return E::sinusoidalIn.run(t, 0.f, 1.f);
    case Ease::OutSine: return E::sinusoidalOut.run(t, 0.f, 1.f);
    case Ease::InOutSine: return E::sinusoidalInOut.run(t, 0.f, 1.f);
    case Ease::InQuad: return E::quadraticIn.run(t, 0.f, 1.f);
    case Ease::OutQuad: return E::quadraticOut.run(t, 0.f, 1.f);
    case Ease::InOutQuad: return E::quadraticInOut.run(t, 0.f, 1.f);
    case Ease::InCubic: return E::cubicIn.run(t, 0.f, 1.f);
    case Ease::OutCubic: return E::cubicOut.run(t, 0.f, 1.f);
    case Ease::InOutCubic: return E::cubicInOut.run(t, 0.f, 1.f);
    case Ease::InQuart: return E::quarticIn.run(t, 0.f, 1.f);
    case Ease::OutQuart: return E::quarticOut.run(t, 0.f, 1.f);
    case Ease::InOutQuart: return E::quarticInOut.run(t, 0.f, 1.f);
    case Ease::InQuint: return E::quinticIn.run(t, 0.f, 1.f);
    case Ease::OutQuint: return E::quinticOut.run(t, 0.f, 1.f);
    case Ease::InOutQuint: return E::quinticInOut.run(t, 0.f, 1.f);
    case Ease::InExpo: return E::exponentialIn.run(t, 0.f, 1.f);
    case Ease::OutExpo: return E::exponentialOut.run(t, 0.f, 1.f);
    case Ease::InOutExpo: return E::exponentialInOut.run(t, 0.f, 1.f);
    case Ease::InCirc: return E::circularIn.run(t, 0.f, 1.f);
    case Ease::OutCirc: return E::circularOut.run(t, 0.f, 1.f);
    case Ease::InOutCirc: return E::circularInOut.run(t, 0.f, 1.f);
    case Ease::InBack: return E::backIn.run(t, 0.f, 1.f);
    case Ease::OutBack: return E::backOut.run(t, 0.f, 1.f);
    case Ease::InOutBack: return E::backInOut.run(t, 0.f, 1.f);
    case Ease::InElastic: return E::elasticIn.run(t, 0.f, 1.f);
    case Ease::OutElastic: return E::elasticOut.run(t, 0.f, 1.f);
    case Ease::InOutElastic: return E::elasticInOut.run(t, 0.f, 1.f);
    case Ease::InBounce: return E::bounceIn.run(t, 0.f, 1.f);
    case Ease::OutBounce: return E::bounceOut.run(t, 0.f, 1.f);
    case Ease::InOutBounce: return E::bounceInOut.run(t, 0.f, 1.f);
    // One and a half cosine waves: 1 at t = 1/3, back to 0 at 2/3, and 1 again at the end.
    case Ease::Flash: return (1.f - std::cos(3.f * std::numbers::pi_v<float> * t)) * 0.5f;
  }
  return t;
}

namespace {

// The order matters: MovesTransform takes every kind up to Jump as one whose target is a
// GameObject. A new component kind belongs after Jump, a new transform kind before it.
enum class TweenKind : unsigned char { Scale, LocalX, Position, Jump, AnchoredY, Fill, Slider, Alpha };

bool MovesTransform(TweenKind kind) { return kind <= TweenKind::Jump; }

const char* KindName(TweenKind kind) {
  switch (kind) {
    case TweenKind::Scale: return "scale";
    case TweenKind::LocalX: return "local x";
    case TweenKind::Position: return "position";
    case TweenKind::Jump: return "jump";
    case TweenKind::AnchoredY: return "anchored y";
    case TweenKind::Fill: return "fill";
    case TweenKind::Slider: return "slider";
    case TweenKind::Alpha: return "alpha";
  }
  return "tween";
}

}  // namespace

// One tween's settings and progress. The system's lists own it and handles only observe it, so it
// goes away once the system drops it, however many handles remain.
struct TweenState {
  TweenKind kind;
  Ease ease = Ease::OutQuad;
  LoopType loopType = LoopType::Restart;
  bool unscaled = false;
  bool snapping = false;
  // Set once from holds the value read from the target; until then from is just zero.
  bool started = false;
  bool finished = false;
  int loops = 1;  // below zero: forever
  int jumps = 1;
  float duration = 0.f;
  float power = 0.f;
  // Seconds still to wait; Advance counts it down.
  double delay = 0.0;
  double elapsed = 0.0;  // since the start, after the delay
  // Lets OnTweens give a tween no elapsed time in the frame that created it.
  std::int64_t createdFrame = 0;
  Vec3 from{0.f};
  Vec3 to{0.f};
  Ref<Object> target;  // the GameObject for transform kinds, else the component
  std::function<void()> onComplete;
};

namespace {

// The target, or null when it is destroyed or waiting to be.
Object* LiveTarget(const TweenState& s) {
  Object* o = s.target.get();
  if (!o) return nullptr;
  // The target is stored as a plain Object, so the kind alone decides which cast is valid. Pairing
  // a kind with the wrong sort of target would be undefined behaviour here and in Read and Write.
  const bool leaving = MovesTransform(s.kind) ? static_cast<GameObject*>(o)->isDestroying()
                                              : static_cast<Component*>(o)->isDestroying();
  return leaving ? nullptr : o;
}

Transform& TransformOf(Object* o) { return static_cast<GameObject*>(o)->transform(); }

// Single values travel in x.
Vec3 Read(TweenKind kind, Object* o) {
  switch (kind) {
    case TweenKind::Scale: return TransformOf(o).localScale();
    case TweenKind::LocalX: return Vec3(TransformOf(o).localPosition().x, 0.f, 0.f);
    case TweenKind::Position:
    case TweenKind::Jump: return TransformOf(o).position();
    case TweenKind::AnchoredY: return Vec3(static_cast<RectTransform*>(o)->anchoredPosition().y, 0.f, 0.f);
    case TweenKind::Fill: return Vec3(static_cast<Image*>(o)->fillAmount(), 0.f, 0.f);
    case TweenKind::Slider: return Vec3(static_cast<Slider*>(o)->value(), 0.f, 0.f);
    case TweenKind::Alpha: return Vec3(static_cast<CanvasGroup*>(o)->alpha(), 0.f, 0.f);
  }
  return Vec3(0.f);
}

void Write(TweenKind kind, Object* o, Vec3 v) {
  switch (kind) {
    case TweenKind::Scale: TransformOf(o).setLocalScale(v); return;
    // Only x belongs to this tween. Reading the position afresh keeps whatever other code or
    // another tween has done to y and z since the last frame.
    case TweenKind::LocalX: {
      Transform& t = TransformOf(o);
      Vec3 p = t.localPosition();
      p.x = v.x;
      t.setLocalPosition(p);
      return;
    }
    case TweenKind::Position:
    case TweenKind::Jump: TransformOf(o).setPosition(v); return;
    // The single value travels in v.x but lands in y; the current x is kept.
    case TweenKind::AnchoredY: {
      auto* r = static_cast<RectTransform*>(o);
      r->setAnchoredPosition(Vec2(r->anchoredPosition().x, v.x));
      return;
    }
    case TweenKind::Fill: static_cast<Image*>(o)->setFillAmount(v.x); return;
    case TweenKind::Slider: static_cast<Slider*>(o)->setValue(v.x); return;
    case TweenKind::Alpha: static_cast<CanvasGroup*>(o)->setAlpha(v.x); return;
  }
}

// The value at time fraction t of one forward play.
Vec3 ValueAt(const TweenState& s, float t) {
  const float e = EaseValue(s.ease, t);
  Vec3 v = s.from + (s.to - s.from) * e;
  // Each hop is a parabola, 4f(1 - f), with its peak of 1 at f = 0.5. With 2 jumps, e = 0.25 gives
  // hops = 0.5 and lifts y by the full power. At e = 1 hops is a whole number, so f is 0 and the
  // object lands exactly on its target. Hops follow the eased progress, not the raw time.
  if (s.kind == TweenKind::Jump) {
    const float hops = e * static_cast<float>(s.jumps);
    const float f = hops - std::floor(hops);
    v.y += s.power * 4.f * f * (1.f - f);
  }
  // Rounding comes last so that the hop height is snapped as well.
  if (s.snapping) v = glm::round(v);
  return v;
}

// Where the last loop ends: the start value after an even number of yoyo plays.
float FinalFraction(const TweenState& s) {
  // With 2 yoyo loops the second play runs back to the start, so the tween ends at from; with 3 it
  // ends at to. An endless tween completed by Kill goes to its target.
  if (s.loopType == LoopType::Yoyo && s.loops > 0 && s.loops % 2 == 0) return 0.f;
  return 1.f;
}

// Writes the exact end value before running the callback, so the callback sees the target in its
// final state. finished is already set by then, which makes a Kill from inside the callback do
// nothing.
void Complete(TweenState& s, Object* o) {
  Write(s.kind, o, ValueAt(s, FinalFraction(s)));
  s.finished = true;
  // Moved out first: the callback may kill, re-arm or outlive this tween's state.
  std::function<void()> callback = std::move(s.onComplete);
  // A moved-from std::function has an unspecified value, so it is cleared explicitly.
  s.onComplete = nullptr;
  if (!callback) return;
  const TweenKind kind = s.kind;
  World::Guarded(callback, [kind, o] {
    const std::string& name =
        MovesTransform(kind) ? static_cast<GameObject*>(o)->name() : static_cast<Component*>(o)->name();
    return std::string("OnComplete of ") + KindName(kind) + " tween on '" + name + "'";
  });
}

// Ends the tween where it stands: no final value is written and the callback is not run.
void Finish(TweenState& s) {
  s.finished = true;
  s.onComplete = nullptr;  // lets go of whatever the callback holds
}

// Moves one tween on by dt seconds: target check, delay, start value, then either completion or an
// intermediate value. A dt of 0 is valid and still writes a value once the delay is over.
void Advance(TweenState& s, double dt) {
  Object* o = LiveTarget(s);
  if (!o) {
    Finish(s);
    return;
  }
  // Time beyond the delay goes into the play: with 0.010 s left and dt = 0.016, the tween starts
  // with 0.006 s elapsed. This keeps the total length independent of the frame rate.
  if (s.delay > 0.0) {
    s.delay -= dt;
    if (s.delay > 0.0) return;
    dt = -s.delay;
    s.delay = 0.0;
  }
  // Reading this late lets a delayed tween begin from wherever the target has moved to in the
  // meantime.
  if (!s.started) {
    s.from = Read(s.kind, o);
    s.started = true;
  }
  s.elapsed += dt;
  const double d = s.duration;
  // loops counts total plays, so a 0.5 s tween with 3 loops completes at 1.5 s. A finite tween
  // without a duration completes on its first advance after the delay.
  if (s.loops > 0 && (d <= 0.0 || s.elapsed >= d * s.loops)) {
    Complete(s, o);
    return;
  }
  float t = 1.f;  // an endless tween without a duration rests at its target
  bool backwards = false;
  if (d > 0.0) {
    // With d = 0.5 and elapsed = 0.8, played is 1 and t = (0.8 - 0.5) / 0.5 = 0.6. Play 1 is odd,
    // so a yoyo tween runs it backwards and uses 0.4 instead.
    const double played = std::floor(s.elapsed / d);
    t = static_cast<float>((s.elapsed - played * d) / d);
    backwards = s.loopType == LoopType::Yoyo && (static_cast<std::int64_t>(played) & 1) != 0;
  }
  // Time is mirrored before easing, so the way back retraces the same curve in reverse.
  Write(s.kind, o, ValueAt(s, backwards ? 1.f - t : t));
}

}  // namespace

// Frame step 7 of one world. Tweens made while it runs (in completion callbacks) wait in
// `pending_` for the next frame, so a callback that starts a new tween never extends the
// pass it runs in.
class TweenSystem : public WorldSystem {
 public:
  explicit TweenSystem(World& world) : world_(world) {}

  // A negative or NaN duration becomes 0. The returned reference is for immediate setup, and
  // LastHandle must be called before anything else is added or a pass runs, since it looks at the
  // end of pending_.
  TweenState& Add(TweenKind kind, Ref<Object> target, Vec3 to, float duration) {
    auto s = std::make_shared<TweenState>();
    s->kind = kind;
    s->target = std::move(target);
    s->to = to;
    s->duration = duration > 0.f ? duration : 0.f;
    s->createdFrame = world_.time().frameCount();
    pending_.push_back(s);
    return *s;
  }

  // The handle of the tween Add made last.
  Tween LastHandle() const { return Tween(pending_.back()); }

  // Callbacks can add tweens during the loop, but those go to pending_, so active_ does not grow
  // and the reference s stays valid.
  void OnTweens() override {
    for (auto& s : pending_) active_.push_back(std::move(s));
    pending_.clear();
    const Time& time = world_.time();
    const std::int64_t frame = time.frameCount();
    const double scaled = time.deltaTime(), unscaled = time.unscaledDeltaTime();
    for (std::size_t i = 0, n = active_.size(); i < n; ++i) {
      TweenState& s = *active_[i];
      // Killed tweens stay in the list until the sweep below, including any that an earlier
      // callback in this same pass has killed.
      if (s.finished) continue;
      // A tween made earlier in this frame did not exist for the time the frame covers, so it gets
      // 0 and shows its start value first. One made in a callback during the pass has an older
      // createdFrame by its first advance and gets the full step.
      Advance(s, s.createdFrame == frame ? 0.0 : (s.unscaled ? unscaled : scaled));
    }
    // Removal waits until the loop is over: erasing inside it would shift the indexes and could
    // free a state still in use.
    std::erase_if(active_, [](const std::shared_ptr<TweenState>& s) { return s->finished; });
  }

  // Includes tweens still waiting for their first pass. One whose target was destroyed counts
  // until its next advance notices.
  int LiveCount() const {
    auto live = [](const std::shared_ptr<TweenState>& s) { return !s->finished; };
    return static_cast<int>(std::count_if(active_.begin(), active_.end(), live) +
                            std::count_if(pending_.begin(), pending_.end(), live));
  }

 private:
  World& world_;
  std::vector<std::shared_ptr<TweenState>> active_;
  std::vector<std::shared_ptr<TweenState>> pending_;
};

// Like the other setters, it does nothing on an expired handle and returns the handle for
// chaining. On a running tween the new curve applies from the next write, which can make the value
// jump.
Tween& Tween::SetEase(Ease ease) {
  if (auto s = state_.lock()) s->ease = ease;
  return *this;
}

// count is the total number of plays. 0 is raised to 1, and any negative count means forever.
Tween& Tween::SetLoops(int count, LoopType type) {
  if (auto s = state_.lock()) {
    s->loops = count < 0 ? -1 : std::max(count, 1);
    s->loopType = type;
  }
  return *this;
}

Tween& Tween::SetUpdate(bool unscaled) {
  if (auto s = state_.lock()) s->unscaled = unscaled;
  return *this;
}

Tween& Tween::SetSnapping(bool snapping) {
  if (auto s = state_.lock()) s->snapping = snapping;
  return *this;
}

// Ignored once the start value has been read. A later call replaces the remaining delay instead of
// adding to it.
Tween& Tween::SetDelay(float seconds) {
  if (auto s = state_.lock(); s && !s->started) s->delay = seconds > 0.f ? seconds : 0.0;
  return *this;
}

// Holds one callback; a second call replaces the first. A finished tween refuses it, since it
// would never run.
Tween& Tween::OnComplete(std::function<void()> callback) {
  if (auto s = state_.lock(); s && !s->finished) s->onComplete = std::move(callback);
  return *this;
}

// Also false when the target is being destroyed, even if no pass has noticed that yet.
bool Tween::IsActive() const {
  auto s = state_.lock();
  return s && !s->finished && LiveTarget(*s);
}

// With complete set, jumps to the end value and runs the callback at once, inside this call.
// Otherwise, or when the target is gone, the tween just stops. The local shared pointer keeps the
// state alive throughout.
void Tween::Kill(bool complete) {
  auto s = state_.lock();
  if (!s || s->finished) return;
  Object* o = complete ? LiveTarget(*s) : nullptr;
  if (!o) {
    Finish(*s);
    return;
  }
  // Complete computes from from, so a tween killed before its first advance or during its delay
  // must read it now. A yoyo with an even loop count would otherwise end at zero.
  if (!s->started) {
    s->from = Read(s->kind, o);
    s->started = true;
  }
  Complete(*s, o);
}

bool Tween::empty() const {
  // An expired handle still refers to its tween's control block; only a never-set handle
  // is owner-equal to an empty one.
  const std::weak_ptr<TweenState> none;
  return !state_.owner_before(none) && !none.owner_before(state_);
}

namespace {

// Stores the GameObject, not the Transform, because LiveTarget and TransformOf cast the target of
// these kinds to GameObject.
Tween MakeOnTransform(Transform& t, TweenKind kind, Vec3 to, float duration, float power = 0.f, int jumps = 1) {
  GameObject& object = t.gameObject();
  TweenSystem& system = object.world().System<TweenSystem>();
  TweenState& s = system.Add(kind, Ref<Object>(object), to, duration);
  s.power = power;
  s.jumps = std::max(jumps, 1);
  return system.LastHandle();
}

// The kind must match the component's real type, since Read and Write cast back by kind alone. The
// typed factory functions below guarantee this.
Tween MakeOnComponent(Component& c, TweenKind kind, float to, float duration) {
  TweenSystem& system = c.world().System<TweenSystem>();
  system.Add(kind, Ref<Object>(c), Vec3(to, 0.f, 0.f), duration);
  return system.LastHandle();
}

}  // namespace

// Vec3(to) fills all three axes, giving a uniform scale.
Tween TweenScale(Transform& target, float to, float duration) {
  return MakeOnTransform(target, TweenKind::Scale, Vec3(to), duration);
}

Tween TweenScale(Transform& target, Vec3 to, float duration) {
  return MakeOnTransform(target, TweenKind::Scale, to, duration);
}

Tween TweenLocalX(Transform& target, float to, float duration) {
  return MakeOnTransform(target, TweenKind::LocalX, Vec3(to, 0.f, 0.f), duration);
}

Tween TweenPosition(Transform& target, Vec3 to, float duration) {
  return MakeOnTransform(target, TweenKind::Position, to, duration);
}

Tween TweenAnchoredY(RectTransform& target, float to, float duration) {
  return MakeOnComponent(target, TweenKind::AnchoredY, to, duration);
}

Tween TweenFill(Image& target, float to, float duration) {
  return MakeOnComponent(target, TweenKind::Fill, to, duration);
}

Tween TweenSlider(Slider& target, float to, float duration) {
  return MakeOnComponent(target, TweenKind::Slider, to, duration);
}

Tween TweenAlpha(CanvasGroup& target, float to, float duration) {
  return MakeOnComponent(target, TweenKind::Alpha, to, duration);
}

// end is the landing point and power the height of each hop above the path to it. Fewer than 1
// jump is treated as 1.
Tween TweenJump(Transform& target, Vec3 end, float power, int jumps, float duration) {
  return MakeOnTransform(target, TweenKind::Jump, end, duration, power, jumps);
}

// A world in which no tween system is found counts as having none running.
int LiveTweenCount(World& world) {
  const TweenSystem* system = world.FindSystem<TweenSystem>();
  return system ? system->LiveCount() : 0;
}

}  // namespace engine
