// UTF-8 decoding, line layout over a small hand-made font, and the atlas that the build baked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/render/font.h"

using namespace engine;
using namespace engine::render;

namespace {

// The bytes come from a C string literal, so a row written this way can't hold a zero byte: the
// string would end there.
struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u32string expected;
};
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeCases : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCases, GivesCodePointsAndOneReplacementPerBadByte) {
  EXPECT_EQ(DecodeUtf8(GetParam().bytes), GetParam().expected);
}

// C0 AF would spell "/" (2F) in two bytes, and ED A0 80 the surrogate D800. Both are refused, and
// decoding resumes at the very next byte, so they cost two and three replacements. In "a\x80z" the
// hex escape ends before z only because z is no hex digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecodeCases,
    ::testing::Values(DecodeCase{"Ascii", "A b", U"A b"}, DecodeCase{"Chinese", "关卡 1", U"关卡 1"},
                      DecodeCase{"FourBytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
                      DecodeCase{"LoneContinuation", "a\x80z", U"a\uFFFDz"},
                      // A three-byte character cut short: its lead and its one continuation.
                      DecodeCase{"Truncated", "\xE5\x85", U"\uFFFD\uFFFD"},
                      DecodeCase{"Overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
                      DecodeCase{"Surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
                      DecodeCase{"Empty", "", U""}),
    [](const auto& info) { return std::string(info.param.name); });

// A font whose glyphs are easy to reason about: Latin 10 pixels wide, CJK 20, at a baked
// height of 20 (ascent 16, descent -4), drawn at that size (scale 1).
class SmallFont : public ::testing::Test {
 protected:
  // The vertical offset counts down from the baseline: -16 + 16 puts the foot of A on it, while
  // the comma's -6 + 8 hangs 2 below. Code points rise from row to row, the order the baked font
  // is held to as well, so a new glyph goes in at its place.
  static constexpr BakedGlyph kGlyphs[] = {
      {U' ', 0, 0, 0, 0, 0, 0, 5.f},          {U'A', 0, 0, 10, 16, 0, -16, 10.f},
      {U'B', 10, 0, 10, 16, 0, -16, 10.f},    {U'关', 30, 0, 20, 20, 0, -16, 20.f},
      {U'卡', 50, 0, 20, 20, 0, -16, 20.f},    {U'，', 20, 0, 8, 8, 2, -6, 20.f},
      {0xFFFD, 70, 0, 10, 16, 0, -16, 10.f},
  };
  // Layout needs only the metrics and the atlas size, so the pixel pointer may be null.
  BakedFont font{128, 32, nullptr, 20.f, 16.f, -4.f, 0.f, 0.6f, 4.f, kGlyphs, std::size(kGlyphs)};

  // The box starts at x = 100, so a layout that ignored its left edge would fail. y grows upwards:
  // the top is 200.
  TextLayout Lay(std::string_view text, float width, HorizontalAlign h = HorizontalAlign::Left, bool wrap = true) {
    TextBox box;
    box.min = Vec2(100.f, 0.f);
    box.max = Vec2(100.f + width, 200.f);
    box.fontPixels = 20.f;
    box.horizontal = h;
    box.vertical = VerticalAlign::Top;
    box.wrap = wrap;
    return LayoutText(font, text, box);
  }
  // The text of each line, as the quads give it.
  static std::vector<std::u32string> Lines(const TextLayout& l) {
    // Sized by lineWidths, so a line without quads still shows up as an empty string. Spaces make
    // no quads and are missing from these texts.
    std::vector<std::u32string> lines(l.lineWidths.size());
    for (const GlyphQuad& q : l.quads) lines[q.line].push_back(static_cast<char32_t>(q.codepoint));
    return lines;
  }
};

TEST_F(SmallFont, CentresALineAndPlacesGlyphsOnTheBaseline) {
  TextLayout l = Lay("AB", 100.f, HorizontalAlign::Center);
  ASSERT_EQ(l.quads.size(), 2u);
  EXPECT_FLOAT_EQ(l.lineWidths[0], 20.f);
  EXPECT_FLOAT_EQ(l.quads[0].min.x, 140.f);  // (100 - 20) / 2 from the left edge at 100
  EXPECT_FLOAT_EQ(l.quads[1].max.x, 160.f);
  // Top-aligned: the baseline sits one ascent below the top, and a glyph 16 high stands on it.
  EXPECT_FLOAT_EQ(l.quads[0].max.y, 200.f);
  EXPECT_FLOAT_EQ(l.quads[0].min.y, 184.f);
  EXPECT_FLOAT_EQ(l.quads[1].uvMin.x, 10.f / 128.f);
  EXPECT_FLOAT_EQ(l.quads[1].uvMax.y, 16.f / 32.f);
}

TEST_F(SmallFont, ScalesWithTheFontSize) {
  TextBox box;
  box.max = Vec2(1000.f, 1000.f);
  // 40 over a baked 20 is scale 2: the 10 wide A becomes 20, and ascent plus descent, 16 + 4,
  // becomes 40.
  box.fontPixels = 40.f;
  box.horizontal = HorizontalAlign::Left;
  TextLayout l = LayoutText(font, "A", box);
  ASSERT_EQ(l.quads.size(), 1u);
  EXPECT_FLOAT_EQ(l.quads[0].max.x - l.quads[0].min.x, 20.f);
  EXPECT_FLOAT_EQ(l.lineHeight, 40.f);
}

struct WrapCase {
  const char* name;
  const char* text;
  float width;
  std::vector<std::u32string> lines;
};
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

// SmallFont already brings ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring that base in twice.
class WrapCases : public SmallFont, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapCases, BreakWhereAReaderExpects) { EXPECT_EQ(Lines(Lay(GetParam().text, GetParam().width)), GetParam().lines); }

// "AB AB" is 20 + 5 + 20 = 45 wide, too much for 30, and the space at the break vanishes. In 35,
// AB and one Chinese character would need 40, as would two Chinese characters, so the mixed text
// takes three lines.
INSTANTIATE_TEST_SUITE_P(
    Texts, WrapCases,
    ::testing::Values(WrapCase{"FitsOnOneLine", "AB AB", 100.f, {U"ABAB"}},
                      WrapCase{"AtTheSpace", "AB AB", 30.f, {U"AB", U"AB"}},
                      WrapCase{"BetweenChineseCharacters", "关卡关卡", 45.f, {U"关卡", U"关卡"}},
                      // "，" may not start a line: the character before it moves down with it.
                      WrapCase{"KeepsClosingPunctuationAttached", "关卡，", 45.f, {U"关", U"卡，"}},
                      WrapCase{"ALongWordBreaksBetweenLetters", "AAAAA", 25.f, {U"AA", U"AA", U"A"}},
                      WrapCase{"AtNewlines", "A\nB", 100.f, {U"A", U"B"}},
                      WrapCase{"MixedLatinAndChinese", "AB关卡", 35.f, {U"AB", U"关", U"卡"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SmallFont, DoesNotWrapWhenAskedNotTo) {
  TextLayout l = Lay("AB AB AB", 20.f, HorizontalAlign::Left, false);
  EXPECT_EQ(l.lineWidths.size(), 1u);
  // Three words of 20 and two inner spaces of 5: the line runs past the box's 20 instead of
  // breaking.
  EXPECT_FLOAT_EQ(l.lineWidths[0], 70.f);
}

TEST_F(SmallFont, TrailingSpacesDoNotCountTowardsTheWidth) {
  // Counting the two spaces would give a width of 30 and end the ink at 190, short of the right
  // edge.
  TextLayout l = Lay("AB  ", 100.f, HorizontalAlign::Right);
  EXPECT_FLOAT_EQ(l.lineWidths[0], 20.f);
  EXPECT_FLOAT_EQ(l.quads.back().max.x, 200.f);
}

TEST_F(SmallFont, DrawsMissingCharactersAsTheReplacementAndCountsThem) {
  TextLayout l = Lay("A金B", 100.f);
  ASSERT_EQ(l.quads.size(), 3u);
  // The quad keeps the character that was asked for; only its picture comes from the replacement
  // glyph, at atlas column 70.
  EXPECT_EQ(l.quads[1].codepoint, U'金');
  EXPECT_FLOAT_EQ(l.quads[1].uvMin.x, 70.f / 128.f);
  EXPECT_EQ(l.missing, 1);
}

TEST_F(SmallFont, CentresSeveralLinesAsABlock) {
  TextBox box;
  box.min = Vec2(0.f, 0.f);
  box.max = Vec2(100.f, 100.f);
  box.fontPixels = 20.f;
  TextLayout l = LayoutText(font, "A\nA", box);
  ASSERT_EQ(l.quads.size(), 2u);
  // Two lines 20 apart, 20 + 20 high as a block, centred on y = 50: top at 70.
  EXPECT_FLOAT_EQ(l.quads[0].max.y, 70.f);
  EXPECT_FLOAT_EQ(l.quads[1].max.y, 50.f);
}

// ---- The atlas the build baked from the Debian font --------------------------------------

TEST(BakedFont, HoldsTheGameTextsAndPrintableAscii) {
  const BakedFont& font = TheBakedFont();
  // Printable ASCII with the space is 95 characters, so a larger count means other glyphs were
  // baked too.
  ASSERT_GT(font.glyphCount, 95u);
  for (char32_t c : std::u32string(U"关卡金币钥匙开始游戏胜利失败0123456789"))
    EXPECT_NE(font.Find(c), nullptr) << "U+" << std::hex << static_cast<std::uint32_t>(c);
  for (char32_t c = 33; c < 127; ++c) EXPECT_NE(font.Find(c), nullptr) << static_cast<char>(c);
  EXPECT_NE(font.Find(0xFFFD), nullptr);
}

TEST(BakedFont, HoldsEveryCharacterOfTheScreenTextList) {
  const char* root = std::getenv("HIDESEEK_SOURCE_DIR");
  // The variable must name the root of the source tree. Asserting here stops the test before a
  // std::string is built from null.
  ASSERT_NE(root, nullptr);
  std::ifstream in(std::string(root) + "/apps/bake/game_texts.txt");
  // An unopened file would read as empty text, and the loops below would then pass without
  // checking a character.
  ASSERT_TRUE(in);
  std::stringstream s;
  s << in.rdbuf();
  const BakedFont& font = TheBakedFont();
  // Counts occurrences, not distinct characters: one missing symbol used twice takes two of the
  // three allowed.
  int missing = 0;
  for (char32_t c : DecodeUtf8(s.str()))
    if (c > U' ' && !font.Find(c)) ++missing;
  // The list holds a few symbols the font lacks (the bake names them); none of them Chinese.
  EXPECT_LE(missing, 3);
  for (char32_t c : DecodeUtf8(s.str())) {
    if (c >= 0x4E00 && c <= 0x9FFF) {
      EXPECT_NE(font.Find(c), nullptr) << "U+" << std::hex << static_cast<std::uint32_t>(c);
    }
  }
}

TEST(BakedFont, GlyphsLieInsideTheAtlasAndHaveInk) {
  const BakedFont& font = TheBakedFont();
  for (std::size_t i = 0; i < font.glyphCount; ++i) {
    const BakedGlyph& g = font.glyphs[i];
    // The first glyph has no predecessor, and i - 1 would wrap around at zero. The strict
    // comparison also rules out duplicates.
    if (i > 0) {
      EXPECT_LT(font.glyphs[i - 1].codepoint, g.codepoint);
    }
    EXPECT_LE(g.x + g.w, font.atlasWidth);
    EXPECT_LE(g.y + g.h, font.atlasHeight);
  }
  const BakedGlyph* guan = font.Find(U'关');
  ASSERT_NE(guan, nullptr);
  // Atlas bytes are scaled to 0..1 and count as ink above onEdge. The share must lie between a
  // tenth and seven tenths of the glyph's box, so a blank or a solid rectangle fails; a 30 by 30
  // box needs more than 90 and fewer than 630.
  int inside = 0;
  for (int y = guan->y; y < guan->y + guan->h; ++y)
    for (int x = guan->x; x < guan->x + guan->w; ++x)
      if (font.atlas[y * font.atlasWidth + x] / 255.f > font.onEdge) ++inside;
  EXPECT_GT(inside, guan->w * guan->h / 10);
  EXPECT_LT(inside, guan->w * guan->h * 7 / 10);
}

}  // namespace
