#pragma once
// The game's font: a signed-distance glyph atlas baked at build time (apps/bake) from a CJK
// font package, and the layout of UTF-8 text into glyph quads.
//
// The atlas holds one byte a texel: kOnEdge-ish values on a glyph's outline, more inside,
// falling to 0 `spread` baked pixels outside, so one atlas draws crisp text at any size.
// Layout works in screen pixels with y up; a character the atlas lacks is drawn as U+FFFD
// (and counted in `missing`), a control character other than '\n' as nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine::render {

struct BakedGlyph {
  std::uint32_t codepoint;
  std::uint16_t x, y, w, h;  // texels in the atlas
  std::int16_t xoff, yoff;   // from the pen position on the baseline to the box's top-left, y down
  float advance;             // baked pixels
};

struct BakedFont {
  int atlasWidth = 0, atlasHeight = 0;
  const unsigned char* atlas = nullptr;
  float pixelHeight = 1.f;  // ascent - descent at the baked size
  float ascent = 0.f, descent = 0.f, lineGap = 0.f;  // baked pixels; descent is negative
  float onEdge = 0.5f;      // atlas value (0..1) on a glyph's outline
  float spread = 1.f;       // baked pixels from the outline to value 0
  const BakedGlyph* glyphs = nullptr;  // sorted by code point
  std::size_t glyphCount = 0;

  const BakedGlyph* Find(std::uint32_t codepoint) const;
};

// The atlas linked into the program.
const BakedFont& TheBakedFont();

// Malformed bytes become U+FFFD, one per bad byte.
std::u32string DecodeUtf8(std::string_view text);

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

struct TextBox {
  Vec2 min{0.f}, max{0.f};  // screen pixels, y up
  float fontPixels = 16.f;  // ascent - descent on screen
  HorizontalAlign horizontal = HorizontalAlign::Center;
  VerticalAlign vertical = VerticalAlign::Middle;
  bool wrap = true;         // break lines that are wider than the box
  float lineSpacing = 1.f;
};

struct GlyphQuad {
  Vec2 min{0.f}, max{0.f};      // screen pixels
  Vec2 uvMin{0.f}, uvMax{0.f};  // atlas, 0..1, v down
  std::uint32_t codepoint = 0;
  int line = 0;
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  std::vector<float> lineWidths;  // pixels, one per line
  float lineHeight = 0.f;
  int missing = 0;                // characters drawn as U+FFFD
};

// Sets the box's alignment from a text's "alignment" value, in lower case: a digit 0-8 (row
// times three plus column) or words such as "upperleft" / "middlecenter". An empty value
// leaves the box as it is.
void AlignTextBox(std::string_view alignment, TextBox& box);

// Lines break at '\n', and (when wrapping) at spaces or between CJK characters; a line never
// starts with closing punctuation, and a word wider than the box is broken between letters.
// Text that does not fit the box's height overflows it evenly (or away from its anchor).
TextLayout LayoutText(const BakedFont& font, std::string_view utf8, const TextBox& box);

}  // namespace engine::render
