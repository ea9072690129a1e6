/*
 * Projects between world and screen, places the main camera from the live follow camera, and works
 * out where edge arrows go. The components add themselves to their world's CameraSystem lists in
 * OnEnable and leave them in OnDisable; the lists hold raw pointers, so the two calls must stay
 * paired. At the end of a frame the system picks the live follow camera, computes its placement,
 * copies it to the main camera and then refreshes the indicators. That order matters, because an
 * indicator projects its target through the main camera as it stands at that moment.
 */
#include "engine/camera/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"

namespace engine {
namespace {

// Smallest depth or distance still divided by or used as a direction.
constexpr float kPlaneEpsilon = 1e-6f;

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Keeps tan(fov / 2) positive and finite, since the projections divide by it: 179 degrees gives
// about 115, while 180 would have no usable value. NaN and infinity are caught first, because
// clamp would let NaN through.
float UsableFov(float degrees) {
  if (!std::isfinite(degrees)) return 60.f;
  return std::clamp(degrees, 1.f, 179.f);
}

// Keeps the order of the remaining items, which main() relies on; an item that is not in the list
// changes nothing.
template <class T>
void Remove(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Where the ray from `eye` along `direction` meets the plane y = `ground`, if it does.
bool OnGround(Vec3 eye, Vec3 direction, float ground, Vec3& point) {
  // Level and rising rays are turned away; written as a negation so that NaN is too.
  if (!(direction.y < -1e-6f)) return false;
  // With the eye at y = 10, the ground at 0 and direction.y = -0.5, t is 20. An eye below the
  // ground gives a negative t, which the next test rejects.
  const float t = (ground - eye.y) / direction.y;
  if (!(t > 0.f) || !std::isfinite(t)) return false;
  point = eye + direction * t;
  return true;
}

// The sideways move that frames the follow camera's bounds from `eye` looking along `rotation`
// (see FollowCamera in the header), for a screen of `aspect` and a view of `tanHalf`.
Vec3 FramingShift(const FollowCamera& cam, Vec3 eye, Quat rotation, Vec3 target, float tanHalf, float aspect) {
  const Vec3 lo = glm::min(cam.boundsMin, cam.boundsMax), hi = glm::max(cam.boundsMin, cam.boundsMax);
  const float ground = cam.boundsMin.y;
  const Vec2 middles[4] = {{0.f, 1.f}, {0.f, -1.f}, {-1.f, 0.f}, {1.f, 0.f}};
  // The range of moves still allowed, index 0 for x and 1 for z; each ground point narrows it.
  float low[2] = {-INFINITY, -INFINITY}, high[2] = {INFINITY, INFINITY};
  bool any = false;
  for (const Vec2& ndc : middles) {
    const Vec3 direction = rotation * Vec3(ndc.x * tanHalf * aspect, ndc.y * tanHalf, 1.f);
    Vec3 p;
    if (!OnGround(eye, direction, ground, p)) continue;
    any = true;
    // A point p stays inside when lo <= p + move <= hi. For bounds 0..10 and points at -2 and 5,
    // the range becomes 2..5, and the smallest move in it is 2.
    low[0] = std::max(low[0], lo.x - p.x);
    high[0] = std::min(high[0], hi.x - p.x);
    low[1] = std::max(low[1], lo.z - p.z);
    high[1] = std::min(high[1], hi.z - p.z);
  }
  if (!any) return Vec3(0.f);
  float move[2];
  // An empty range means the view is wider than the bounds, and its midpoint centres the view:
  // bounds 0..10 with points at -3 and 11 give low 3, high -1 and a move of 1, so the points land
  // on -2 and 12. This case must be split off because std::clamp requires low <= high.
  for (int a = 0; a < 2; ++a) move[a] = low[a] > high[a] ? 0.5f * (low[a] + high[a]) : std::clamp(0.f, low[a], high[a]);
  const Vec3 shift(move[0], 0.f, move[1]);
  if (!Finite(shift)) return Vec3(0.f);

  // How far the target lies in the screen's margin with the view moved by `share` of the shift.
  const float band = 1.f - 2.f * std::clamp(std::isfinite(cam.targetMargin) ? cam.targetMargin : 0.f, 0.f, 0.5f);
  const Quat toView = glm::inverse(rotation);
  // Zero while the target is inside the clear band, otherwise the excess in half screens: a margin
  // of 0.25 makes the band 0.5, so a target at 0.7 returns 0.2. A target not in front of the eye
  // counts as infinitely far in.
  auto intoMargin = [&](float share) {
    const Vec3 local = toView * (target - (eye + shift * share));
    if (!(local.z > kPlaneEpsilon)) return INFINITY;
    const float x = std::fabs(local.x / (local.z * tanHalf * aspect)), y = std::fabs(local.y / (local.z * tanHalf));
    return std::max(0.f, std::max(x, y) - band);
  };
  // Measured against the unmoved view, so a target already in the margin does not block the move
  // unless it would go deeper. The small slack absorbs rounding.
  const float allowed = intoMargin(0.f) + 1e-4f;
  if (intoMargin(1.f) <= allowed) return shift;
  // Bisection: `fits` holds a share that passed the test (0 passes by the choice of `allowed`) and
  // `fails` one that did not. Returning `fits` keeps the result on the passing side.
  float fits = 0.f, fails = 1.f;
  for (int i = 0; i < 16; ++i) {
    const float mid = 0.5f * (fits + fails);
    (intoMargin(mid) <= allowed ? fits : fails) = mid;
  }
  return shift * fits;
}

}  // namespace

// ---- Camera ----

Camera* Camera::Main(World& world) {
  CameraSystem* system = world.FindSystem<CameraSystem>();
  return system ? system->main() : nullptr;
}

Vec2 Camera::pixelSize() const { return ScreenSize(world()); }

float Camera::aspect() const {
  const Vec2 size = pixelSize();
  // A screen without height counts as square, which avoids a division by zero.
  return size.y > 0.f ? size.x / size.y : 1.f;
}

// Moves the point into the camera's unscaled local space, divides by depth to get -1..1 across the
// screen, then maps that to pixels. With a 90 degree view on a screen 100 high, local y = 1 at
// depth 2 gives 0.5, which is pixel 75.
Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Transform& t = transform();
  const Vec3 local = glm::inverse(t.rotation()) * (world - t.position());
  // Only the divisor is replaced; the returned z is the real depth, so callers can still test its
  // sign.
  const float depth = std::fabs(local.z) < kPlaneEpsilon ? kPlaneEpsilon : local.z;
  const float tanHalf = std::tan(glm::radians(UsableFov(fieldOfView)) * 0.5f);
  const Vec2 ndc(local.x / (depth * tanHalf * aspect()), local.y / (depth * tanHalf));
  const Vec2 size = pixelSize();
  return Vec3((ndc.x + 1.f) * 0.5f * size.x, (ndc.y + 1.f) * 0.5f * size.y, local.z);
}

// The inverse of WorldToScreenPoint for the same screen and field of view: pixel 75 of 100 at
// depth 2 with a 90 degree view returns to local y = 1. The screen size must not be zero.
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const Vec2 size = pixelSize();
  const float tanHalf = std::tan(glm::radians(UsableFov(fieldOfView)) * 0.5f);
  const Vec2 ndc(screen.x / size.x * 2.f - 1.f, screen.y / size.y * 2.f - 1.f);
  const Vec3 local(ndc.x * screen.z * tanHalf * aspect(), ndc.y * screen.z * tanHalf, screen.z);
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  const Vec3 nearPoint = ScreenToWorldPoint(Vec3(screen, nearClipPlane));
  // The second point lies one unit deeper on the same line of sight, so the difference gives a
  // direction even when the near plane is at 0.
  const Vec3 farther = ScreenToWorldPoint(Vec3(screen, nearClipPlane + 1.f));
  Ray ray;
  ray.origin = nearPoint;
  const Vec3 d = farther - nearPoint;
  const float len = glm::length(d);
  ray.direction = len > 0.f && std::isfinite(len) ? d / len : transform().forward();
  return ray;
}

Mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // The camera's placement without scale, inverted, then z flipped so it looks down -z.
  const Mat4 cameraToWorld = glm::translate(Mat4(1.f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f)) * glm::inverse(cameraToWorld);
}

// Expects the view space of worldToCameraMatrix, where points ahead have negative z. It uses the
// same limited field of view as the screen conversions, so drawing and picking agree.
Mat4 Camera::projectionMatrix() const {
  return glm::perspective(glm::radians(UsableFov(fieldOfView)), aspect(), nearClipPlane, farClipPlane);
}

// A camera enabled again goes to the back of the list, since OnDisable took it out; main() takes
// the first match.
void Camera::OnEnable() { AddOnce(CameraSystem::Of(world()).cameras_, this); }

void Camera::OnDisable() {
  if (CameraSystem* system = world().FindSystem<CameraSystem>()) Remove(system->cameras_, this);
}

const FieldTable* Camera::fields() const {
  static const FieldTable table = FieldTable::Of<Camera>()
      .Add("fieldOfView", &Camera::fieldOfView)
      .Add("nearClipPlane", &Camera::nearClipPlane)
      .Add("farClipPlane", &Camera::farClipPlane);
  return &table;
}

// ---- FollowCamera ----

bool FollowCamera::isLive() const {
  CameraSystem* system = world().FindSystem<CameraSystem>();
  return system && system->live() == this;
}

void FollowCamera::OnEnable() {
  CameraSystem& system = CameraSystem::Of(world());
  // Counts up across the follow cameras of the world, so no two share a value and live() can
  // settle equal priorities.
  enabledAt_ = ++system.enableCount_;
  AddOnce(system.followCameras_, this);
}

void FollowCamera::OnDisable() {
  if (CameraSystem* system = world().FindSystem<CameraSystem>()) Remove(system->followCameras_, this);
}

const FieldTable* FollowCamera::fields() const {
  static const FieldTable table = FieldTable::Of<FollowCamera>()
      .Add("follow", &FollowCamera::follow)
      .Add("lookAt", &FollowCamera::lookAt)
      .Add("offset", &FollowCamera::offset)
      .Add("damping", &FollowCamera::damping)
      .Add("priority", &FollowCamera::priority)
      .Add("confine", &FollowCamera::confine)
      .Add("boundsMin", &FollowCamera::boundsMin)
      .Add("boundsMax", &FollowCamera::boundsMax)
      .Add("targetMargin", &FollowCamera::targetMargin)
      .AddGetter("isLive", [](const FollowCamera& c) { return c.isLive(); });
  return &table;
}

// ---- OffScreenIndicator ----

bool OffScreenIndicator::IsOnScreen(Vec3 p, Vec2 size) {
  // The comparisons are strict, so a point exactly on the screen's edge counts as off screen.
  return p.z > 0.f && p.x > 0.f && p.x < size.x && p.y > 0.f && p.y < size.y;
}

void OffScreenIndicator::Refresh() {
  // Cleared first so that each early return below leaves the arrow hidden; the position and angle
  // then keep their old values.
  visible_ = false;
  if (!isActiveAndEnabled()) return;
  Camera* camera = Camera::Main(world());
  GameObject* t = target ? target.get() : &gameObject();
  if (!camera || t->isDestroying()) return;
  const Vec3 worldPosition = t->transform().position();
  if (!Finite(worldPosition)) return;
  const Vec3 p = camera->WorldToScreenPoint(worldPosition);
  const Vec2 size = camera->pixelSize();
  if (!Finite(p) || IsOnScreen(p, size)) return;

  const Vec2 centre = 0.5f * size;
  Vec2 d = Vec2(p.x, p.y) - centre;
  if (p.z < 0.f) d = -d;  // behind: the projection mirrored it
  if (d.x == 0.f && d.y == 0.f) d = Vec2(0.f, -1.f);  // straight behind: point down
  // Out along d until it meets the bound box around the centre.
  const float bound = std::isfinite(screenBound) ? std::clamp(screenBound, 0.f, 1.f) : 0.9f;
  const Vec2 half = centre * bound;
  // Replaces the limit for upward directions only; a negative or non-finite topBound falls back to
  // screenBound.
  const float up = std::isfinite(topBound) && topBound >= 0.f ? centre.y * std::min(topBound, 1.f) : half.y;
  // An axis along which d does not move sets no limit. Both cannot be infinite, because d was made
  // non-zero above.
  const float tx = d.x != 0.f ? half.x / std::fabs(d.x) : INFINITY;
  const float ty = d.y != 0.f ? (d.y > 0.f ? up : half.y) / std::fabs(d.y) : INFINITY;
  // The nearer side of the box wins. On a 200 x 100 screen with bound 0.9 and d = (200, 50), tx is
  // 0.45 and ty 0.9, so the arrow sits at (190, 72.5).
  position_ = centre + d * std::min(tx, ty);
  angle_ = glm::degrees(std::atan2(d.y, d.x));
  visible_ = true;
}

void OffScreenIndicator::OnEnable() { AddOnce(CameraSystem::Of(world()).indicators_, this); }

void OffScreenIndicator::OnDisable() {
  // Needed here because the system no longer refreshes this indicator once it has left the list.
  visible_ = false;
  if (CameraSystem* system = world().FindSystem<CameraSystem>()) Remove(system->indicators_, this);
}

const FieldTable* OffScreenIndicator::fields() const {
  static const FieldTable table = FieldTable::Of<OffScreenIndicator>()
      .Add("target", &OffScreenIndicator::target)
      .Add("screenBound", &OffScreenIndicator::screenBound)
      .Add("topBound", &OffScreenIndicator::topBound)
      .AddGetter("arrowVisible", [](const OffScreenIndicator& i) { return i.arrowVisible(); })
      .AddGetter("arrowPosition", [](const OffScreenIndicator& i) { return Vec3(i.arrowPosition(), 0.f); })
      .AddGetter("arrowAngle", [](const OffScreenIndicator& i) { return i.arrowAngle(); });
  return &table;
}

// ---- CameraSystem ----

Camera* CameraSystem::main() const {
  // Two passes, so that a tagged camera wins even over an untagged one enabled earlier.
  for (Camera* c : cameras_)
    if (!c->isDestroying() && c->gameObject().CompareTag("MainCamera")) return c;
  for (Camera* c : cameras_)
    if (!c->isDestroying()) return c;
  return nullptr;
}

FollowCamera* CameraSystem::live() const {
  FollowCamera* best = nullptr;
  for (FollowCamera* c : followCameras_) {
    if (c->isDestroying()) continue;
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->enabledAt_ > best->enabledAt_))
      best = c;
  }
  return best;
}

void CameraSystem::OnEndOfFrame() {
  if (FollowCamera* cam = live()) {
    Transform& t = cam->transform();
    // Must be read before lastLive_ is overwritten; a change of live camera skips the damping
    // below.
    const bool cut = lastLive_.get() != cam;
    lastLive_ = cam;
    GameObject* look = cam->lookAt.get();
    if (look && look->isDestroying()) look = nullptr;
    Vec3 shift(0.f);  // the framing's move, for the look-at point too
    if (GameObject* follow = cam->follow.get(); follow && !follow->isDestroying()) {
      const Vec3 target = follow->transform().position();
      Vec3 want = target + cam->offset;
      // Framing needs the main camera for its field of view and aspect, and a look-at target for
      // the viewing angle. Both are taken at the undamped placement.
      if (Camera* camera = main(); camera && cam->confine && look && Finite(want)) {
        const Vec3 towards = look->transform().position() - want;
        if (Finite(towards) && glm::length(towards) > kPlaneEpsilon) {
          const float tanHalf = std::tan(glm::radians(UsableFov(camera->fieldOfView)) * 0.5f);
          shift = FramingShift(*cam, want, LookRotation(towards), target, tanHalf, camera->aspect());
          want += shift;
        }
      }
      // A placement that is not finite is dropped, so the camera stays where it was.
      if (Finite(want)) {
        const float dt = world_.time().deltaTime();
        const float d = cam->damping;
        const bool snap = cut || !(d > 0.f) || !std::isfinite(d);
        const Vec3 at = t.position();
        // The exponential makes the result independent of how time is cut into frames: with d =
        // 0.5, a step of 0.5 s closes about 63% of the gap, and so do two steps of 0.25 s towards
        // a target at rest.
        t.setPosition(snap ? want : at + (want - at) * (1.f - std::exp(-dt / d)));
      }
    }
    if (look) {
      // Aims from the position just set, so this has to follow the move. Adding the shift keeps
      // the framing from turning the view.
      const Vec3 towards = look->transform().position() + shift - t.position();
      if (Finite(towards) && glm::length(towards) > kPlaneEpsilon) t.setRotation(LookRotation(towards));
    }
    // A follow camera on the main camera's own object has already moved it.
    if (Camera* camera = main(); camera && &camera->gameObject() != &cam->gameObject()) {
      camera->transform().setPosition(t.position());
      camera->transform().setRotation(t.rotation());
    }
  } else {
    // Forgetting the last camera makes the next one to go live cut to its placement, even if it is
    // the same one.
    lastLive_ = nullptr;
  }
  for (OffScreenIndicator* i : indicators_) i->Refresh();
}

}  // namespace engine
