#pragma once
// Renderer: draws a world with OpenGL ES 3.0 into an off-screen picture of the game screen,
// then puts that picture into the window. Linked only by the window app; game code never
// sees it. A current GLES 3.0 context is needed from Create to destruction.
//
// One frame, after the world's frame ended:
//   first the depth renders cameras asked for this frame (the opaque meshes' depth, into a
//   depth texture kept per RenderTexture), then
//   sky (gradient, sun and clouds turning with the sky's "_Rotation"), opaque meshes lit by a
//   sun and a sky/ground ambient with a little distance fog, blob shadows, translucent meshes
//   back to front (view areas among them, drawn from their camera's depth texture), particle
//   billboards, then the UI in one batched draw. What is drawn is the DrawList (draw_list.h)
//   and the UiBatch (ui_batch.h); nothing here decides a look.
//
// The game screen is the largest portrait-ish viewport of the window (FitGameViewport): its
// aspect is kept between 9:21 and 3:4, with dark bars beside or above it. The engine's Input
// knows the game screen's size, and pointer positions are turned into game pixels
// (WindowToGame), so layout, hit testing and the 3D view all agree.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/render/font.h"
#include "engine/render/ui_batch.h"

namespace engine {
class World;
}

namespace engine::render {

// ---- Where the game screen sits in the window --------------------------------------------

inline constexpr float kTallestAspect = 9.f / 21.f;  // width / height
inline constexpr float kWidestAspect = 3.f / 4.f;

struct Viewport {
  int x = 0, y = 0;  // framebuffer pixels from the bottom-left
  int width = 0, height = 0;
  friend bool operator==(const Viewport&, const Viewport&) = default;
};
// The centred game screen in a framebuffer; empty when the framebuffer is.
Viewport FitGameViewport(int framebufferWidth, int framebufferHeight, float tallest = kTallestAspect,
                         float widest = kWidestAspect);

struct GamePoint {
  Vec2 pixels{0.f};     // game screen pixels, bottom-left origin, clamped to the screen
  bool inside = false;  // the point was on the game screen
};
// A cursor position (window coordinates, top-left origin) as a game screen point. The window
// and framebuffer sizes differ on high-density screens.
GamePoint WindowToGame(Vec2 cursor, Vec2 windowSize, Vec2 framebufferSize, const Viewport& viewport);

// ---- Drawing -----------------------------------------------------------------------------

struct FrameStats {
  int meshes = 0;        // mesh draws in the list
  int drawCalls = 0;
  int uiQuads = 0;
  int particles = 0;
  double cpuMs = 0.0;    // building and issuing this frame
};

class Renderer {
 public:
  // Null with `error` set when the context lacks what the renderer needs. `samples` > 1 asks
  // for multisampling (taken down to what the driver offers).
  static std::unique_ptr<Renderer> Create(int samples, std::string& error);
  // The current context draws on the CPU (Mesa's llvmpipe and the like), where multisampling
  // costs more than a frame can spare.
  static bool SoftwareRasterizer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the world as it is now into the off-screen picture of `screen` pixels. `delta` is
  // the frame's scaled time, which the characters' animation clocks run on.
  void Render(World& world, const UiExtras& extras, int screenWidth, int screenHeight, float delta);
  // Puts the last picture into the bound window framebuffer at the viewport; the rest is bars.
  void Present(int framebufferWidth, int framebufferHeight, const Viewport& viewport);
  // The last picture, RGBA rows from the top; empty before the first Render.
  std::vector<std::uint8_t> ReadPixels(int& width, int& height);

  const UiBatch& lastUi() const { return ui_; }
  const FrameStats& stats() const { return stats_; }
  int samples() const { return samples_; }

 private:
  struct Gpu;
  Renderer();
  std::unique_ptr<Gpu> gpu_;
  PoseClock poses_;
  UiBatch ui_;
  FrameStats stats_;
  int samples_ = 1;
};

// Writes RGBA rows (top first) as a PNG; false with `error` set when it cannot.
bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height,
              std::string& error);

}  // namespace engine::render
