// Collecting what the UI draws, and the overlap checks over it.
#include "engine/ui/screen_check.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {
namespace {

constexpr float kInvisible = 0.004f;  // alpha at or below which the renderer draws nothing

bool Empty(const UiRect& r) { return !(r.max.x > r.min.x && r.max.y > r.min.y); }

// The overlap of two boxes, as a width and a height (negative when apart).
Vec2 Overlap(const UiRect& a, const UiRect& b) {
  return {std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x),
          std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y)};
}

bool Overlaps(const UiRect& a, const UiRect& b, float slack) {
  const Vec2 o = Overlap(a, b);
  return o.x > slack && o.y > slack;
}

bool Inside(const UiRect& inner, const UiRect& outer, float slack) {
  return inner.min.x >= outer.min.x - slack && inner.min.y >= outer.min.y - slack &&
         inner.max.x <= outer.max.x + slack && inner.max.y <= outer.max.y + slack;
}

std::string Quoted(const ScreenElement& e) { return e.path + " \"" + e.text + "\""; }

// What a reader of a fault sees of an element: a text by its words, others by path.
std::string Named(const ScreenElement& e) { return e.kind == ScreenElementKind::Text ? Quoted(e) : e.path; }

// The part of an element that covers what lies below: a text's glyphs, else its rect.
const UiRect& Cover(const ScreenElement& e) { return e.kind == ScreenElementKind::Text ? e.glyphs : e.rect; }

class Collector {
 public:
  Collector(World& world, const GlyphMeasure& measure, ScreenContents& out)
      : world_(world), measure_(measure), out_(out) {}

  void Run() {
    out_.screen = ScreenSize(world_);
    for (Canvas* c : CanvasesInDrawOrder(world_)) {
      const Vec2 ref = c->referenceResolution;
      const bool usable = std::isfinite(ref.x) && std::isfinite(ref.y) && ref.x > 0.f && ref.y > 0.f;
      scale_ = FitCanvas(usable ? ref : out_.screen, out_.screen).scale;
      Element(c->gameObject(), 1.f, true, {});
    }
  }

 private:
  struct Panel {
    std::string path;
    UiRect rect;
  };

  // `panels`: the drawn images above the element, outermost first.
  void Element(GameObject& object, float scaleY, bool isCanvas, std::vector<Panel> panels) {
    if (!object.activeInHierarchy() || object.isDestroying()) return;
    if (!isCanvas)
      if (const Canvas* nested = object.GetComponent<Canvas>(); nested && !nested->enabled()) return;
    const std::optional<UiRect> rect = ScreenRect(object);
    if (!rect) return;
    if (!isCanvas) scaleY *= std::fabs(object.transform().localScale().y);
    const Vec2 size = rect->size();
    if (size.x > 0.f && size.y > 0.f && !isCanvas) {
      const float alpha = GroupAlpha(object);
      if (alpha > kInvisible) {
        const Image* image = object.GetComponent<Image>();
        const Button* button = object.GetComponent<Button>();
        const bool drawn = (image && image->color.a * alpha > kInvisible) || object.GetComponent<Slider>();
        if (drawn || button) {
          ScreenElement e;
          e.kind = button ? ScreenElementKind::Button : ScreenElementKind::Image;
          e.path = object.path();
          e.rect = *rect;
          e.order = order_++;
          if (image) e.color = image->color;
          out_.elements.push_back(std::move(e));
        }
        if (const Text* text = object.GetComponent<Text>()) AddText(object, *text, *rect, alpha, scaleY, panels);
        if (drawn) panels.push_back({object.path(), *rect});
      }
    }
    for (Transform* child : object.transform().children()) Element(child->gameObject(), scaleY, false, panels);
  }

  void AddText(const GameObject& object, const Text& text, const UiRect& rect, float alpha, float scaleY,
               const std::vector<Panel>& panels) {
    if (text.color.a * alpha <= kInvisible || text.text.empty()) return;
    const float px = static_cast<float>(text.fontSize) * scale_ * scaleY;
    if (px < 2.f) return;
    ScreenElement e;
    e.kind = ScreenElementKind::Text;
    e.path = object.path();
    e.rect = rect;
    e.order = order_++;
    e.text = text.text;
    e.fontPixels = px;
    e.glyphs = measure_ ? measure_(text, rect, px) : rect;
    e.color = text.color;
    // Its panel is the nearest image above it that holds the text's place: a caption set
    // beside its icon on purpose (a count under a clock) belongs to what holds the icon.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
      if (it->rect.Contains(rect.center())) {
        e.panelPath = it->path;
        e.panel = it->rect;
        break;
      }
    if (Empty(e.glyphs)) return;  // nothing the font draws
    out_.elements.push_back(std::move(e));
  }

  World& world_;
  const GlyphMeasure& measure_;
  ScreenContents& out_;
  float scale_ = 1.f;
  int order_ = 0;
};

}  // namespace

ScreenContents CollectScreen(World& world, const GlyphMeasure& measure) {
  ScreenContents contents;
  Collector(world, measure, contents).Run();
  return contents;
}

bool PathUnder(const std::string& path, const std::string& root) {
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

std::vector<std::string> CheckScreen(const ScreenContents& contents, const ScreenCheckRules& rules) {
  std::vector<std::string> faults;
  const UiRect screen{Vec2(0.f), contents.screen};
  // What lies wholly off the screen (a title parked outside until it slides in) is not seen.
  std::vector<ScreenElement> all;
  for (const ScreenElement& e : contents.elements)
    if (Overlaps(Cover(e), screen, 0.f)) all.push_back(e);

  for (const ScreenElement& e : all)
    for (const std::string& root : rules.closed)
      if (PathUnder(e.path, root)) {
        faults.push_back("closed screen drawn: " + Named(e) + " (under " + root + ")");
        break;
      }

  // A screen opened over another brings a backdrop over the whole screen: what lies below
  // the last one is behind the open screen, shaded, and takes no press, so only what is
  // drawn from it on counts for overlaps.
  int front = 0;
  for (const ScreenElement& e : all)
    if (e.kind != ScreenElementKind::Text && Inside(screen, e.rect, rules.slack)) front = e.order;

  for (std::size_t i = 0; i < all.size(); ++i) {
    const ScreenElement& a = all[i];
    if (a.kind != ScreenElementKind::Text || a.order < front) continue;
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      const ScreenElement& b = all[j];
      if (b.kind == ScreenElementKind::Text && Overlaps(a.glyphs, b.glyphs, rules.slack))
        faults.push_back("glyphs overlap: " + Quoted(a) + " and " + Quoted(b));
    }
    if (!a.panelPath.empty() && !Inside(a.glyphs, a.panel, rules.slack))
      faults.push_back("text leaves its panel: " + Quoted(a) + " (panel " + a.panelPath + ")");
    else if (!Inside(a.glyphs, screen, rules.slack))
      faults.push_back("text leaves the screen: " + Quoted(a));
  }

  for (const ScreenElement& button : all) {
    if (button.kind != ScreenElementKind::Button || button.order < front) continue;
    for (const ScreenElement& e : all) {
      if (e.order <= button.order || PathUnder(e.path, button.path)) continue;
      if (Overlaps(Cover(e), button.rect, rules.slack)) {
        faults.push_back("button covered: " + button.path + " under " + Named(e));
        break;  // one cover is enough to say the button is not clean
      }
    }
  }
  return faults;
}

}  // namespace engine
