// The game screen inside the window, and cursor positions on it; the PNG writer.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/render/render.h"

namespace engine::render {

Viewport FitGameViewport(int fw, int fh, float tallest, float widest) {
  Viewport v;
  if (fw <= 0 || fh <= 0) return v;
  const float aspect = static_cast<float>(fw) / static_cast<float>(fh);
  v.width = fw;
  v.height = fh;
  // A window wider than `widest` keeps its height and gets bars left and right: 1000x400 with
  // widest 2 gives width 800 and x 100. The max keeps a very thin window from rounding to an empty
  // viewport.
  if (aspect > widest) v.width = std::max(1, static_cast<int>(std::lround(fh * widest)));
  else if (aspect < tallest) v.height = std::max(1, static_cast<int>(std::lround(fw / tallest)));
  v.x = (fw - v.width) / 2;
  v.y = (fh - v.height) / 2;
  return v;
}

GamePoint WindowToGame(Vec2 cursor, Vec2 windowSize, Vec2 framebufferSize, const Viewport& viewport) {
  GamePoint p;
  if (!(windowSize.x > 0.f && windowSize.y > 0.f) || viewport.width <= 0 || viewport.height <= 0) return p;
  const Vec2 density = framebufferSize / windowSize;
  // The cursor counts down from the top of the window, while game pixels count up from the bottom.
  const Vec2 fb(cursor.x * density.x, framebufferSize.y - cursor.y * density.y);
  const Vec2 local = fb - Vec2(static_cast<float>(viewport.x), static_cast<float>(viewport.y));
  const Vec2 size(static_cast<float>(viewport.width), static_cast<float>(viewport.height));
  p.inside = local.x >= 0.f && local.y >= 0.f && local.x < size.x && local.y < size.y;
  // A cursor outside still gets the nearest edge point; the small margin keeps it below the size.
  p.pixels = glm::clamp(local, Vec2(0.f), size - Vec2(1e-3f));
  return p;
}

bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height,
              std::string& error) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
    error = "nothing was drawn";
    return false;
  }
  // Cleared first, so a stale error from an earlier call is not reported as the reason.
  errno = 0;
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    error = errno ? std::strerror(errno) : "the file cannot be written";
    return false;
  }
  return true;
}

}  // namespace engine::render
