#pragma once
// What the UI draws on the screen now, element by element, and the checks that a screen is
// clean: no two texts' glyphs overlap, no text's glyphs leave its panel or the screen, no
// button is covered by an element drawn over it, nothing of a closed screen is drawn.
//
// CollectScreen walks the UI in the renderer's order (root canvases by sortingOrder, scene
// order among equals, each element before its children) and keeps what the renderer draws:
// an active element under an enabled canvas, with a size, a group alpha above zero and a
// visible colour. A text's glyph box comes from the caller's measure (the font lives outside
// the UI module), so the glyphs are boxed exactly as the font lays them out.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/ui.h"

namespace engine {

enum class ScreenElementKind { Image, Button, Text };

struct ScreenElement {
  ScreenElementKind kind = ScreenElementKind::Image;
  std::string path;
  UiRect rect;        // the element's rect on the screen
  int order = 0;      // draw order: higher is drawn later, on top
  // Texts only: the text, its size in pixels and the box its glyphs cover (empty when it has
  // no glyph to draw).
  std::string text;
  float fontPixels = 0.f;
  UiRect glyphs;
  Color color;
  // Texts only: the panel the text sits on, the nearest drawn image above it whose rect
  // holds the text's centre; empty path when there is none (the screen is its panel then).
  std::string panelPath;
  UiRect panel;
};

// The box the glyphs of `text` cover when laid out in `rect` at `fontPixels`.
using GlyphMeasure = std::function<UiRect(const Text& text, const UiRect& rect, float fontPixels)>;

struct ScreenContents {
  Vec2 screen{0.f, 0.f};
  std::vector<ScreenElement> elements;  // in draw order
};

ScreenContents CollectScreen(World& world, const GlyphMeasure& measure);

// Whether `path` is `root` or lies under it.
bool PathUnder(const std::string& path, const std::string& root);

struct ScreenCheckRules {
  // Paths of screens that are closed now: nothing at or under them may be drawn.
  std::vector<std::string> closed;
  // Pixels two boxes may share before they count as overlapping (anti-aliased edges).
  float slack = 1.f;
};

// What lies wholly off the screen is not seen and not checked. Only what is drawn from the
// last backdrop on (an element over the whole screen: the shade
// of a screen opened over another) is checked for overlaps; a closed screen counts anywhere.
// One line per fault found, in words that name the elements:
//   "glyphs overlap: A \"a\" and B \"b\""
//   "text leaves its panel: A \"a\" (panel P)"       / "text leaves the screen: A \"a\""
//   "button covered: B under E"
//   "closed screen drawn: A (under R)"
std::vector<std::string> CheckScreen(const ScreenContents& contents, const ScreenCheckRules& rules);

}  // namespace engine
