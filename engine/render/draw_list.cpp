// Gathering the 3D scene: matrices with the characters' poses, colours, shadows, particles.
#include "engine/render/draw_list.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/animation/animator.h"
#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/ui/ui.h"

namespace engine::render {
namespace {

constexpr float kTau = 2.f * std::numbers::pi_v<float>;
const Vec4 kDefaultColor{0.82f, 0.82f, 0.84f, 1.f};
// The alpha here is also the one AddMesh gives to a view area whose own colour is opaque.
const Vec4 kViewMeshColor{1.f, 0.9f, 0.3f, 0.34f};

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
  // char can hold.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool Contains(const std::string& haystack, std::string_view needle) {
  return haystack.find(needle) != std::string::npos;
}

// Set by name, or by its id alone.
bool HasParam(const Material& m, std::string_view name) {
  // A parameter set by id alone is listed as '#' and the number, so id 17 is looked up as "#17".
  // The check builds a string and scans the names, which is why ViewAreaOf tries its texture
  // first.
  std::string byId = std::to_string(ShaderProperty::ToId(name));
  byId.insert(byId.begin(), '#');
  for (const std::string& p : m.ParameterNames())
    if (p == name || p == byId) return true;
  return false;
}

// The first of the named colours the material sets.
bool FindColor(const Material* m, std::initializer_list<std::string_view> names, Vec4& out) {
  // On false `out` is left untouched, so a caller can put its default there beforehand, as AddMesh
  // does.
  if (!m) return false;
  for (std::string_view n : names)
    if (HasParam(*m, n)) {
      out = m->GetColor(n);
      return true;
    }
  return false;
}

float Wave(float seconds, float hz) { return std::sin(kTau * hz * seconds); }

Mat4 Rotation(Quat q) { return glm::mat4_cast(q); }

enum class Limb { None, Arm, Leg };

// Matches substrings of the lowercased name, arms before legs. An object named "hand" below one
// named "arm" swings on its own as well as with its parent, because matrices multiply down the
// tree.
Limb LimbOf(const GameObject& object) {
  const std::string n = Lower(object.name());
  if (Contains(n, "arm") || Contains(n, "hand")) return Limb::Arm;
  if (Contains(n, "leg") || Contains(n, "foot")) return Limb::Leg;
  return Limb::None;
}

// State of one walk over the scene. `list.camera` and `subject` must be set before the first
// Visit: AddMesh measures depth with the camera, and Visit compares each object with the subject.
struct Gatherer {
  World& world;
  const PoseClock& clock;
  DrawList& list;
  float screenHeight;
  const GameObject* subject = nullptr;  // what the live follow camera follows
  // The subject's opaque draws, once visited: [subjectBegin, subjectEnd) of list.opaque.
  std::size_t subjectBegin = 0, subjectEnd = 0;

  // Passed by value down the recursion, so a pose set for one character reaches its descendants
  // but not its siblings. It points into a Visit stack frame and must not be kept after that call
  // returns.
  struct Context {
    const CharacterPose* pose = nullptr;
  };

  // Local matrix of an object, with the pose of the character it belongs to.
  Mat4 LocalMatrix(const GameObject& object, const Context& context, const CharacterPose* ownPose) const {
    const Transform& t = object.transform();
    const Mat4 translate = glm::translate(Mat4(1.f), t.localPosition());
    const Mat4 rotate = Rotation(t.localRotation());
    const Mat4 scale = glm::scale(Mat4(1.f), t.localScale());
    // The pose sits between rotation and scale: spin and lean turn about the object's own axes,
    // and the bob is not multiplied by the object's scale. This branch returns first, so an object
    // with its own pose is never swung as a limb.
    if (ownPose) {
      const CharacterPose& p = *ownPose;
      Mat4 pose = glm::translate(Mat4(1.f), Vec3(0.f, p.bob, 0.f));
      pose = glm::rotate(pose, glm::radians(p.spinDeg), Vec3(0.f, 1.f, 0.f));
      pose = glm::rotate(pose, glm::radians(p.leanDeg), Vec3(1.f, 0.f, 0.f));
      // The sides give way by half the stretch, which roughly keeps the volume: 0.025 makes height
      // 1.025 and width and depth 0.9875.
      pose = glm::scale(pose, Vec3(1.f - 0.5f * p.stretch, 1.f + p.stretch, 1.f - 0.5f * p.stretch));
      return translate * rotate * pose * scale;
    }
    if (context.pose) {
      const Limb limb = LimbOf(object);
      if (limb != Limb::None) {
        const CharacterPose& p = *context.pose;
        // The side comes from the local x position, so a limb at exactly x = 0 counts as right.
        // Arms use `side` and legs `-side`, so the arm and leg of one side move against each
        // other.
        const float side = t.localPosition().x < 0.f ? 1.f : -1.f;  // +1 left
        float swing, raise = 0.f;
        if (limb == Limb::Arm) {
          swing = side * p.armSwingDeg - p.armsForwardDeg;
          // Arms rise outwards: with armsUpDeg 55 the left one turns -55 degrees about z, taking a
          // hanging arm towards -x, and the right one +55, towards +x.
          raise = -side * p.armsUpDeg;
        } else {
          swing = -side * p.legSwingDeg;
        }
        // Swing about the top of the part (the shoulder or the hip).
        float top = 0.f;
        if (const MeshFilter* f = object.GetComponent<MeshFilter>(); f && f->mesh) {
          const Bounds b = MeshBounds(*f->mesh);
          if (!b.empty) top = b.max.y;
        }
        // Offset from the object's origin to the top of the part, in the parent's space. A capsule
        // with y scale 0.3 has its top at 1, so it pivots 0.3 above its origin; without a mesh the
        // pivot is the origin itself.
        const Vec3 pivot = t.localRotation() * Vec3(0.f, top * t.localScale().y, 0.f);
        Mat4 m = glm::translate(Mat4(1.f), t.localPosition() + pivot);
        m = glm::rotate(m, glm::radians(raise), Vec3(0.f, 0.f, 1.f));
        m = glm::rotate(m, glm::radians(swing), Vec3(1.f, 0.f, 0.f));
        // Read from the right: the pivot moves to the origin, swing then raise turn about the
        // parent's axes, and the part moves back. With both angles zero this equals the unposed
        // matrix below.
        m = glm::translate(m, -pivot);
        return m * rotate * scale;
      }
    }
    return translate * rotate * scale;
  }

  static bool IsCharacterTag(const GameObject& o) {
    return o.CompareTag("Player") || o.CompareTag("Enemy") || o.CompareTag("AiPlayer");
  }

  void AddMesh(const std::shared_ptr<Mesh>& mesh, const Renderer& renderer, const GameObject& object, const Mat4& model) {
    if (!mesh) return;
    MeshDraw d;
    d.primitive = PrimitiveFor(*mesh);
    if (d.primitive == Primitive::None) {
      // No primitive and no geometry of its own: there is nothing to draw. Primitive draws leave
      // `d.mesh` unset, which the shadow code in Visit uses to tell them apart.
      if (mesh->vertices().empty() || mesh->triangles().empty()) return;
      d.mesh = mesh.get();
      d.keep = mesh;
    }
    d.model = model;
    const Material* material = renderer.sharedMaterial().get();
    d.viewArea = ViewAreaOf(material);
    // Besides choosing the default colour, this sends the draw to the translucent list whatever
    // its alpha.
    const bool viewMesh = mesh->name == "View Mesh" || d.viewArea;
    Vec4 color = viewMesh ? kViewMeshColor : kDefaultColor;
    FindColor(material, {"_Color", "_BaseColor"}, color);
    if (d.viewArea && color.a >= 0.999f) color.a = kViewMeshColor.a;
    // Colour channels may exceed 1, up to 4, while alpha stays within 0 to 1. A draw that is
    // practically invisible is then dropped, so it adds nothing to a shadow or to the subject's
    // bounds.
    d.color = glm::clamp(color, Vec4(0.f), Vec4(4.f, 4.f, 4.f, 1.f));
    if (d.color.a <= 0.002f) return;
    d.bounds = TransformBounds(d.primitive == Primitive::None ? MeshBounds(*mesh) : PrimitiveBounds(d.primitive), model);
    const Vec3 centre = 0.5f * (d.bounds.min + d.bounds.max);
    // The camera looks down its negative z axis, so the sign is flipped to make depth positive in
    // front of it. CollectScene sorts translucent draws by this value.
    d.viewDepth = -(list.camera.view * Vec4(centre, 1.f)).z;
    if (d.primitive == Primitive::Sphere || d.primitive == Primitive::Capsule || d.primitive == Primitive::Cylinder) {
      // Height on the screen in pixels, roughly: round parts that are small get fewer vertices.
      const float radius = 0.5f * glm::length(d.bounds.max - d.bounds.min);
      // A unit sphere's box has a half diagonal of 0.866. With a 60 degree view on 960 pixels that
      // gives about 1440 / depth: 30 pixels at depth 48 (full detail), 24 at depth 60 (reduced). A
      // centre level with or behind the eye gets the huge value and so full detail.
      const float pixels = d.viewDepth > 0.f ? radius * list.camera.projection[1][1] * screenHeight / d.viewDepth : 1e9f;
      d.detail = pixels < 28.f ? 1 : 0;
    }
    (d.color.a < 0.999f || viewMesh ? list.translucent : list.opaque).push_back(std::move(d));
  }

  void AddParticles(const ParticleSystem& ps, const GameObject& object, const Mat4& model) {
    if (!ps.isPlaying() || ps.burstCount <= 0) return;
    Vec4 color{1.f, 0.95f, 0.6f, 1.f};
    // Kept apart from `color`, which already holds a default: the guess from the object's name is
    // made only when the material sets none of the colours.
    bool colored = false;
    if (const Renderer* r = object.GetComponent<Renderer>())
      colored = FindColor(r->sharedMaterial().get(), {"_Color", "_TintColor", "_BaseColor"}, color);
    if (!colored) {
      const std::string n = Lower(object.name());
      // The first match wins, so a name holding both "power" and "hit" gets the power colour.
      if (Contains(n, "coin") || Contains(n, "key")) color = {1.f, 0.84f, 0.2f, 1.f};
      else if (Contains(n, "speed")) color = {0.3f, 0.9f, 1.f, 1.f};
      else if (Contains(n, "power") || Contains(n, "collect")) color = {0.75f, 0.45f, 1.f, 1.f};
      else if (Contains(n, "dust")) color = {0.82f, 0.76f, 0.66f, 0.8f};
      else if (Contains(n, "hit") || Contains(n, "kill") || Contains(n, "blood")) color = {1.f, 0.3f, 0.25f, 1.f};
    }
    // A zero or tiny duration would make the division below useless, so it becomes one second.
    const float duration = ps.duration > 0.05f ? ps.duration : 1.f;
    float t = ps.time();
    if (ps.loop) t = std::fmod(t, duration);
    // Past the end of a burst that does not loop, u stays at 1, the alpha reaches 0 and no
    // particle is added.
    const float u = std::clamp(t / duration, 0.f, 1.f);
    const Vec3 origin = Vec3(model[3]);
    // The lengths of the matrix columns are the world scale along each axis. The largest sets the
    // burst's size, within 0.2 to 5.
    const Vec3 s = Vec3(glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2])));
    const float scale = std::clamp(std::max({s.x, s.y, s.z}), 0.2f, 5.f);
    // No particle is stored between frames. Each is recomputed from this seed, its index and the
    // time, so the same play count and name must give the same numbers each frame; another play
    // count gives another burst.
    std::uint32_t seed = static_cast<std::uint32_t>(ps.playCount()) * 2654435761u;
    for (char c : object.name()) seed = seed * 31u + static_cast<unsigned char>(c);
    const int count = std::min(ps.burstCount, 256);
    for (int i = 0; i < count; ++i) {
      std::uint32_t h = seed ^ (static_cast<std::uint32_t>(i) * 0x9E3779B9u);
      // A xorshift step whose low 24 bits become a number from 0 to 1. The order of the calls
      // below decides which number each trait gets, so adding or moving one changes the look of
      // the burst.
      auto next = [&h] {
        h ^= h << 13;
        h ^= h >> 17;
        h ^= h << 5;
        return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
      };
      // Neighbouring particles start from closely related values; one discarded step mixes them
      // before the first is used.
      next();
      const float angle = kTau * next();
      const float up = 0.35f + 0.65f * next();
      const float speed = (1.4f + 1.6f * next()) * scale;
      // `up` is at least 0.35, so the vector is never zero and can be normalised.
      const Vec3 dir = glm::normalize(Vec3(std::cos(angle) * (1.f - up * 0.5f), up, std::sin(angle) * (1.f - up * 0.5f)));
      const float tt = t * (0.8f + 0.4f * next());
      ParticleDraw p;
      // The spread slows as u grows, while the fall grows with the square of the particle's own
      // time. Halfway through (u = 0.5) the size factor below is 0.65 and the alpha factor 0.75.
      p.centre = origin + dir * speed * tt * (1.f - 0.35f * u) + Vec3(0.f, -3.5f * tt * tt, 0.f);
      p.size = (0.22f + 0.18f * next()) * scale * (1.f - 0.7f * u);
      p.color = color;
      p.color.a *= 1.f - u * u;
      if (p.color.a > 0.01f) list.particles.push_back(p);
    }
  }

  // `parent` carries the characters' poses, `plain` the transforms alone: the vision cone
  // stays flat on the ground while its seeker bobs.
  void Visit(const GameObject& object, const Mat4& parent, const Mat4& plainParent, Context context) {
    // Returning here leaves out the whole subtree, and so does the Canvas test below.
    if (!object.activeInHierarchy() || object.isDestroying()) return;
    if (object.GetComponent<Canvas>()) return;
    const Animator* animator = object.GetComponent<Animator>();
    CharacterPose pose;
    const CharacterPose* ownPose = nullptr;
    if (animator && animator->enabled()) {
      pose = PoseFor(animator->GetCurrentStateName(), clock.SecondsIn(*animator));
      ownPose = &pose;
    }
    const Mat4 plain = plainParent * LocalMatrix(object, {}, nullptr);
    const MeshFilter* filter = object.GetComponent<MeshFilter>();
    // Vision cones are known by mesh name or by a view area material, and take the plain matrix
    // instead of the posed one.
    bool unposed = filter && filter->mesh && filter->mesh->name == "View Mesh";
    if (filter && !unposed)
      for (const MeshRenderer* r : object.GetComponents<MeshRenderer>())
        if (ViewAreaOf(r->sharedMaterial().get())) unposed = true;
    const Mat4 model = unposed ? plain : parent * LocalMatrix(object, context, ownPose);
    // Must follow the matrix above, where the object still moves by its ancestor's pose. From here
    // on its descendants follow its own, which lives in this frame until they are visited.
    if (ownPose) context.pose = ownPose;

    // Draws are appended in visiting order, so whatever lies past these sizes after the children
    // are done belongs to this subtree. Nothing may reorder the lists during the walk.
    const std::size_t opaqueBefore = list.opaque.size();
    const std::size_t translucentBefore = list.translucent.size();

    if (filter)
      for (const MeshRenderer* r : object.GetComponents<MeshRenderer>())
        if (r->enabled) AddMesh(filter->mesh, *r, object, model);
    for (const SkinnedMeshRenderer* r : object.GetComponents<SkinnedMeshRenderer>())
      if (r->enabled) AddMesh(r->sharedMesh, *r, object, model);
    for (const ParticleSystem* ps : object.GetComponents<ParticleSystem>())
      if (ps->enabled()) AddParticles(*ps, object, model);

    for (const Transform* child : object.transform().children()) Visit(child->gameObject(), model, plain, context);

    if (&object == subject) {
      subjectBegin = opaqueBefore;
      subjectEnd = list.opaque.size();
    }

    // The shadow is fitted to the subtree's opaque draws and its translucent primitives.
    // Translucent meshes with their own geometry and view areas are left out, so a vision cone
    // does not widen it.
    if (IsCharacterTag(object)) {
      Bounds b;
      for (std::size_t i = opaqueBefore; i < list.opaque.size(); ++i) b.Add(list.opaque[i].bounds);
      for (std::size_t i = translucentBefore; i < list.translucent.size(); ++i)
        if (list.translucent[i].mesh == nullptr && !list.translucent[i].viewArea) b.Add(list.translucent[i].bounds);
      if (!b.empty) {
        const float lift = ownPose ? ownPose->bob : 0.f;
        ShadowDraw s;
        const Vec3 at = object.transform().position();
        // The bounds already contain the bob, so it is taken off again to keep the shadow on the
        // ground while the body hops. The 0.03 lifts it clear of the ground surface.
        s.centre = Vec3(at.x, b.min.y - std::max(lift, 0.f) + 0.03f, at.z);
        s.radius = std::clamp(0.62f * std::max(b.max.x - b.min.x, b.max.z - b.min.z), 0.2f, 3.f);
        // A higher hop gives a fainter shadow: a lift of 0.42 gives 0.38 * 0.664, about 0.25.
        s.alpha = 0.38f * std::clamp(1.f - lift * 0.8f, 0.3f, 1.f);
        list.shadows.push_back(s);
      }
    }
  }
};

// The box of a draw in its own space: the primitive's or the mesh's bounds.
Bounds LocalBounds(const MeshDraw& d) {
  if (d.primitive != Primitive::None) return PrimitiveBounds(d.primitive);
  return d.mesh ? MeshBounds(*d.mesh) : Bounds{};
}

// Fades the opaque draws that stand between the eye and the subject's draws
// [begin, end): they move to the translucent list, faded and marked.
void FadeWhatHides(DrawList& list, std::size_t begin, std::size_t end) {
  // The bounds are gathered before any draw moves, because `begin` and `end` are positions in the
  // list as the walk left it.
  Bounds subject;
  for (std::size_t i = begin; i < end; ++i) subject.Add(list.opaque[i].bounds);
  if (subject.empty) return;
  const Vec3 eye = list.camera.position;
  const float midX = 0.5f * (subject.min.x + subject.max.x), midZ = 0.5f * (subject.min.z + subject.max.z);
  const float height = subject.max.y - subject.min.y;
  // From the feet (just above the ground it stands on) to the head.
  std::array<Vec3, 4> sights;
  const float shares[4] = {0.05f, 0.35f, 0.65f, 0.95f};
  for (std::size_t k = 0; k < sights.size(); ++k) sights[k] = Vec3(midX, subject.min.y + shares[k] * height, midZ);

  // Two stages: the world box rejects most draws cheaply, but it is too large for a rotated wall,
  // so the sight lines are then tested in the draw's own space against its untransformed box.
  auto hides = [&](const MeshDraw& d) {
    bool near = false;
    for (const Vec3& s : sights) near = near || SegmentHitsBox(eye, s, d.bounds);
    if (!near) return false;
    const Bounds local = LocalBounds(d);
    // A model matrix flattened to nothing along an axis has no inverse; such a draw is not faded.
    if (local.empty || std::fabs(glm::determinant(d.model)) < 1e-12f) return false;
    const Mat4 toLocal = glm::inverse(d.model);
    const Vec3 localEye = Vec3(toLocal * Vec4(eye, 1.f));
    for (const Vec3& s : sights)
      if (SegmentHitsBox(localEye, Vec3(toLocal * Vec4(s, 1.f)), local)) return true;
    return false;
  };

  // Most frames fade nothing or little: move only what fades, keeping the others' order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.opaque.size(); ++i) {
    MeshDraw& d = list.opaque[i];
    if ((i < begin || i >= end) && hides(d)) {
      d.seeThrough = true;
      d.color.a *= kSeeThroughAlpha;
      // Appended at the end regardless of depth, so the depth sort in CollectScene has to come
      // after this.
      list.translucent.push_back(std::move(d));
    } else {
      // `kept` never passes i, so entries not yet examined are intact. The test avoids moving a
      // draw onto itself.
      if (kept != i) list.opaque[kept] = std::move(d);
      ++kept;
    }
  }
  // Drops the moved-from tail. Positions such as the subject's range are no longer valid
  // afterwards.
  list.opaque.resize(kept, MeshDraw{});
}

SceneCamera DefaultCamera(Vec2 screen) {
  SceneCamera c;
  const Vec3 eye(0.f, 16.f, -13.f);
  c.position = eye;
  c.view = glm::lookAt(eye, Vec3(0.f), Vec3(0.f, 1.f, 0.f));
  const float aspect = screen.y > 0.f ? screen.x / screen.y : 1.f;
  c.projection = glm::perspective(glm::radians(60.f), aspect, 0.3f, 500.f);
  return c;
}

}  // namespace

Primitive PrimitiveFor(const Mesh& mesh) {
  // Real vertices win over the name: a mesh called "Cube" that has vertices is drawn as its own
  // geometry.
  if (!mesh.vertices().empty()) return Primitive::None;
  std::string n = Lower(mesh.name);
  // Only the first word counts, so "Cube Instance" is a cube, while "Cube1" matches nothing.
  if (auto space = n.find(' '); space != std::string::npos) n.resize(space);
  if (n == "cube" || n == "box") return Primitive::Cube;
  if (n == "sphere") return Primitive::Sphere;
  if (n == "capsule") return Primitive::Capsule;
  if (n == "cylinder") return Primitive::Cylinder;
  if (n == "plane") return Primitive::Plane;
  if (n == "quad") return Primitive::Quad;
  return Primitive::None;
}

void Bounds::Add(Vec3 p) {
  if (empty) {
    min = max = p;
    empty = false;
  } else {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
}

void Bounds::Add(const Bounds& b) {
  // An empty box's corners mean nothing and must not be merged in.
  if (b.empty) return;
  Add(b.min);
  Add(b.max);
}

Bounds PrimitiveBounds(Primitive primitive) {
  Bounds b;
  switch (primitive) {
    case Primitive::Cube:
    case Primitive::Sphere: b.Add(Vec3(-0.5f)); b.Add(Vec3(0.5f)); break;
    case Primitive::Capsule:
    case Primitive::Cylinder: b.Add(Vec3(-0.5f, -1.f, -0.5f)); b.Add(Vec3(0.5f, 1.f, 0.5f)); break;
    // Planes and quads have zero thickness along one axis; SegmentHitsBox copes with that, since
    // touching counts.
    case Primitive::Plane: b.Add(Vec3(-5.f, 0.f, -5.f)); b.Add(Vec3(5.f, 0.f, 5.f)); break;
    case Primitive::Quad: b.Add(Vec3(-0.5f, -0.5f, 0.f)); b.Add(Vec3(0.5f, 0.5f, 0.f)); break;
    case Primitive::None: break;
  }
  return b;
}

Bounds MeshBounds(const Mesh& mesh) {
  const Primitive p = PrimitiveFor(mesh);
  if (p != Primitive::None) return PrimitiveBounds(p);
  Bounds b;
  // Nothing is cached: each call walks the mesh's vertices, and one gather may ask several times
  // for the same mesh.
  for (const Vec3& v : mesh.vertices()) b.Add(v);
  return b;
}

Bounds TransformBounds(const Bounds& local, const Mat4& model) {
  Bounds out;
  if (local.empty) return out;
  // The three bits of i choose min or max per axis. The result encloses the turned box and can be
  // larger than the shape: a unit cube turned 45 degrees about y becomes 1.414 wide.
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner((i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
                      (i & 4) ? local.max.z : local.min.z);
    out.Add(Vec3(model * Vec4(corner, 1.f)));
  }
  return out;
}

// Depends on nothing but the name and the time. The tests run in order, so a state named
// "RunAttack" gets the running pose.
CharacterPose PoseFor(std::string_view state, float t) {
  const std::string s = Lower(state);
  CharacterPose p;
  if (Contains(s, "cloth")) {
    // One full turn each 1.6 seconds: at t = 2 the remainder is 0.4, which is 90 degrees.
    p.spinDeg = std::fmod(t, 1.6f) / 1.6f * 360.f;
    p.bob = 0.08f * std::abs(Wave(t, 1.25f));
    p.armsUpDeg = 55.f;
    return p;
  }
  if (Contains(s, "win")) {
    const float hop = std::abs(Wave(t, 1.3f));
    p.bob = 0.42f * hop;
    p.stretch = 0.06f * (hop - 0.5f);
    p.armsUpDeg = 145.f + 15.f * Wave(t, 2.6f);
    return p;
  }
  const bool attack = Contains(s, "atteck") || Contains(s, "attack");
  if (Contains(s, "run")) {
    p.bob = 0.1f * std::abs(Wave(t, 2.6f));
    p.leanDeg = 13.f;
    // The limbs swing at half the frequency given to the bob. The absolute value doubles the bob's
    // rate again, so there are four bounces to one full swing.
    p.armSwingDeg = 55.f * Wave(t, 2.6f * 0.5f);
    p.legSwingDeg = 48.f * Wave(t, 2.6f * 0.5f);
    return p;
  }
  if (Contains(s, "walk") || attack) {
    p.bob = 0.06f * std::abs(Wave(t, 3.6f * 0.5f));
    p.leanDeg = attack ? 9.f : 5.f;
    p.armSwingDeg = attack ? 18.f * Wave(t, 3.f) : 32.f * Wave(t, 1.8f * 0.5f);
    p.armsForwardDeg = attack ? 75.f : 0.f;
    p.legSwingDeg = 30.f * Wave(t, 1.8f * 0.5f);
    return p;
  }
  // Idle and anything else: breathing.
  p.stretch = 0.025f * Wave(t, 0.7f);
  // Adding 1 keeps the bob between 0 and 0.03, so an idle body never sinks into the ground.
  p.bob = 0.015f * (Wave(t, 0.7f) + 1.f);
  p.armSwingDeg = 3.f * Wave(t, 0.7f);
  return p;
}

void PoseClock::Advance(World& world, float dt) {
  // Entries are keyed by address, so stale ones go first; otherwise a new animator at a reused
  // address could inherit an old state and time.
  for (auto it = entries_.begin(); it != entries_.end();)
    it = it->second.animator ? std::next(it) : entries_.erase(it);
  for (Animator* a : world.FindObjectsOfType<Animator>()) {
    if (!a->enabled()) continue;
    Entry& e = entries_[a];
    if (!e.animator) e.animator = Ref<Animator>(a);
    const std::string& state = a->GetCurrentStateName();
    // Only a change of name restarts the clock, so re-entering the same state goes on counting.
    // This step's time is added below, so a new state is first seen at dt, not at 0.
    if (state != e.state) {
      e.state = state;
      e.seconds = 0.f;
    }
    if (a->speed > 0.f && dt > 0.f) e.seconds += dt * a->speed;
  }
}

float PoseClock::SecondsIn(const Animator& animator) const {
  auto it = entries_.find(&animator);
  return it == entries_.end() ? 0.f : it->second.seconds;
}

// The order matters: the camera first, since the walk measures depth with it, then the walk, then
// the fading, and last the sort that places the faded draws.
DrawList CollectScene(World& world, const PoseClock& clock, Vec2 screen) {
  DrawList list;
  if (Camera* main = Camera::Main(world)) {
    list.camera.view = main->worldToCameraMatrix();
    list.camera.projection = main->projectionMatrix();
    list.camera.position = main->transform().position();
    list.camera.fromScene = true;
  } else {
    list.camera = DefaultCamera(screen);
  }
  if (Sky* sky = world.FindSystem<Sky>(); sky && sky->material) {
    const Material& m = *sky->material;
    list.sky.rotationDeg = m.GetFloat("_Rotation");
    Vec4 c;
    if (FindColor(&m, {"_SkyColor", "_Tint", "_SkyTint", "_TopColor"}, c)) list.sky.top = Vec3(c);
    if (FindColor(&m, {"_HorizonColor"}, c)) list.sky.horizon = Vec3(c);
    if (FindColor(&m, {"_GroundColor"}, c)) list.sky.ground = Vec3(c);
  }
  if (const RenderRequests* requests = world.FindSystem<RenderRequests>()) {
    for (const RenderRequest& r : requests->thisFrame()) {
      const RenderCamera* camera = r.camera.get();
      if (!camera || !r.target || r.target->format() != RenderTextureFormat::Depth) continue;
      DepthRender render{r.target, camera->worldToCameraMatrix(), camera->projectionMatrix()};
      // Each target gets one depth render. A later request for the same target replaces the
      // earlier one but keeps its place.
      auto same = std::find_if(list.depthRenders.begin(), list.depthRenders.end(),
                               [&](const DepthRender& d) { return d.target == r.target; });
      if (same != list.depthRenders.end()) *same = std::move(render);
      else list.depthRenders.push_back(std::move(render));
    }
  }
  Gatherer g{world, clock, list, screen.y};
  if (const CameraSystem* cameras = world.FindSystem<CameraSystem>(); cameras && list.camera.fromScene)
    if (const FollowCamera* live = cameras->live()) g.subject = live->follow.get();
  for (GameObject* root : world.roots()) g.Visit(*root, Mat4(1.f), Mat4(1.f), {});
  if (g.subjectEnd > g.subjectBegin) FadeWhatHides(list, g.subjectBegin, g.subjectEnd);
  // Farthest first, so nearer surfaces blend over those behind them. The stable sort keeps draws
  // of equal depth in gathering order, which prevents flicker between frames.
  std::stable_sort(list.translucent.begin(), list.translucent.end(),
                   [](const MeshDraw& a, const MeshDraw& b) { return a.viewDepth > b.viewDepth; });
  return list;
}

bool SegmentHitsBox(Vec3 a, Vec3 b, const Bounds& box) {
  if (box.empty) return false;
  const Vec3 d = b - a;
  // The part of the segment inside the box, as fractions of its length, narrowed axis by axis.
  // From x = 0 to 10, a box spanning 4 to 6 leaves 0.4 to 0.6; one spanning 12 to 14 enters at
  // 1.2, past the end, and is missed. Starting inside counts as a hit.
  float enter = 0.f, leave = 1.f;
  for (int axis = 0; axis < 3; ++axis) {
    // Parallel to these faces the division would blow up; the segment either lies between them all
    // along or misses.
    if (std::fabs(d[axis]) < 1e-9f) {
      if (a[axis] < box.min[axis] || a[axis] > box.max[axis]) return false;
      continue;
    }
    float t0 = (box.min[axis] - a[axis]) / d[axis];
    float t1 = (box.max[axis] - a[axis]) / d[axis];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  return true;
}

Vec3 ProjectToScreen(const SceneCamera& camera, Vec3 world, Vec2 screen) {
  const Vec4 view = camera.view * Vec4(world, 1.f);
  const Vec4 clip = camera.projection * view;
  const float w = std::fabs(clip.w) < 1e-6f ? 1e-6f : clip.w;
  const Vec2 ndc = Vec2(clip.x, clip.y) / w;
  // The origin is the bottom-left corner: the middle of a 540 by 960 screen is (270, 480). z is
  // the depth in front of the camera; points behind it still get an x and y, so check that z is
  // positive.
  return Vec3((ndc.x + 1.f) * 0.5f * screen.x, (ndc.y + 1.f) * 0.5f * screen.y, -view.z);
}

std::shared_ptr<const ViewArea> ViewAreaOf(const Material* material) {
  if (!material) return nullptr;
  // The texture first: a look-up by id, cheap for the many materials that are no view area.
  auto depth = std::dynamic_pointer_cast<const RenderTexture>(material->GetTexture("_ViewDepthTexture"));
  if (!depth || depth->format() != RenderTextureFormat::Depth || !HasParam(*material, "_ViewSpaceMatrix")) return nullptr;
  auto area = std::make_shared<ViewArea>();
  area->depth = std::move(depth);
  area->viewSpace = material->GetMatrix("_ViewSpaceMatrix");
  if (HasParam(*material, "_ViewAngle")) area->angleDeg = material->GetFloat("_ViewAngle");
  return area;
}

// The matrix is a perspective projection times a rigid world-to-camera matrix, so its rows
// are: x = sx * (camera x), z = a * (camera z) + b, w = -(camera z).
ViewProjectionParts SplitViewSpace(const Mat4& m) {
  // glm stores columns, so a row takes one element from each.
  auto row = [&m](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  const Vec4 x = row(0), z = row(2), w = row(3);
  ViewProjectionParts parts;
  parts.scaleX = glm::length(Vec3(x));
  const float wLength2 = glm::dot(Vec3(w), Vec3(w));
  // An orthographic matrix has no camera direction in its w row; a and b then keep their defaults.
  if (wLength2 < 1e-12f) return parts;
  // The z row's direction is a times the camera's z axis and the w row's is its negative, so their
  // dot product is -a. Adding a * w.w then cancels the camera's translation and leaves b.
  parts.a = -glm::dot(Vec3(z), Vec3(w)) / wLength2;
  parts.b = z.w + parts.a * w.w;
  return parts;
}

float StoredDistance(const Mat4& viewSpace, float storedDepth) {
  const ViewProjectionParts p = SplitViewSpace(viewSpace);
  // Stored depth s is 2s - 1 in clip terms, which equals b / distance - a. For near 1 and far 3, a
  // is -2 and b is -3: s = 0 gives 1, s = 0.5 gives 1.5 and s = 1 gives 3.
  const float denominator = 2.f * storedDepth - 1.f + p.a;
  return std::fabs(denominator) < 1e-12f ? 1e30f : p.b / denominator;
}

ViewSample SampleView(const ViewArea& area, Vec3 world) {
  ViewSample s;
  const Vec4 clip = area.viewSpace * Vec4(world, 1.f);
  // This is distance along the viewing axis, not in a straight line, the same measure
  // StoredDistance returns.
  s.distance = clip.w;
  if (clip.w <= 1e-6f) return s;
  const Vec3 ndc = Vec3(clip) / clip.w;
  s.uv = Vec2(ndc) * 0.5f + 0.5f;
  s.inVolume = std::fabs(ndc.x) <= 1.f && std::fabs(ndc.y) <= 1.f && std::fabs(ndc.z) <= 1.f;
  const float half = 0.5f * glm::radians(area.angleDeg);
  const float scaleX = SplitViewSpace(area.viewSpace).scaleX;
  // Dividing by scaleX turns ndc.x into sideways offset over distance, the tangent of the
  // horizontal angle. At 90 degrees a point 4 units ahead may lie up to 4 to the side. From 180
  // degrees on the tangent is no use as a limit, so the angle test passes.
  s.inAngle = half >= 0.5f * std::numbers::pi_v<float> || (scaleX > 0.f && std::fabs(ndc.x) / scaleX <= std::tan(half));
  return s;
}

bool InViewArea(const ViewArea& area, Vec3 world, float storedDepth) {
  const ViewSample s = SampleView(area, world);
  if (!s.inVolume || !s.inAngle) return false;
  // The tolerance has a part that grows with distance and a fixed part; without it rounding in the
  // stored depth would make a surface hide itself in patches.
  return s.distance <= StoredDistance(area.viewSpace, storedDepth) * (1.f + kViewAreaBiasPerUnit) + kViewAreaBias;
}

}  // namespace engine::render
