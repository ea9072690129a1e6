#pragma once
// DrawList: what the 3D pass draws this frame, gathered from the world on the CPU (no GPU
// calls, so tests read it directly).
//
// - Every active MeshFilter + enabled MeshRenderer (or SkinnedMeshRenderer with its mesh) is
//   drawn in its material's "_Color" (else "_BaseColor", else light grey). A mesh with
//   vertices is drawn as written (both sides; without normals it is lit per face). A mesh
//   without vertices named "Cube"/"Box", "Sphere", "Capsule", "Cylinder", "Plane" or "Quad"
//   (any letter case, any suffix after a space) is that unit primitive: cube of side 1, sphere
//   of diameter 1, capsule and cylinder of height 2 and diameter 1 along y, plane 10 x 10 in
//   xz, quad 1 x 1 in xy.
// - Translucent: a colour alpha below 1, or the vision cone's "View Mesh" (warm yellow, a third
//   opaque, when its material sets no colour). Translucent draws come back to front.
// - Characters: an object with an enabled Animator is posed from the animator's current state
//   (PoseFor): its whole model bobs, leans and turns, and parts below it whose names hold "arm"
//   or "hand" / "leg" or "foot" swing about the top of their bounds (the side comes from the
//   part's local x: negative is the left). Objects tagged "Player", "Enemy" or "AiPlayer" get a
//   blob shadow at the foot of their drawn bounds.
// - Particles: a playing ParticleSystem shows `burstCount` billboards flying out of its object
//   and fading over `duration` (looping systems repeat). Their colour comes from a renderer's
//   "_Color" on the same object, else from the object's name (coin, key, power, speed, dust).
// - View areas: a mesh whose material sets "_ViewDepthTexture" (a depth RenderTexture) and
//   "_ViewSpaceMatrix" is drawn only where a view camera sees it: inside the clip volume of
//   that matrix, within "_ViewAngle" (degrees; unset is no limit) of the camera's forward axis
//   across, and not behind what the depth texture holds (see InViewArea). There it is tinted
//   in its "_Color" (else the vision cone's yellow), always translucent, unposed like the cone.
// - Depth renders: this frame's RenderRequests into depth RenderTextures, each target once
//   (the last request wins) with its camera's matrices as they are when the frame is drawn.
//   The renderer draws the opaque meshes' depth into them before the frame.
// - See-through: what stands between the camera and the live follow camera's follow target
//   (the character the view is about) is drawn faded (kSeeThroughAlpha of its colour, among
//   the translucent draws, its back faces left out), so a wall or a crate never hides that
//   character. An opaque draw stands between when one of the sight lines from the camera to
//   the target's drawn bounds (four, feet to head on its vertical axis) passes through the
//   draw's box (its bounds in its own space, so a turned crate counts by its real shape). The
//   target's own parts never fade. Depth renders still see faded draws as solid.
// - Camera: Camera::Main's matrices; without one, a default view of the origin from above.
// - Sky: the Sky system's material: "_Rotation" (degrees) turns the sun and clouds about the
//   vertical; "_SkyColor"/"_Tint", "_HorizonColor" and "_GroundColor" tint it when set.
// Objects under a Canvas are the UI pass's. Objects being destroyed are not drawn.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class World;
class Mesh;
class Animator;
class Material;
class RenderTexture;
}  // namespace engine

namespace engine::render {

using Mat4 = glm::mat4;
using Vec4 = glm::vec4;

enum class Primitive { None, Cube, Sphere, Capsule, Cylinder, Plane, Quad };
// The primitive a mesh without vertices stands for (None when it has vertices or no such name).
Primitive PrimitiveFor(const Mesh& mesh);

struct Bounds {
  Vec3 min{0.f}, max{0.f};
  bool empty = true;
  void Add(Vec3 p);
  void Add(const Bounds& b);
};
Bounds PrimitiveBounds(Primitive primitive);
Bounds MeshBounds(const Mesh& mesh);
Bounds TransformBounds(const Bounds& local, const Mat4& model);

// Triangles of a primitive, each listed clockwise as seen from outside (the engine's winding),
// with outward normals: smooth on round surfaces, flat on faces.
struct Geometry {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<std::uint32_t> indices;
};
// `detail` 1 is a coarser version of the round primitives, for parts small on the screen.
Geometry BuildPrimitive(Primitive primitive, int detail = 0);

// ---- Procedural character animation ------------------------------------------------------

struct CharacterPose {
  float bob = 0.f;          // world units up
  float leanDeg = 0.f;      // forward tilt
  float spinDeg = 0.f;      // turn about the vertical
  float armSwingDeg = 0.f;  // left arm forward (right arm the opposite)
  float legSwingDeg = 0.f;  // left leg forward (right leg the opposite)
  float armsUpDeg = 0.f;    // both arms raised sideways
  float armsForwardDeg = 0.f;  // both arms reaching forward
  float stretch = 0.f;      // vertical stretch of the model (breathing, landing)
};

// The pose for an animator state at `seconds` of animation time in it. States are matched by
// name, letter case aside: "Idel"/"Idle" breathe, "Walk" and "RunPlayer"/"RunAi" stride (a
// run faster, leaning further), "WalkAndAtteck" strides reaching forward, "Win"/"WinPlayer"
// hop with arms up, "ClothChange" spins; any other state stands like idle.
CharacterPose PoseFor(std::string_view state, float seconds);

// Animation time per animator: it runs on scaled time times the animator's speed, so a paused
// game or a frozen animator holds its pose, and restarts when the state changes.
class PoseClock {
 public:
  void Advance(World& world, float scaledDelta);
  float SecondsIn(const Animator& animator) const;

 private:
  struct Entry {
    Ref<Animator> animator;
    std::string state;
    float seconds = 0.f;
  };
  std::map<const Animator*, Entry> entries_;
};

// ---- The draw list -------------------------------------------------------------------------

// Where a view-area mesh shows (see the list's rules above).
struct ViewArea {
  std::shared_ptr<const RenderTexture> depth;
  Mat4 viewSpace{1.f};  // the view camera's projection x world-to-camera
  float angleDeg = 360.f;
};

struct MeshDraw {
  const Mesh* mesh = nullptr;  // the mesh as written; null for a primitive
  std::shared_ptr<const Mesh> keep;  // keeps `mesh` alive until the frame is drawn
  Primitive primitive = Primitive::None;
  int detail = 0;  // 1: small on the screen, drawn coarser
  Mat4 model{1.f};
  Vec4 color{1.f};
  float viewDepth = 0.f;  // distance along the view to the bounds' centre
  Bounds bounds;          // world space
  std::shared_ptr<const ViewArea> viewArea;  // set: drawn as a view area
  bool seeThrough = false;  // an opaque draw faded because it hides the followed character
};

struct ShadowDraw {
  Vec3 centre{0.f};
  float radius = 0.5f;
  float alpha = 0.35f;
};

struct ParticleDraw {
  Vec3 centre{0.f};
  float size = 0.2f;  // world units across
  Vec4 color{1.f};
};

struct SkyLook {
  Vec3 top{0.33f, 0.62f, 0.96f};
  Vec3 horizon{0.80f, 0.91f, 1.0f};
  Vec3 ground{0.70f, 0.84f, 0.86f};
  float rotationDeg = 0.f;
};

struct SceneCamera {
  Mat4 view{1.f};
  Mat4 projection{1.f};
  Vec3 position{0.f};
  bool fromScene = false;  // false: the default view (no main camera)
};

struct DepthRender {
  std::shared_ptr<const RenderTexture> target;
  Mat4 view{1.f};
  Mat4 projection{1.f};
};

struct DrawList {
  SceneCamera camera;
  std::vector<DepthRender> depthRenders;  // drawn before the frame, in this order
  SkyLook sky;
  std::vector<MeshDraw> opaque;
  std::vector<MeshDraw> translucent;  // back to front
  std::vector<ShadowDraw> shadows;
  std::vector<ParticleDraw> particles;
};

// `screen` is the game screen in pixels (its aspect shapes the projection).
DrawList CollectScene(World& world, const PoseClock& clock, Vec2 screen);

inline constexpr float kSeeThroughAlpha = 0.3f;
// The segment from `a` to `b` passes through the box (touching it counts).
bool SegmentHitsBox(Vec3 a, Vec3 b, const Bounds& box);

// Pixels (bottom-left origin) and view depth of a world point through the camera, as the
// renderer projects it: the same numbers the engine's Camera::WorldToScreenPoint gives.
Vec3 ProjectToScreen(const SceneCamera& camera, Vec3 world, Vec2 screen);

// The view-area material parameters of `material`, or null when it is not one.
std::shared_ptr<const ViewArea> ViewAreaOf(const Material* material);

// What the view-area shader works out for a world point, on the CPU.
struct ViewSample {
  bool inVolume = false;  // inside the clip volume (in front of the camera, near to far)
  bool inAngle = false;   // within half the view angle of the forward axis, across
  Vec2 uv{0.f};           // where the depth texture is read (0..1 from the bottom-left)
  float distance = 0.f;   // along the camera's forward axis
};
ViewSample SampleView(const ViewArea& area, Vec3 world);
// The distance along the forward axis that a stored depth (0..1, as a depth buffer holds it)
// stands for, through the perspective part of `viewSpace`.
float StoredDistance(const Mat4& viewSpace, float storedDepth);
// The point is tinted: in the volume and the angle, and not behind `storedDepth` (read at the
// sample's uv) by more than a small bias.
bool InViewArea(const ViewArea& area, Vec3 world, float storedDepth);
// The numbers the shader takes from "_ViewSpaceMatrix": x (scale of camera x in clip x),
// the depth line (a, b: stored depth d is at distance b / (2d - 1 + a)).
struct ViewProjectionParts {
  float scaleX = 1.f;
  float a = -1.f, b = -1.f;
};
ViewProjectionParts SplitViewSpace(const Mat4& viewSpace);
inline constexpr float kViewAreaBias = 0.05f;        // world units, plus
inline constexpr float kViewAreaBiasPerUnit = 0.01f;  // of the distance

}  // namespace engine::render
