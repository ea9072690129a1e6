// Measuring texts with the baked font, and the screen report as JSON.
#include "apps/runner/screen_report.h"

#include <cctype>
#include <string>

#include "engine/core/fields.h"
#include "engine/render/font.h"

namespace runner {
namespace {

namespace render = engine::render;

// The text's optional "alignment" field, read as the renderer reads it: a digit 0-8 (row
// times three plus column) or words such as "UpperLeft" / "MiddleCenter".
void Align(const engine::Text& text, render::TextBox& box) {
  const engine::FieldTable* table = text.fields();
  const engine::Field* f = table ? table->Find("alignment") : nullptr;
  if (!f || !f->get) return;
  const engine::FieldValue v = f->get(text);
  std::string a;
  if (const auto* s = std::get_if<std::string>(&v)) a = *s;
  else if (const auto* i = std::get_if<std::int64_t>(&v)) a = std::to_string(*i);
  for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (a.empty()) return;
  auto has = [&](const char* part) { return a.find(part) != std::string::npos; };
  int row = 1, column = 1;
  if (a.size() == 1 && std::isdigit(static_cast<unsigned char>(a[0]))) {
    row = (a[0] - '0') / 3;
    column = (a[0] - '0') % 3;
  } else {
    if (has("upper") || has("top")) row = 0;
    if (has("lower") || has("bottom")) row = 2;
    if (has("left")) column = 0;
    if (has("right")) column = 2;
  }
  box.vertical = row == 0 ? render::VerticalAlign::Top
                 : row == 2 ? render::VerticalAlign::Bottom
                            : render::VerticalAlign::Middle;
  box.horizontal = column == 0 ? render::HorizontalAlign::Left
                   : column == 2 ? render::HorizontalAlign::Right
                                 : render::HorizontalAlign::Center;
}

nlohmann::ordered_json RectJson(const engine::UiRect& r) { return {r.min.x, r.min.y, r.max.x, r.max.y}; }

}  // namespace

engine::UiRect MeasureGlyphs(const engine::Text& text, const engine::UiRect& rect, float fontPixels) {
  render::TextBox box;
  box.min = rect.min;
  box.max = rect.max;
  box.fontPixels = fontPixels;
  box.wrap = rect.size().x > fontPixels;
  Align(text, box);
  const render::TextLayout layout = render::LayoutText(render::TheBakedFont(), text.text, box);
  engine::UiRect glyphs;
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
  doc["texts"] = nlohmann::ordered_json::array();
  doc["buttons"] = nlohmann::ordered_json::array();
  doc["images"] = nlohmann::ordered_json::array();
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
