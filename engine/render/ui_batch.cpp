// Building the UI pass: elements, icons, texts and the overlays, as quads.
#include "engine/render/ui_batch.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "engine/camera/camera.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

namespace engine::render {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, and char may be signed, so bytes above 127 pass
  // through unsigned char first. Folding is per byte, not per Unicode character.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool Has(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// Rounds to the nearest step rather than truncating: 0.5 gives 127.5 and so 128, while values
// outside 0 to 1 saturate at 0 or 255.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }
// Moves each channel 55% of the way to the colour's brightness, so a hint of hue survives. Pure
// red has brightness 0.3 and becomes (0.615, 0.165, 0.165), at 85% of its alpha.
Color Greyed(Color c) {
  const float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  return {0.45f * c.r + 0.55f * l, 0.45f * c.g + 0.55f * l, 0.45f * c.b + 0.55f * l, c.a * 0.85f};
}
float Luma(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
bool NearWhite(Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }

// An optional field of a component, as text (strings as they are, integers in decimal).
std::string OptionalField(const Component& c, std::string_view name) {
  const FieldTable* table = c.fields();
  const Field* f = table ? table->Find(name) : nullptr;
  // Having no table, no such field or no getter all give an empty string, which callers read as
  // "not set" and replace with their own default.
  if (!f || !f->get) return {};
  const FieldValue v = f->get(c);
  // Strings are lower-cased here, so callers can compare with lower-case literals only. An integer
  // field arrives as digits, which is why LookOf also tests for values such as "1".
  if (const auto* s = std::get_if<std::string>(&v)) return Lower(*s);
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  return {};
}

void Alignment(const Text& text, TextBox& box) { AlignTextBox(OptionalField(text, "alignment"), box); }

// Gives the element's own turn only; Element adds those of its parents as it recurses. Angles
// above 180 wrap to negative (350 becomes -10), and anything under 0.01 degrees counts as exactly
// 0 so that Element can skip the rotation.
float ZRotation(const GameObject& o) {
  float z = EulerFromQuat(o.transform().localRotation()).z;
  if (z > 180.f) z -= 360.f;
  return std::fabs(z) < 0.01f ? 0.f : z;
}

// Walks the world once and appends quads to the batch in painting order. It keeps references to
// the world, font and batch, so these must outlive it. The canvas-wide state (scale_,
// canvasPixels_) is set for each root canvas before its elements are visited.
class Builder {
 public:
  Builder(World& world, const BakedFont& font, Vec2 screen, UiBatch& batch)
      : world_(world), font_(font), screen_(screen), batch_(batch) {
    // Pointer state is read once, so the whole pass sees the same press. If either system is
    // absent, the defaults stay and no button is drawn pressed.
    if (UiPointer* pointer = world.FindSystem<UiPointer>()) pressed_ = pointer->pressedObject();
    if (Input* input = world.FindSystem<Input>()) {
      held_ = input->pointerHeld();
      pointer_ = input->pointerPosition();
    }
  }

  void Indicators() {
    for (OffScreenIndicator* indicator : world_.FindObjectsOfType<OffScreenIndicator>()) {
      if (!indicator->enabled() || !indicator->arrowVisible()) continue;
      const float size = std::max(18.f, screen_.y * 0.04f);
      const Vec2 at = indicator->arrowPosition();
      // The triangle quad is unturned at an arrowAngle of 90, hence the offset.
      const Affine2 turn = Affine2::RotationAbout(at, indicator->arrowAngle() - 90.f);
      UiQuad back;
      // A larger white triangle goes in first and the coloured one on top, leaving a pale rim. On
      // a screen 1080 high, size is 43.2 and the half sizes are about 26.8 and 21.6.
      back.min = at - Vec2(size * 0.62f);
      back.max = at + Vec2(size * 0.62f);
      back.shape = UiShape::Triangle;
      back.color = {1.f, 1.f, 1.f, 0.9f};
      back.transform = turn;
      batch_.Add(back);
      UiQuad q = back;
      q.min = at - Vec2(size * 0.5f);
      q.max = at + Vec2(size * 0.5f);
      q.color = indicator->color;
      batch_.Add(q);
    }
  }

  void Canvases() {
    for (Canvas* c : CanvasesInDrawOrder(world_)) {
      const Vec2 ref = c->referenceResolution;
      // A zero, negative or non-finite reference resolution would spoil the fit, so the screen
      // size stands in for it.
      const bool usable = std::isfinite(ref.x) && std::isfinite(ref.y) && ref.x > 0.f && ref.y > 0.f;
      const CanvasFit fit = FitCanvas(usable ? ref : screen_, screen_);
      // Both must be set before Element runs: corner radii, lips and font sizes scale with the
      // first, and LookOf compares elements with the second to spot full-canvas backgrounds.
      scale_ = fit.scale;
      canvasPixels_ = (usable ? ref : screen_) * fit.scale;
      Element(c->gameObject(), Affine2{}, 1.f, true);
    }
  }

  void Overlays(const UiExtras& extras) {
    const float px = std::clamp(screen_.y * 0.017f, 11.f, 28.f);
    float top = screen_.y - px * 0.6f;
    // Boxes stack downwards: each call returns the bottom of its box, and the next starts 0.4
    // px-units of text size below that.
    for (const std::string& box : extras.debugBoxes) top = LabelBox(box, Vec2(px * 0.6f, top), px, false) - px * 0.4f;
    if (!extras.stats.empty()) LabelBox(extras.stats, Vec2(screen_.x - px * 0.6f, screen_.y - px * 0.6f), px, true);
    // The veil is added after everything else, so it darkens the whole pass, and only the pause
    // text lies above it.
    if (extras.paused) {
      UiQuad veil;
      veil.max = screen_;
      veil.color = {0.f, 0.f, 0.f, 0.45f};
      batch_.Add(veil);
      TextBox box{Vec2(0.f), screen_, screen_.y * 0.05f};
      batch_.AddText(LayoutText(font_, "已暂停", box), {1.f, 1.f, 1.f, 1.f}, {}, box.fontPixels, true);
    }
  }

 private:
  // A dark box with a line of text, from a top corner; returns the box's bottom.
  float LabelBox(const std::string& text, Vec2 corner, float px, bool fromRight) {
    TextBox box;
    box.fontPixels = px;
    box.wrap = false;
    box.vertical = VerticalAlign::Top;
    box.horizontal = fromRight ? HorizontalAlign::Right : HorizontalAlign::Left;
    const float pad = px * 0.45f;
    box.min = Vec2(fromRight ? 0.f : corner.x + pad, 0.f);
    box.max = Vec2(fromRight ? corner.x - pad : screen_.x, corner.y - pad);
    TextLayout layout = LayoutText(font_, text, box);
    float width = 0.f;
    for (float w : layout.lineWidths) width = std::max(width, w);
    const float height = layout.lineHeight * static_cast<float>(layout.lineWidths.size());
    UiQuad back;
    back.min = Vec2(fromRight ? corner.x - width - 2.f * pad : corner.x, corner.y - height - 2.f * pad);
    back.max = Vec2(fromRight ? corner.x : corner.x + width + 2.f * pad, corner.y);
    back.color = {0.05f, 0.07f, 0.12f, 0.72f};
    back.radius = px * 0.45f;
    batch_.Add(back);
    batch_.AddText(layout, {1.f, 1.f, 1.f, 1.f}, {}, px, false);
    batch_.missingGlyphs += layout.missing;
    return back.min.y;
  }

  // The press may have landed on another object, so ButtonFor finds the button it belongs to. The
  // pointer must still be inside the rect, so sliding off raises the button again. The rect does
  // not include the dip, so the dip cannot move the button out from under the pointer.
  bool IsPressed(const GameObject& object, const UiRect& rect) const {
    if (!held_ || !pressed_) return false;
    const Button* button = ButtonFor(*pressed_);
    return button && &button->gameObject() == &object && button->IsInteractable() && rect.Contains(pointer_);
  }

  // Draws one element and then its children, depth first. An early return drops the whole subtree,
  // whereas zero size or near-zero alpha skips only the element's own drawing. A root canvas is
  // never drawn itself and adds no scale or rotation.
  void Element(GameObject& object, Affine2 transform, float scaleY, bool isCanvas) {
    if (!object.activeInHierarchy() || object.isDestroying()) return;
    if (!isCanvas)
      if (const Canvas* nested = object.GetComponent<Canvas>(); nested && !nested->enabled()) return;
    const std::optional<UiRect> maybeRect = ScreenRect(object);
    if (!maybeRect) return;
    const UiRect rect = *maybeRect;
    const Vec2 size = rect.size();
    // Vertical scales multiply down the tree for DrawText, which derives its font size from them.
    // The absolute value keeps a mirrored element from getting a negative size.
    if (!isCanvas) scaleY *= std::fabs(object.transform().localScale().y);

    if (const float angle = ZRotation(object); angle != 0.f && !isCanvas) {
      Vec2 pivot(0.5f);
      if (const auto* rt = object.GetComponent<RectTransform>()) pivot = rt->pivot;
      // The element's own rotation comes first, about its pivot in the unrotated layout, and the
      // parents' transform after it. Swapping them would turn it about a point the parents have
      // already moved.
      transform = Affine2::RotationAbout(rect.min + pivot * size, angle).Then(transform);
    }
    // Kept from before the dip so that DrawImage can leave the button's lip in place while the
    // face moves.
    const Affine2 undipped = transform;
    const bool pressed = object.GetComponent<Button>() && IsPressed(object, rect);
    const float lip = std::max(3.f * scale_, size.y * 0.075f);
    // Applied last, so the dip goes straight down the screen even for a rotated button, and
    // children inherit it through transform. For a height of 80 at scale 1 the lip is 6 and the
    // dip 4.2, leaving 1.8 of the lip showing.
    if (pressed) transform = transform.Then(Affine2::Translation(Vec2(0.f, -lip * 0.7f)));

    if (size.x > 0.f && size.y > 0.f && !isCanvas) {
      const float alpha = GroupAlpha(object);
      // About one step of an 8-bit alpha channel; anything fainter would not show.
      if (alpha > 0.004f) {
        // The slider has to come before the image check and before the children, because it
        // records in consumed_ the images it has already drawn itself.
        if (const Slider* slider = object.GetComponent<Slider>()) DrawSlider(object, *slider, rect, alpha, transform);
        if (const Image* image = object.GetComponent<Image>(); image && !consumed_.count(&object))
          DrawImage(object, *image, rect, alpha, transform, undipped, pressed, lip);
        if (const Text* text = object.GetComponent<Text>()) DrawText(object, *text, rect, alpha, transform, scaleY);
      }
    }
    for (Transform* child : object.transform().children()) Element(child->gameObject(), transform, scaleY, false);
  }

  // Draws track and fill as two pills from the slider's rect and value. The images involved lend
  // only their colours, so their own rects and sprites play no part here.
  void DrawSlider(const GameObject& object, const Slider& slider, const UiRect& rect, float alpha, const Affine2& t) {
    Color track{0.f, 0.f, 0.f, 0.35f};
    if (const Image* own = object.GetComponent<Image>()) {
      track = own->color;
      consumed_.insert(&object);
    }
    Color fill{1.f, 0.78f, 0.18f, 1.f};
    for (Image* image : object.GetComponentsInChildren<Image>(true)) {
      // Takes the first descendant image whose name contains "fill" in any case, and passes over
      // the slider's own image.
      if (&image->gameObject() == &object || !Has(Lower(image->gameObject().name()), "fill")) continue;
      fill = image->color;
      consumed_.insert(&image->gameObject());
      break;
    }
    const Vec2 size = rect.size();
    // The direction is read from the rect: the longer side is the run, and a square counts as
    // horizontal.
    const bool horizontal = size.x >= size.y;
    const float thickness = horizontal ? size.y : size.x;
    UiQuad q;
    q.min = rect.min;
    q.max = rect.max;
    q.color = WithAlpha(track, alpha);
    q.radius = thickness * 0.5f;
    q.transform = t;
    batch_.Add(q);
    const float value = slider.normalizedValue();
    // The formula below starts from a full round cap, so an empty slider would still show a dot
    // without this return.
    if (value <= 0.001f) return;
    const float inset = std::min(thickness * 0.18f, 4.f * scale_ + 1.f);
    UiQuad f = q;
    f.min = rect.min + Vec2(inset);
    f.max = rect.max - Vec2(inset);
    const float inner = thickness - 2.f * inset;
    // The fill grows from one cap's width to the full run, so its ends stay round. For a 200 by 20
    // slider at scale 1, inset is 3.6 and inner 12.8; the run is 192.8, and a value of 0.5 gives
    // 12.8 + 180 * 0.5 = 102.8.
    if (horizontal) f.max.x = f.min.x + inner + (f.max.x - f.min.x - inner) * value;
    else f.max.y = f.min.y + inner + (f.max.y - f.min.y - inner) * value;
    f.radius = inner * 0.5f;
    f.color = WithAlpha(fill, alpha);
    f.gradient = 0.18f;
    batch_.Add(f);
  }

  void DrawImage(const GameObject& object, const Image& image, const UiRect& rect, float alpha, const Affine2& t,
                 const Affine2& undipped, bool pressed, float lip) {
    Color color = WithAlpha(image.color, alpha);
    if (color.a <= 0.004f) return;
    const ImageLook look = LookOf(object, rect, scale_, canvasPixels_);
    if (!look.icon.empty()) {
      DrawIcon(look.icon, rect, color, t);
      return;
    }
    UiQuad q;
    q.min = rect.min;
    q.max = rect.max;
    q.shape = look.shape;
    q.radius = look.radius;
    q.softness = look.softness;
    q.fillMethod = look.fillMethod;
    q.fill = image.fillAmount();
    q.transform = t;
    if (const Button* button = object.GetComponent<Button>()) {
      // Greyed before the lip copies the colour, so face and lip fade together.
      if (!button->IsInteractable()) color = Greyed(color);
      UiQuad under = q;
      under.min.y -= lip;
      under.max.y -= lip;
      under.color = Scaled(color, 0.68f);
      under.transform = undipped;
      // Only boxes and ellipses get a lip; it is added first so the face covers all but its lower
      // edge.
      if (look.shape == UiShape::Box || look.shape == UiShape::Ellipse) batch_.Add(under);
      q.gradient = 0.16f;
      q.color = pressed ? Scaled(color, 0.9f) : color;
      batch_.Add(q);
      return;
    }
    const Vec2 size = rect.size();
    // Only large, nearly opaque boxes with rounded corners cast a shadow. A background covering
    // its canvas has radius 0 from LookOf and so gets none.
    const bool panel = look.shape == UiShape::Box && color.a > 0.85f && size.x > 150.f * scale_ &&
                       size.y > 150.f * scale_ && look.radius > 0.f;
    if (panel) {
      UiQuad shadow = q;
      shadow.min.y -= 7.f * scale_;
      shadow.max.y -= 7.f * scale_;
      shadow.color = {0.f, 0.f, 0.f, 0.2f * color.a};
      shadow.softness = 16.f * scale_;
      batch_.Add(shadow);
    }
    q.color = color;
    q.gradient = panel ? 0.05f : 0.f;
    batch_.Add(q);
  }

  // Builds an icon from simple quads whose sizes and offsets are fractions of the rect's shorter
  // side, so it keeps its proportions in a rect that is not square.
  void DrawIcon(const std::string& icon, const UiRect& rect, Color color, const Affine2& t) {
    const Vec2 c = rect.center();
    const float s = std::min(rect.size().x, rect.size().y);
    // A nearly white tint means "untinted" and selects the icon's own colours; any other tint
    // replaces them. The alpha is kept either way.
    const bool natural = NearWhite(color);
    auto quad = [&](Vec2 centre, Vec2 half, UiShape shape, Color col) {
      UiQuad q;
      q.min = centre - half;
      q.max = centre + half;
      q.shape = shape;
      q.color = col;
      q.transform = t;
      return q;
    };
    const float a = color.a;
    if (icon == "coin") {
      const Color gold = natural ? Color{1.f, 0.77f, 0.13f, a} : color;
      batch_.Add(quad(c, Vec2(s * 0.5f), UiShape::Ellipse, Scaled(gold, 0.82f)));
      // The face is smaller than the dark disc and raised a little, so the rim shows mostly below:
      // 0.07 of s at the bottom against 0.01 at the top.
      UiQuad face = quad(c + Vec2(0.f, s * 0.03f), Vec2(s * 0.46f), UiShape::Ellipse, gold);
      face.gradient = 0.25f;
      batch_.Add(face);
      UiQuad ring = quad(c + Vec2(0.f, s * 0.03f), Vec2(s * 0.33f), UiShape::Ring, Scaled(gold, 0.8f));
      ring.ringWidth = s * 0.06f;
      batch_.Add(ring);
      UiQuad mark = quad(c + Vec2(0.f, s * 0.03f), Vec2(s * 0.06f, s * 0.17f), UiShape::Box, Scaled(gold, 0.8f));
      mark.radius = s * 0.05f;
      batch_.Add(mark);
      return;
    }
    if (icon == "key") {
      const Color gold = natural ? Color{1.f, 0.8f, 0.2f, a} : color;
      // The parts are laid out along a level line and share this one tilt about the icon's centre,
      // so they turn as a single key.
      const Affine2 tilt = Affine2::RotationAbout(c, 35.f).Then(t);
      UiQuad bow = quad(c + Vec2(-s * 0.24f, 0.f), Vec2(s * 0.22f), UiShape::Ring, gold);
      bow.ringWidth = s * 0.12f;
      bow.transform = tilt;
      batch_.Add(bow);
      UiQuad shaft = quad(c + Vec2(s * 0.2f, 0.f), Vec2(s * 0.24f, s * 0.065f), UiShape::Box, gold);
      shaft.radius = s * 0.03f;
      shaft.transform = tilt;
      batch_.Add(shaft);
      for (float x : {0.3f, 0.41f}) {
        UiQuad tooth = quad(c + Vec2(s * x, -s * 0.1f), Vec2(s * 0.04f, s * 0.08f), UiShape::Box, gold);
        tooth.radius = s * 0.015f;
        tooth.transform = tilt;
        batch_.Add(tooth);
      }
      return;
    }
    if (icon == "gear") {
      const Color grey = natural ? Color{0.93f, 0.95f, 1.f, a} : color;
      // The same top tooth is turned in steps of 45 degrees. Each reaches inwards to 0.27 of s,
      // inside the body's outer radius of 0.34, so no gap shows at the root.
      for (int k = 0; k < 8; ++k) {
        UiQuad tooth = quad(c + Vec2(0.f, s * 0.38f), Vec2(s * 0.085f, s * 0.11f), UiShape::Box, grey);
        tooth.radius = s * 0.025f;
        tooth.transform = Affine2::RotationAbout(c, 45.f * k).Then(t);
        batch_.Add(tooth);
      }
      UiQuad body = quad(c, Vec2(s * 0.34f), UiShape::Ring, grey);
      body.ringWidth = s * 0.17f;
      batch_.Add(body);
      return;
    }
    if (icon == "star") {
      UiQuad star = quad(c, Vec2(s * 0.5f), UiShape::Star, natural ? Color{1.f, 0.82f, 0.2f, a} : color);
      star.gradient = 0.2f;
      batch_.Add(star);
      return;
    }
    if (icon == "cross") {  // a catch mark: a round badge with a white cross
      const Color red = natural ? Color{0.91f, 0.3f, 0.24f, a} : color;
      UiQuad badge = quad(c, Vec2(s * 0.5f), UiShape::Ellipse, red);
      badge.gradient = 0.16f;
      batch_.Add(badge);
      for (float turn : {45.f, -45.f}) {
        UiQuad bar = quad(c, Vec2(s * 0.07f, s * 0.27f), UiShape::Box, Color{1.f, 1.f, 1.f, a});
        bar.radius = s * 0.07f;
        bar.transform = Affine2::RotationAbout(c, turn).Then(t);
        batch_.Add(bar);
      }
      return;
    }
    batch_.Add(quad(c, Vec2(s * 0.45f), UiShape::Triangle, color));  // arrow
  }

  void DrawText(const GameObject& object, const Text& text, const UiRect& rect, float alpha, const Affine2& t,
                float scaleY) {
    const Color color = WithAlpha(text.color, alpha);
    if (color.a <= 0.004f || text.text.empty()) return;
    // Canvas units to pixels: a fontSize of 24 at canvas scale 1.5 under a total scale of 0.5
    // gives 18.
    const float px = static_cast<float>(text.fontSize) * scale_ * scaleY;
    if (px < 2.f) return;
    TextBox box;
    box.min = rect.min;
    box.max = rect.max;
    box.fontPixels = px;
    // A rect no wider than the font size could hold hardly a character per line, so such text
    // stays on one line and overflows instead.
    box.wrap = rect.size().x > px;
    Alignment(text, box);
    TextLayout layout = LayoutText(font_, text.text, box);
    batch_.missingGlyphs += layout.missing;
    // Only light text of 12 pixels or more gets the shadow; the shadow is dark and would muddy
    // dark or tiny letters.
    batch_.AddText(layout, color, t, px, px >= 12.f && Luma(color) > 0.55f);
    batch_.texts.push_back({object.path(), text.text, rect, px, color});
  }

  World& world_;
  const BakedFont& font_;
  Vec2 screen_;
  UiBatch& batch_;
  GameObject* pressed_ = nullptr;
  bool held_ = false;
  Vec2 pointer_{0.f};
  float scale_ = 1.f;
  Vec2 canvasPixels_{0.f};
  // Objects whose Image a slider has already drawn; Element skips that image but still visits
  // their children.
  std::set<const GameObject*> consumed_;
};

}  // namespace

// The axes are directions, so they take only outer's linear part; the origin is a point and takes
// all of it. Moving by (5, 0) and then turning 90 degrees about zero gives the origin (0, 5).
Affine2 Affine2::Then(const Affine2& outer) const {
  Affine2 r;
  r.x = outer.x * x.x + outer.y * x.y;
  r.y = outer.x * y.x + outer.y * y.y;
  r.origin = outer.Apply(origin);
  return r;
}

Affine2 Affine2::RotationAbout(Vec2 pivot, float degrees) {
  const float a = glm::radians(degrees);
  const float c = std::cos(a), s = std::sin(a);
  Affine2 r;
  r.x = Vec2(c, s);
  r.y = Vec2(-s, c);
  // Chosen so that the pivot maps to itself. For 90 degrees about (10, 0), r.x is (0, 1) and the
  // origin (10, -10), so Apply gives (0, 10) + (10, -10) = (10, 0).
  r.origin = pivot - r.x * pivot.x - r.y * pivot.y;
  return r;
}

Affine2 Affine2::Translation(Vec2 offset) {
  Affine2 r;
  r.origin = offset;
  return r;
}

void UiBatch::Clear() {
  vertices_.clear();
  indices_.clear();
  texts.clear();
  missingGlyphs = 0;
}

void UiBatch::Add(const UiQuad& q) {
  const Vec2 half = 0.5f * (q.max - q.min);
  // Written as a negated test so that NaN sizes are dropped along with empty and inverted quads.
  if (!(half.x > 0.f && half.y > 0.f) || q.color.a <= 0.f) return;
  const Vec2 centre = 0.5f * (q.min + q.max);
  // Shapes get room for their soft edge; glyphs carry their own in the atlas.
  const float pad = q.shape == UiShape::Glyph ? 0.f : 1.5f + q.softness;
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  const Vec2 corners[4] = {{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}};
  for (const Vec2& k : corners) {
    UiVertex v;
    // The corner moves out by the pad while half keeps the true size, so the shader can tell the
    // shape from its margin. A 100 by 40 box without softness has half (50, 20) and local corners
    // at 51.5 and 21.5. local stays unrotated; only position goes through the transform.
    v.local = k * (half + Vec2(pad));
    v.position = q.transform.Apply(centre + v.local);
    v.half = half;
    const Vec2 u = 0.5f * (k + Vec2(1.f));
    // The vertical coordinate is flipped: screen y runs up, so the bottom corners take uvMax.y and
    // the top ones uvMin.y.
    v.uv = Vec2(q.uvMin.x + (q.uvMax.x - q.uvMin.x) * u.x, q.uvMax.y + (q.uvMin.y - q.uvMax.y) * u.y);
    v.color[0] = Byte(q.color.r);
    v.color[1] = Byte(q.color.g);
    v.color[2] = Byte(q.color.b);
    v.color[3] = Byte(q.color.a);
    v.shape[0] = static_cast<float>(q.shape);
    v.shape[1] = q.radius;
    v.shape[2] = std::clamp(q.fill, 0.f, 1.f);
    v.shape[3] = static_cast<float>(q.fillMethod);
    v.style[0] = q.gradient;
    v.style[1] = q.softness;
    v.style[2] = q.ringWidth;
    v.style[3] = 0.f;
    vertices_.push_back(v);
  }
  // Two triangles sharing the diagonal from base to base + 2. Each quad kept adds exactly four
  // vertices, which quadCount relies on.
  indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

int UiBatch::AddText(const TextLayout& layout, Color color, const Affine2& transform, float fontPixels, bool shadow) {
  const TextLayout* l = &layout;
  if (shadow) {
    const Vec2 drop(fontPixels * 0.015f, -std::max(1.f, fontPixels * 0.05f));
    // All shadows go in before any letter, so a glyph's shadow cannot fall on its neighbour. At 40
    // pixels the drop is (0.6, -2); small text still drops by at least 1 pixel.
    for (const GlyphQuad& g : l->quads) {
      UiQuad q;
      q.min = g.min + drop;
      q.max = g.max + drop;
      q.uvMin = g.uvMin;
      q.uvMax = g.uvMax;
      q.shape = UiShape::Glyph;
      q.color = {0.02f, 0.04f, 0.1f, 0.5f * color.a};
      q.radius = -0.14f;  // well below the outline: a fuller, softer shape that rims the strokes
      q.softness = 1.2f;
      q.transform = transform;
      Add(q);
    }
  }
  for (const GlyphQuad& g : l->quads) {
    UiQuad q;
    q.min = g.min;
    q.max = g.max;
    q.uvMin = g.uvMin;
    q.uvMax = g.uvMax;
    q.shape = UiShape::Glyph;
    q.color = color;
    q.radius = -0.025f;  // a touch bolder than the outline
    q.transform = transform;
    Add(q);
  }
  // Counts the layout's glyphs once; shadow quads are not included.
  return static_cast<int>(l->quads.size());
}

// Works in steps where later ones override earlier: radius from size, shape from the field or else
// the name, then the glow, then the final shape. An explicit shape field switches off the name
// guess but not the glow test.
ImageLook LookOf(const GameObject& object, const UiRect& rect, float canvasScale, Vec2 canvasPixels) {
  ImageLook look;
  const Vec2 size = rect.size();
  const float shortSide = std::min(size.x, size.y);
  // A 200 by 100 image at scale 1 gets radius 20. Next, covering 90% of the canvas both ways
  // squares the corners, and a thin bar such as 300 by 40 becomes a pill of radius 20.
  look.radius = std::min(shortSide * 0.2f, 44.f * canvasScale);
  if (size.x >= 0.9f * canvasPixels.x && size.y >= 0.9f * canvasPixels.y) look.radius = 0.f;
  else if (shortSide <= 0.34f * std::max(size.x, size.y) && shortSide <= 80.f * canvasScale) look.radius = shortSide * 0.5f;

  std::string shape, fill;
  if (const Image* image = object.GetComponent<Image>()) {
    shape = OptionalField(*image, "shape");
    fill = OptionalField(*image, "fillMethod");
  }
  const std::string name = Lower(object.name());
  // Limits icons to small, roughly square elements, so a wide panel with "key" in its name stays a
  // box.
  const bool squareish = size.x <= 1.35f * size.y && size.y <= 1.35f * size.x && shortSide <= 260.f * canvasScale;
  if (shape.empty()) {
    if (Has(name, "circle") || Has(name, "dot")) shape = "circle";
    if (squareish) {
      // Every match overwrites the one before, so the last in the list wins: a name with both
      // "key" and "star" gives a star. An icon also beats the circle guess above.
      for (std::string_view icon : {"coin", "key", "star", "arrow", "cross"})
        if (Has(name, icon)) shape = icon;
      if (Has(name, "crose")) shape = "cross";
      if (Has(name, "setting") || Has(name, "gear")) shape = "gear";
    }
  }
  if (Has(name, "glow") || Has(name, "shine")) {
    look.softness = shortSide * 0.35f;
    look.radius = shortSide * 0.5f;
  }
  // Runs after the glow step, so an explicit "rect" takes the rounding away again but keeps the
  // soft edge.
  if (shape == "rect" || shape == "square") look.radius = 0.f;
  else if (shape == "circle" || shape == "ellipse") look.shape = UiShape::Ellipse;
  else if (shape == "ring") look.shape = UiShape::Ring;
  else if (shape == "coin" || shape == "key" || shape == "gear" || shape == "star" || shape == "arrow" ||
           shape == "cross")
    look.icon = shape;
  else if (shape == "triangle") look.shape = UiShape::Triangle;

  // Accepts names or the digits of an integer field. With no field set, ellipses, rings and
  // triangles fill radially, while boxes and icons keep the horizontal default.
  if (fill == "vertical" || fill == "1") look.fillMethod = UiFill::Vertical;
  else if (Has(fill, "radial") || fill == "2" || fill == "3" || fill == "4") look.fillMethod = UiFill::Radial;
  else if (fill.empty() && look.shape != UiShape::Box) look.fillMethod = UiFill::Radial;
  return look;
}

// Replaces whatever the batch held. The order of the calls is the painting order, since quads are
// drawn in the order they were added.
void BuildUi(World& world, const BakedFont& font, const UiExtras& extras, Vec2 screen, UiBatch& batch) {
  batch.Clear();
  Builder builder(world, font, screen, batch);
  builder.Indicators();
  builder.Canvases();
  builder.Overlays(extras);
}

}  // namespace engine::render
