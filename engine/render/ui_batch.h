#pragma once
// UiBatch: the whole UI pass as one list of quads, drawn in one call with one shader that
// shapes each quad (rounded box, ellipse, ring, star, triangle, glyph) and cuts its fill.
// Built on the CPU from the world, so tests read it directly.
//
// Order: off-screen indicator arrows, then root canvases by sortingOrder (scene order among
// equals), each element before its children, later siblings on top; the debug text boxes,
// the stats line and the pause veil come last. Where an element sits is the UI module's
// ScreenRect (the one layout query); the renderer adds only the z rotation of the element and
// its parents (about each one's pivot) and a pressed button's dip.
//
// How elements look:
// - Image: its colour times the canvas-group alpha; a rounded box (square corners when it
//   covers its whole canvas, a pill when it is a thin bar). Its shape and fill method come
//   from the optional fields "shape" and "fillMethod" when the UI module has them, else from
//   its name: "circle"/"dot" is an ellipse, and a small square-ish element named
//   for a coin, key, gear/setting, star, arrow or cross ("crose" too: a round catch mark) is
//   drawn as that icon; a "glow" or "shine"
//   fades out softly at its edges. A fill amount below 1 cuts the box from the left (an
//   ellipse: clockwise from the top).
// - Button: its image gets a darker lip below it; while the pointer holds it down over it the
//   face (and everything on it) dips onto the lip; a button that cannot be pressed is greyed.
// - Slider: a track in its own image's colour (dark when it has none) and a fill up to its
//   value in the colour of the image below it named "Fill" (gold when there is none).
// - Text: centred both ways unless the optional "alignment" field says otherwise, wrapped
//   to its rect, fontSize in canvas units, with a soft shadow under it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/font.h"
#include "engine/ui/ui.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace engine::render {

enum class UiShape : int { Box = 0, Glyph = 1, Ellipse = 2, Ring = 3, Star = 4, Triangle = 5 };
enum class UiFill : int { Horizontal = 0, Vertical = 1, Radial = 2 };

struct UiVertex {
  Vec2 position;  // screen pixels, y up
  Vec2 local;     // pixels from the quad's centre, before rotation
  Vec2 half;      // the quad's half size in pixels
  Vec2 uv;        // atlas coordinates (glyphs)
  std::uint8_t color[4];
  float shape[4];  // kind, corner radius (glyph: outline value), fill amount, fill method
  float style[4];  // top-lightening gradient, edge softness in pixels, ring width, unused
};

// A 2D affine map: p -> x * p.x + y * p.y + origin.
struct Affine2 {
  Vec2 x{1.f, 0.f}, y{0.f, 1.f}, origin{0.f, 0.f};
  Vec2 Apply(Vec2 p) const { return x * p.x + y * p.y + origin; }
  Affine2 Then(const Affine2& outer) const;  // outer after this
  static Affine2 RotationAbout(Vec2 pivot, float degrees);  // counter-clockwise
  static Affine2 Translation(Vec2 offset);
};

struct UiQuad {
  Vec2 min{0.f}, max{0.f};  // before `transform`
  Color color;
  UiShape shape = UiShape::Box;
  float radius = 0.f;
  float fill = 1.f;
  UiFill fillMethod = UiFill::Horizontal;
  float gradient = 0.f;
  float softness = 0.f;  // extra blur of the edge, pixels
  float ringWidth = 0.f;
  Vec2 uvMin{0.f}, uvMax{0.f};
  Affine2 transform;
};

// A text the pass drew, for checks of what the screen shows.
struct DrawnText {
  std::string path;
  std::string text;
  UiRect rect;  // the text element's rect, before rotation
  float fontPixels = 0.f;
  Color color;
};

struct UiExtras {
  std::vector<std::string> debugBoxes;  // World::DrawDebugGui
  std::string stats;                    // top-right line; empty: none
  bool paused = false;                  // veil the screen
};

class UiBatch {
 public:
  void Clear();
  void Add(const UiQuad& quad);
  // Glyph quads for a laid-out text; returns the number of glyphs added.
  int AddText(const TextLayout& layout, Color color, const Affine2& transform, float fontPixels, bool shadow);

  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  std::size_t quadCount() const { return vertices_.size() / 4; }
  std::vector<DrawnText> texts;
  int missingGlyphs = 0;

 private:
  std::vector<UiVertex> vertices_;
  std::vector<std::uint32_t> indices_;
};

// The look of an image, from its fields and name (see above).
struct ImageLook {
  UiShape shape = UiShape::Box;
  std::string icon;  // "coin", "key", "gear", "star", "arrow" or empty
  float radius = 0.f;
  float softness = 0.f;  // pixels of soft edge
  UiFill fillMethod = UiFill::Horizontal;
};
ImageLook LookOf(const GameObject& object, const UiRect& rect, float canvasScale, Vec2 canvasSize);

// Fills `batch` with this frame's UI; `screen` is the game screen in pixels.
void BuildUi(World& world, const BakedFont& font, const UiExtras& extras, Vec2 screen, UiBatch& batch);

}  // namespace engine::render
