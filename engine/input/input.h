#pragma once
// Input: the primary pointer (first touch or main mouse button) and the keyboard, as the game
// reads them. One Input lives in each world (world.System<Input>(), or Input::Of(world)).
//
// Whoever produces input (the window, a scenario script, a test) injects events at any time;
// they become visible at frame step 1 of the next Tick, so every behaviour sees the same
// state for the whole frame. Rules a reader would not guess:
// - The held state changes at most once a frame. A press and a release injected before
//   the same frame are shown in two frames (pressed, then released), so a quick click is
//   never lost and "went down" is always seen together with "is held".
// - The position follows moves whether or not the pointer is held (a mouse hovers).
// - Keys are named "A".."Z", "0".."9", "Space", "Return", "Escape", "Tab", "Backspace",
//   "Delete", "Insert", "Home", "Up", "Down", "Left", "Right", "F1".."F12" (a phone's back
//   key reads as "Escape" and its home key as "Home"); a name in another
//   letter case is taken as its canonical name ("space" is "Space").
// Positions are in pixels with (0, 0) at the bottom-left corner of the screen; the screen is
// 1080 x 1920 (portrait) until the platform says otherwise.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

class Input final : public WorldSystem {
 public:
  static constexpr int kReferenceWidth = 1080;
  static constexpr int kReferenceHeight = 1920;

  explicit Input(World& world) {}
  static Input& Of(World& world) { return world.System<Input>(); }

  // ---- Screen ----
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  // Ignored unless both sides are positive.
  void SetScreenSize(int width, int height);
  // Normalised screen coordinates (0..1, bottom-left origin) to pixels.
  Vec2 ToPixels(Vec2 normalised) const;

  // ---- Injection: visible from the next frame's step 1 ----
  void InjectPointerDown(Vec2 pixels);
  void InjectPointerMove(Vec2 pixels);
  void InjectPointerUp();
  // False (nothing injected) for a name that is not a key.
  bool InjectKeyDown(std::string_view name);

  // The canonical key name, or nothing when the name is not a key.
  static std::optional<std::string> CanonicalKeyName(std::string_view name);

  // ---- This frame ----
  bool pointerWentDown() const { return wentDown_; }
  bool pointerHeld() const { return held_; }
  bool pointerWentUp() const { return wentUp_; }
  Vec2 pointerPosition() const { return position_; }
  // The name is matched like an injected one; an unknown name is never down.
  bool KeyWentDown(std::string_view name) const;

  void OnInput() override;

 private:
  enum class EventKind { Down, Move, Up, Key };
  struct Event {
    EventKind kind;
    Vec2 position{0.f, 0.f};
    std::string key;
  };

  int width_ = kReferenceWidth;
  int height_ = kReferenceHeight;
  std::vector<Event> pending_;

  // The state events change as they are applied; held_ and position_ carry over frames.
  bool held_ = false;
  bool wentDown_ = false;
  bool wentUp_ = false;
  Vec2 position_{0.f, 0.f};
  std::vector<std::string> keysDown_;
};

}  // namespace engine
