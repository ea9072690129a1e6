#pragma once
// Tweens: one value of a scene object moved from where it stands to a target over a duration.
//
//   Tween t = TweenScale(button.transform(), 1.f, 0.5f).SetEase(Ease::InCubic)
//                 .OnComplete([this] { ... });
//   t.Kill();                    // stops where it stands; the callback never runs
//
// Timing. Tweens advance at frame step 7 by the frame's delta (scaled, or unscaled after
// SetUpdate(true), so an unscaled tween runs while timeScale is 0). A tween's clock starts in
// the frame it is made: made before step 7 it is first stepped that same frame with no time
// passed; made later (LateUpdate, a completion callback, between frames) it is first stepped
// next frame with that frame's delta. So a 0.5 s tween made in Update completes exactly 0.5 s
// of its clock later, like a 0.5 s routine wait made at the same moment (which resumes just
// before, at step 5). The start value is read when the tween is first stepped (after its
// delay).
//
// Loops. SetLoops(n) plays n times (0 and 1 both mean once; any negative count loops
// forever). Restart jumps back to the start value for every loop; Yoyo plays every second
// loop backwards. The completion callback runs once, after the last loop, in the frame the
// tween ends; an endless tween never completes. A duration of 0 ends at the first step (an
// endless one rests on its target). A callback that throws is logged and the other tweens
// go on.
//
// Ending. Kill() stops the tween where it stands, without its callback; Kill(true) jumps it to
// its final value (an endless tween's: its target) and runs the callback now. Killing a
// finished or empty handle, or one whose world is gone, does nothing. A tween whose target
// object or component is destroyed (or waiting to be destroyed at the end of the frame) ends
// silently: no final value, no callback. Tweens keep running on inactive objects. Two tweens on
// one value both write it, the later-made one last.
//
// Jump: the position moves from its start to `end` along the eased progress p, and rises
// above that line by power x 4f(1-f), where f is the fraction of the current hop
// (p x jumps); each hop peaks at exactly `power` at its middle and touches down at its ends.
// A jump count below one makes one hop.
//
// Eases are the usual curves, plus Flash: a smooth flicker that reaches the target, falls
// back to the start and reaches the target again ((1 - cos 3 pi t) / 2). Default: OutQuad.
// Snapping rounds every written component to a whole number.
#include <functional>
#include <memory>

#include "engine/core/math.h"

namespace engine {

class CanvasGroup;
class Image;
class RectTransform;
class Slider;
class Transform;
class World;

enum class Ease : unsigned char {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
  Flash,
};

enum class LoopType : unsigned char { Restart, Yoyo };

// The eased progress at t in 0..1 (t outside is clamped): exactly 0 at 0 and 1 at 1; back and
// elastic curves overshoot in between.
float EaseValue(Ease ease, float t);

struct TweenState;

// A weak handle: copyable, cheap, and safe to use after its tween (or its world) is gone.
class Tween {
 public:
  Tween() = default;

  Tween& SetEase(Ease ease);
  Tween& SetLoops(int count, LoopType type = LoopType::Restart);
  Tween& SetUpdate(bool unscaled);
  Tween& SetSnapping(bool snapping);
  // Seconds (on the tween's own clock) before it starts and reads its start value.
  Tween& SetDelay(float seconds);
  // Replaces any earlier callback.
  Tween& OnComplete(std::function<void()> callback);

  // Running: neither finished nor killed, and its target is still there.
  bool IsActive() const;
  void Kill(bool complete = false);

  // True only for a handle that was never given a tween (default-made or reset).
  bool empty() const;
  void reset() { state_.reset(); }

 private:
  friend class TweenSystem;
  explicit Tween(std::weak_ptr<TweenState> state) : state_(std::move(state)) {}
  std::weak_ptr<TweenState> state_;
};

// Uniform scale: every axis of the local scale goes to `to`.
Tween TweenScale(Transform& target, float to, float duration);
Tween TweenScale(Transform& target, Vec3 to, float duration);
Tween TweenLocalX(Transform& target, float to, float duration);
Tween TweenPosition(Transform& target, Vec3 to, float duration);  // world position
Tween TweenAnchoredY(RectTransform& target, float to, float duration);
Tween TweenFill(Image& target, float to, float duration);  // the image keeps it within 0..1
Tween TweenSlider(Slider& target, float to, float duration);
Tween TweenAlpha(CanvasGroup& target, float to, float duration);
// Hops of the world position towards `end` (see Jump above).
Tween TweenJump(Transform& target, Vec3 end, float power, int jumps, float duration);

// Tweens of this world not yet finished or killed (targets are checked when next stepped).
int LiveTweenCount(World& world);

}  // namespace engine
