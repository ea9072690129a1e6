#pragma once
// Cameras: the main camera that the screen shows, follow cameras that place it, and the
// off-screen indicator that points at a target the camera does not see.
//
//   Camera              a perspective camera at its object's position and rotation, looking
//                       along the object's +z with +x to the right of the screen and +y up
//                       (the same conventions as the render cameras). Its vertical field of
//                       view is in degrees (kept within 1..179); the aspect is the screen's,
//                       from Input, so a portrait screen sees less across than up and down.
//                       Camera::Main is the first active, enabled camera tagged "MainCamera",
//                       else the first active, enabled camera (in the order they were last
//                       enabled).
//   FollowCamera        a placement for the main camera: it stands at its follow target's
//                       position plus a world-space offset (or where its object is, without a
//                       target) and looks at its look-at target (or keeps its object's
//                       rotation). With damping d > 0 seconds it closes the gap to where it
//                       should stand by 1 - e^(-dt/d) of it each frame (scaled time); with 0 it
//                       is there at once. The live follow camera is the active, enabled one
//                       with the highest priority, the most recently enabled among equals; at
//                       the end of every frame (step 9) it moves its own object and the main
//                       camera to its placement. A camera that has just become live starts at
//                       its placement (a cut, not a blend). Without a live follow camera the
//                       main camera stays where it is.
//                       Framing (`confine`): the placement is moved sideways (in x and z, the
//                       look-at point with it, so the view keeps its angle) as little as it
//                       takes for the ground the view shows to lie within boundsMin..boundsMax
//                       (x and z; the ground is at boundsMin.y): the points where the rays
//                       through the screen's top, bottom, left and right middles meet the
//                       ground; a ray that never meets it is left out. Where the view is wider
//                       than the bounds along an axis it is centred on them. The move stops
//                       where it would push the follow target into the outer `targetMargin`
//                       of the screen on any side (a target already there is not pushed
//                       further), so the target stays well in view.
//   OffScreenIndicator  for a target (its own object unless set): while enabled and the target
//                       is not on screen (IsOnScreen), an arrow at the screen edge, on the line
//                       from the screen centre towards the target, turned to point at it. A
//                       target behind the camera is pointed at on the mirrored side, so the
//                       arrow shows which way to turn. It is worked out at the end of every
//                       frame after the cameras moved, and at once by Refresh().
//
// Screen points are pixels with (0, 0) at the bottom-left and z the depth in world units
// along the camera's view: a point behind the camera has z < 0 (its x and y are mirrored, as
// a projection gives them). A point in the camera's own plane is taken as a hair in front.
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace engine {

using Mat4 = glm::mat4;

struct Ray {
  Vec3 origin{0.f};
  Vec3 direction{0.f, 0.f, 1.f};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Behaviour {
 public:
  float fieldOfView = 60.f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;

  static Camera* Main(World& world);

  Vec2 pixelSize() const;  // the screen
  float aspect() const;    // width / height

  Vec3 WorldToScreenPoint(Vec3 world) const;
  // x, y in pixels; z the depth in front of the camera.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // From the near plane through the screen point.
  Ray ScreenPointToRay(Vec2 screen) const;

  Mat4 worldToCameraMatrix() const;
  Mat4 projectionMatrix() const;

  void OnEnable() override;
  void OnDisable() override;
  const FieldTable* fields() const override;
};

class FollowCamera : public Behaviour {
 public:
  Ref<GameObject> follow;
  Ref<GameObject> lookAt;
  Vec3 offset{0.f};
  float damping = 0.f;  // seconds
  int priority = 10;
  bool confine = false;  // frame boundsMin..boundsMax (see above)
  Vec3 boundsMin{0.f}, boundsMax{0.f};
  float targetMargin = 0.25f;  // share of the screen, at each edge, kept clear of the target

  // This is the camera that drives the main camera now.
  bool isLive() const;

  void OnEnable() override;
  void OnDisable() override;
  const FieldTable* fields() const override;

 private:
  friend class CameraSystem;
  std::uint64_t enabledAt_ = 0;  // when it was last enabled, in the world's enable order
};

class OffScreenIndicator : public Behaviour {
 public:
  Ref<GameObject> target;       // null: this object
  float screenBound = 0.9f;     // how far from the centre the arrow may go, in half screens
  float topBound = -1.f;        // the same upwards, where a HUD band is kept clear; < 0: screenBound
  Color color{1.f, 0.25f, 0.2f, 1.f};

  // Inside the screen and in front of the camera.
  static bool IsOnScreen(Vec3 screenPoint, Vec2 screenSize);

  bool arrowVisible() const { return visible_; }
  Vec2 arrowPosition() const { return position_; }  // pixels
  float arrowAngle() const { return angle_; }        // degrees, 0 pointing right, counter-clockwise

  // Works the arrow out now against the main camera.
  void Refresh();

  void OnEnable() override;
  void OnDisable() override;
  const FieldTable* fields() const override;

 private:
  bool visible_ = false;
  Vec2 position_{0.f};
  float angle_ = 0.f;
};

// Keeps the cameras, follow cameras and indicators of a world; moves the main camera and
// works out the indicators at frame step 9.
class CameraSystem final : public WorldSystem {
 public:
  explicit CameraSystem(World& world) : world_(world) {}
  static CameraSystem& Of(World& world) { return world.System<CameraSystem>(); }

  Camera* main() const;
  FollowCamera* live() const;

  void OnEndOfFrame() override;

 private:
  friend class Camera;
  friend class FollowCamera;
  friend class OffScreenIndicator;

  World& world_;
  std::vector<Camera*> cameras_;
  std::vector<FollowCamera*> followCameras_;
  std::vector<OffScreenIndicator*> indicators_;
  std::uint64_t enableCount_ = 0;
  Ref<FollowCamera> lastLive_;
};

}  // namespace engine
