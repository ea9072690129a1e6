// Glyph lookup, UTF-8 decoding and line layout over the baked font.
#include <algorithm>

#include "engine/render/font.h"

namespace engine::render {
namespace {

// Turns a UTF-8 string into textured quads in two passes. The first decodes the bytes, looks each
// code point up in the font's sorted table and places it on a line with x counted from that line's
// start, moving glyphs down when a line gets too wide. Only when the number of lines is known can
// the second pass anchor the block vertically, align each line by its visible width and emit
// quads. Nothing is kept between calls, and the font is only read.
constexpr std::uint32_t kReplacement = 0xFFFD;

bool IsWide(std::uint32_t c) {
  // These ranges also contain closing marks such as U+FF0C, so the layout tests IsClosing as well
  // before it allows a break ahead of a wide character.
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

// Characters that must not begin a line.
bool IsClosing(std::uint32_t c) {
  static constexpr std::u32string_view kClosing = U",.!?;:)]}%，。！？、；：）」』》】〉”’…％";
  return kClosing.find(static_cast<char32_t>(c)) != std::u32string_view::npos;
}

struct Placed {
  std::uint32_t codepoint;
  const BakedGlyph* glyph;  // null: nothing to draw (a space, or an unknown char without U+FFFD)
  float x;                  // pen position from the line's start, pixels
  float advance;
};

struct Line {
  std::vector<Placed> glyphs;
  // Stays 0 until the second pass of LayoutText, since wrapping can still take glyphs away.
  float width = 0.f;  // up to the end of the last non-space glyph
};

// Trailing spaces are left out so that a space hanging at a wrapped line's end does not shift
// centred or right-aligned text. A line of spaces alone has width 0.
float VisibleWidth(const std::vector<Placed>& glyphs) {
  for (auto it = glyphs.rbegin(); it != glyphs.rend(); ++it)
    if (it->codepoint != U' ') return it->x + it->advance;
  return 0.f;
}

}  // namespace

// Binary search, so the table must be in ascending code point order; an empty table gives null.
const BakedGlyph* BakedFont::Find(std::uint32_t codepoint) const {
  const BakedGlyph* end = glyphs + glyphCount;
  const BakedGlyph* it =
      std::lower_bound(glyphs, end, codepoint, [](const BakedGlyph& g, std::uint32_t c) { return g.codepoint < c; });
  return it != end && it->codepoint == codepoint ? it : nullptr;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    int extra;
    std::uint32_t cp;
    // The smallest code point that needs this sequence length; anything below it is an overlong
    // form and is rejected. The bytes E4 BD A0 start with cp 4, then give 0x13D and 0x4F60.
    std::uint32_t least;
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    } else if ((c >> 5) == 0x6) {
      extra = 1, cp = c & 0x1F, least = 0x80;
    } else if ((c >> 4) == 0xE) {
      extra = 2, cp = c & 0x0F, least = 0x800;
    } else if ((c >> 3) == 0x1E) {
      extra = 3, cp = c & 0x07, least = 0x10000;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // The last continuation byte must lie inside the text, so a sequence cut off at the end is
    // never read past it.
    bool good = i + extra < n;
    for (int k = 1; good && k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) good = false;
      else cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (!good || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(kReplacement);
      // Skips only the lead byte, so a valid character right after it survives: E4 41 gives U+FFFD
      // and then 'A'.
      ++i;
      continue;
    }
    out.push_back(static_cast<char32_t>(cp));
    i += extra + 1;
  }
  return out;
}

void AlignTextBox(std::string_view a, TextBox& box) {
  if (a.empty()) return;
  auto has = [&](std::string_view part) { return a.find(part) != std::string_view::npos; };
  // An axis that no word names stays in the middle, so "left" alone means middle left. The digit 7
  // gives row 2, column 1: bottom centre.
  int row = 1, column = 1;
  if (a.size() == 1 && a[0] >= '0' && a[0] <= '9') {
    row = (a[0] - '0') / 3;
    column = (a[0] - '0') % 3;
  } else {
    if (has("upper") || has("top")) row = 0;
    if (has("lower") || has("bottom")) row = 2;
    if (has("left")) column = 0;
    if (has("right")) column = 2;
  }
  box.vertical = row == 0 ? VerticalAlign::Top : row == 2 ? VerticalAlign::Bottom : VerticalAlign::Middle;
  box.horizontal = column == 0 ? HorizontalAlign::Left : column == 2 ? HorizontalAlign::Right : HorizontalAlign::Center;
}

TextLayout LayoutText(const BakedFont& font, std::string_view utf8, const TextBox& box) {
  TextLayout layout;
  // Written as negated comparisons so that NaN is turned away too. The result then has no lines at
  // all, while empty text still yields one line of width 0.
  if (!(font.pixelHeight > 0.f) || !(box.fontPixels > 0.f)) return layout;
  const float s = box.fontPixels / font.pixelHeight;
  const float boxWidth = box.max.x - box.min.x;
  const BakedGlyph* replacement = font.Find(kReplacement);

  std::vector<Line> lines(1);
  // Where the current line may break: the index of the first glyph of the next line.
  std::size_t breakAt = 0;
  auto newLine = [&] {
    lines.emplace_back();
    breakAt = 0;
  };
  auto pen = [&] {
    const Line& l = lines.back();
    return l.glyphs.empty() ? 0.f : l.glyphs.back().x + l.glyphs.back().advance;
  };

  for (char32_t ch : DecodeUtf8(utf8)) {
    const std::uint32_t c = ch;
    if (c == U'\n') {
      newLine();
      continue;
    }
    if (c < 0x20 || c == 0x7F) continue;
    const BakedGlyph* glyph = font.Find(c);
    if (!glyph && c != U' ') {
      ++layout.missing;
      glyph = replacement;
    }
    const float advance = glyph ? glyph->advance * s : font.pixelHeight * 0.25f * s;
    Line& line = lines.back();
    // The first glyph of a line is placed even if it is wider than the box, so every wrap leaves
    // something behind. Spaces may hang over the edge, and the 0.01 absorbs rounding when text
    // fits exactly.
    if (box.wrap && !line.glyphs.empty() && c != U' ' && pen() + advance > boxWidth + 0.01f) {
      // Break right before a CJK character, else at the last space or CJK boundary, else here
      // (a word wider than the box); never so that the new line starts with closing punctuation.
      std::size_t cut = line.glyphs.size();
      // With advances of 10 and a box of 45, "ab cd" overflows at 'd' (40 + 10); breakAt is 3, so
      // 'c' moves down to x 0 and 'd' follows at 10.
      if (!(IsWide(c) && !IsClosing(c)) && breakAt > 0) cut = breakAt;
      // With no earlier break, the last glyph goes down with the mark: "abc" before an overflowing
      // ',' leaves "ab" and starts the next line with 'c'. At least one glyph stays.
      if (IsClosing(c) && cut == line.glyphs.size() && cut > 1) --cut;
      std::vector<Placed> carried(line.glyphs.begin() + static_cast<long>(cut), line.glyphs.end());
      line.glyphs.resize(cut);
      newLine();
      while (!carried.empty() && carried.front().codepoint == U' ') carried.erase(carried.begin());
      float x = 0.f;
      for (Placed& p : carried) {
        p.x = x;
        x += p.advance;
        lines.back().glyphs.push_back(p);
      }
    }
    // Fetched again because newLine may have reallocated `lines`, which leaves the reference
    // `line` dangling.
    Line& current = lines.back();
    if (IsWide(c) && !IsClosing(c) && !current.glyphs.empty()) breakAt = current.glyphs.size();
    current.glyphs.push_back({c, c == U' ' ? nullptr : glyph, pen(), advance});
    if (c == U' ') breakAt = current.glyphs.size();
  }

  const float lineHeight = (font.ascent - font.descent + font.lineGap) * s * box.lineSpacing;
  const float textHeight = (font.ascent - font.descent) * s;
  const float blockHeight = textHeight + lineHeight * static_cast<float>(lines.size() - 1);
  float top;
  switch (box.vertical) {
    case VerticalAlign::Top: top = box.max.y; break;
    case VerticalAlign::Bottom: top = box.min.y + blockHeight; break;
    default: top = 0.5f * (box.min.y + box.max.y) + 0.5f * blockHeight; break;
  }
  layout.lineHeight = lineHeight;
  const float invW = font.atlasWidth > 0 ? 1.f / static_cast<float>(font.atlasWidth) : 0.f;
  const float invH = font.atlasHeight > 0 ? 1.f / static_cast<float>(font.atlasHeight) : 0.f;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Line& line = lines[i];
    line.width = VisibleWidth(line.glyphs);
    layout.lineWidths.push_back(line.width);
    float left;
    switch (box.horizontal) {
      case HorizontalAlign::Left: left = box.min.x; break;
      case HorizontalAlign::Right: left = box.max.x - line.width; break;
      default: left = 0.5f * (box.min.x + box.max.x) - 0.5f * line.width; break;
    }
    // y points up, so the baseline lies one ascent below the block's top and each further line is
    // lower.
    const float baseline = top - font.ascent * s - lineHeight * static_cast<float>(i);
    for (const Placed& p : line.glyphs) {
      if (!p.glyph || p.glyph->w == 0) continue;
      const BakedGlyph& g = *p.glyph;
      GlyphQuad q;
      q.min.x = left + p.x + g.xoff * s;
      // yoff counts downwards, hence the minus: -40 at scale 0.5 puts the glyph's top 20 pixels
      // above the baseline.
      q.max.y = baseline - g.yoff * s;
      q.max.x = q.min.x + g.w * s;
      q.min.y = q.max.y - g.h * s;
      // uvMin belongs to the glyph's top-left corner, which on screen is (min.x, max.y), because v
      // runs down while y runs up.
      q.uvMin = Vec2(g.x * invW, g.y * invH);
      q.uvMax = Vec2((g.x + g.w) * invW, (g.y + g.h) * invH);
      q.codepoint = p.codepoint;
      q.line = static_cast<int>(i);
      layout.quads.push_back(q);
    }
  }
  return layout;
}

}  // namespace engine::render
