#pragma once
// Platform: the desktop window (GLFW, with an OpenGL ES 3.0 context made through EGL) and the
// sound device (OpenAL Soft). Linked only by the window app.
//
// Window. Opens portrait, resizable, high-density aware (the framebuffer may hold more pixels
// than the window has screen units), with vsync, never taller than the screen it opens on.
// Everything it hears comes back as WindowEvents from PollEvents / WaitEvents, in order;
// positions are in window units from the top-left, as the cursor reports them. The left
// mouse button is the pointer: on a touch screen the system turns the first finger into it.
//
// Sound. OpenAudio opens the default output device; without one it says why in `warning`
// and returns null, and the game runs on the silent backend. The device backend plays the
// clips baked into the program (apps/bake): a clip name is matched to the nearest baked
// clip by the words in it (ClipFor), so any clip the scene names sounds like something.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/math.h"

struct GLFWwindow;

namespace engine::platform {

// ---- Window --------------------------------------------------------------------------------

struct WindowConfig {
  int width = 540, height = 960;  // screen units, before high-density scaling
  std::string title = "hideseek";
  bool visible = true;
  bool vsync = true;
};

struct WindowEvent {
  enum class Kind { PointerDown, PointerMove, PointerUp, Key, Focus, Iconify, Resize, Close };
  Kind kind = Kind::PointerMove;
  Vec2 cursor{0.f};  // pointer events: window units, top-left origin
  std::string key;   // Key: the engine's key name
  bool flag = false; // Focus: gained; Iconify: minimised

  static WindowEvent Of(Kind kind, Vec2 cursor = Vec2(0.f), bool flag = false) {
    WindowEvent e;
    e.kind = kind;
    e.cursor = cursor;
    e.flag = flag;
    return e;
  }
};

// The engine's name of a GLFW key code ("A", "Escape", "Space", ...); none for others.
std::optional<std::string> KeyName(int glfwKey);

class Window {
 public:
  // Null with `error` set when no window or no GLES 3.0 context can be had.
  static std::unique_ptr<Window> Open(const WindowConfig& config, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Vec2 windowSize() const;
  Vec2 framebufferSize() const;
  bool focused() const;
  bool iconified() const;
  bool closeRequested() const;
  void SetSwapInterval(int interval);

  void PollEvents();
  void WaitEvents(double timeoutSeconds);
  std::vector<WindowEvent> TakeEvents();
  void SwapBuffers();
  // Seconds on a monotonic clock.
  static double Now();

 private:
  Window() = default;
  static void Push(GLFWwindow* window, WindowEvent event);
  GLFWwindow* window_ = nullptr;
  std::vector<WindowEvent> events_;
  bool mouseDown_ = false;
};

// ---- Sound ---------------------------------------------------------------------------------

struct BakedClip {
  const char* name;
  std::size_t first;  // index of its first sample
  std::size_t count;
};

struct BakedSounds {
  const std::int16_t* pcm;  // mono
  int sampleRate;
  const BakedClip* clips;
  std::size_t clipCount;
};

// The clips linked into the program.
BakedSounds TheBakedSounds();

// The baked clip that a scene's clip name plays: the first of these words found in the name
// (letter case aside) picks it: coin, key, power/speed, hit/kill/catch/die, win/victory,
// lose/fail/over, click/button/tap, chest/box, unlock/skin, count/tick/timer, whoosh/swish;
// else "Default".
std::string_view ClipFor(std::string_view clipName);

// Null when no device opens; `warning` then says why in one line.
std::unique_ptr<AudioBackend> OpenAudio(std::string& warning);

}  // namespace engine::platform
