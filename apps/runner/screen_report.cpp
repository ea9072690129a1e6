// Measuring texts with the baked font, and the screen report as JSON.
#include "apps/runner/screen_report.h"

#include <cctype>
#include <string>

#include "engine/core/fields.h"
#include "engine/render/font.h"

namespace runner {
namespace {

namespace render = engine::render;

// The text's optional "alignment" field, read as the renderer reads it.
void Align(const engine::Text& text, render::TextBox& box) {
  // A text with no field table, no such field or a field without a getter leaves the box's
  // alignment as it was.
  const engine::FieldTable* table = text.fields();
  const engine::Field* f = table ? table->Find("alignment") : nullptr;
  if (!f || !f->get) return;
  const engine::FieldValue v = f->get(text);
  std::string a;
  // A number becomes its decimal digits, so 4 is passed on as "4". A value of another type leaves
  // the string empty.
  if (const auto* s = std::get_if<std::string>(&v)) a = *s;
  else if (const auto* i = std::get_if<std::int64_t>(&v)) a = std::to_string(*i);
  // std::tolower is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char first.
  for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  render::AlignTextBox(a, box);
}

nlohmann::ordered_json RectJson(const engine::UiRect& r) { return {r.min.x, r.min.y, r.max.x, r.max.y}; }

}  // namespace

engine::UiRect MeasureGlyphs(const engine::Text& text, const engine::UiRect& rect, float fontPixels) {
  render::TextBox box;
  box.min = rect.min;
  box.max = rect.max;
  box.fontPixels = fontPixels;
  // Wrapping needs a rect wider than one font size: at 30 pixels, a rect 20 wide stays unwrapped
  // and one 200 wide wraps.
  box.wrap = rect.size().x > fontPixels;
  Align(text, box);
  const render::TextLayout layout = render::LayoutText(render::TheBakedFont(), text.text, box);
  engine::UiRect glyphs;
  // The first quad replaces the default rect instead of being merged with it, so the default
  // corners can't stretch the result. A layout without quads returns that default rect.
  bool first = true;
  for (const render::GlyphQuad& q : layout.quads) {
    if (first) {
      glyphs = {q.min, q.max};
      first = false;
      continue;
    }
    glyphs.min = glm::min(glyphs.min, q.min);
    glyphs.max = glm::max(glyphs.max, q.max);
  }
  return glyphs;
}

engine::ScreenContents ReportScreen(engine::World& world) { return engine::CollectScreen(world, MeasureGlyphs); }

nlohmann::ordered_json ScreenReportJson(const engine::ScreenContents& contents) {
  nlohmann::ordered_json doc;
  doc["screen"] = {contents.screen.x, contents.screen.y};
  // The three arrays are made up front, so a kind with no elements still appears as an empty list
  // and the keys keep this order.
  doc["texts"] = nlohmann::ordered_json::array();
  doc["buttons"] = nlohmann::ordered_json::array();
  doc["images"] = nlohmann::ordered_json::array();
  // One pass sorts the elements by kind. Order holds within each list, but how texts, buttons and
  // images interleave is not kept.
  for (const engine::ScreenElement& e : contents.elements) {
    switch (e.kind) {
      case engine::ScreenElementKind::Text:
        doc["texts"].push_back({{"path", e.path},
                                {"text", e.text},
                                {"rect", RectJson(e.rect)},
                                {"glyphs", RectJson(e.glyphs)},
                                {"fontPixels", e.fontPixels},
                                {"color", {e.color.r, e.color.g, e.color.b, e.color.a}}});
        break;
      case engine::ScreenElementKind::Button:
        doc["buttons"].push_back({{"path", e.path}, {"rect", RectJson(e.rect)}});
        break;
      case engine::ScreenElementKind::Image:
        doc["images"].push_back({{"path", e.path}, {"rect", RectJson(e.rect)}});
        break;
    }
  }
  return doc;
}

}  // namespace runner
