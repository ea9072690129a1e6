/*
 * Queues injected pointer and key events and turns them into per-frame state. The Inject methods
 * only append to pending_; OnInput applies the events in order once a frame and stops at the first
 * one that must wait for the next. Key names go through CanonicalKeyName both when injected and
 * when asked for, so the two sides compare equal strings.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

constexpr std::array<std::string_view, 12> kNamedKeys = {
    "Space", "Return", "Escape", "Tab", "Backspace", "Up", "Down", "Left", "Right", "Delete", "Insert", "Home"};

// Converts ASCII letters only, so the result does not depend on the locale.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

}  // namespace

std::optional<std::string> Input::CanonicalKeyName(std::string_view name) {
  if (name.size() == 1) {
    char c = Upper(name[0]);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return std::string(1, c);
    return std::nullopt;
  }
  for (std::string_view key : kNamedKeys)
    if (SameLetters(key, name)) return std::string(key);
  // F1..F12
  if ((name.size() == 2 || name.size() == 3) && Upper(name[0]) == 'F') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    // The first-digit test refuses "F01", which would otherwise read as 1; "F13" fails the range
    // test.
    if (name[1] != '0' && n >= 1 && n <= 12) return "F" + std::to_string(n);
  }
  return std::nullopt;
}

void Input::SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  width_ = width;
  height_ = height;
}

Vec2 Input::ToPixels(Vec2 normalised) const {
  return Vec2(normalised.x * static_cast<float>(width_), normalised.y * static_cast<float>(height_));
}

void Input::InjectPointerDown(Vec2 pixels) { pending_.push_back({EventKind::Down, pixels, {}}); }
void Input::InjectPointerMove(Vec2 pixels) { pending_.push_back({EventKind::Move, pixels, {}}); }
void Input::InjectPointerUp() { pending_.push_back({EventKind::Up, position_, {}}); }

bool Input::InjectKeyDown(std::string_view name) {
  auto key = CanonicalKeyName(name);
  if (!key) return false;
  pending_.push_back({EventKind::Key, {}, std::move(*key)});
  return true;
}

bool Input::KeyWentDown(std::string_view name) const {
  auto key = CanonicalKeyName(name);
  return key && std::find(keysDown_.begin(), keysDown_.end(), *key) != keysDown_.end();
}

void Input::OnInput() {
  // These flags and the key list describe one frame only, so they are reset before any event is
  // applied.
  wentDown_ = false;
  wentUp_ = false;
  keysDown_.clear();
  std::size_t used = 0;
  for (; used < pending_.size(); ++used) {
    Event& e = pending_[used];
    bool waitForNextFrame = false;
    switch (e.kind) {
      case EventKind::Down:
        if (held_) {
          position_ = e.position;  // already held: nothing is pressed anew
        } else if (wentUp_) {
          waitForNextFrame = true;
        } else {
          held_ = true;
          wentDown_ = true;
          position_ = e.position;
        }
        break;
      case EventKind::Up:
        // A release with nothing held is used up without effect.
        if (!held_) break;
        if (wentDown_) {
          // Down, Up, Down injected together take three frames: the Up waits because the press is
          // new, then the second Down waits because the release is new.
          waitForNextFrame = true;
        } else {
          held_ = false;
          wentUp_ = true;
        }
        break;
      case EventKind::Move:
        position_ = e.position;
        break;
      case EventKind::Key:
        if (std::find(keysDown_.begin(), keysDown_.end(), e.key) == keysDown_.end()) keysDown_.push_back(e.key);
        break;
    }
    // Everything behind a waiting event waits too, key presses included, which keeps the order of
    // injection.
    if (waitForNextFrame) break;
  }
  // The waiting event is at index used and is not erased, so the next frame starts with it.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

}  // namespace engine
