/*
 * Stores local values only and works out world values by walking the parent chain on each call, so
 * there is no cached state to refresh when an ancestor moves. World setters convert their argument
 * into the parent's space and store the result as local. SetParent keeps the child lists, the
 * world's root list and the active state in step: an object is either in its parent's children or
 * among the roots.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

Vec3 Transform::localEulerAngles() const { return EulerFromQuat(localRotation_); }
void Transform::setLocalEulerAngles(Vec3 degrees) { localRotation_ = QuatFromEuler(degrees); }

Quat Transform::rotation() const {
  Quat q = localRotation_;
  for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return q;
}

void Transform::setRotation(Quat worldRotation) {
  // The parent's rotation cancels out when rotation() multiplies it back in from the left.
  localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * worldRotation : worldRotation;
}

Vec3 Transform::eulerAngles() const { return EulerFromQuat(rotation()); }
void Transform::setEulerAngles(Vec3 degrees) { setRotation(QuatFromEuler(degrees)); }

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  // Scale, then rotation, then offset. Without rotation, a point at x = 1 with scale 2 and
  // position 5 lands at x = 7 in the parent's space.
  Vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
  return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint from the outermost parent inwards. An axis with scale 0 cannot be undone
// and gives 0 instead of a division by zero.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  Vec3 d = glm::inverse(localRotation_) * (p - localPosition_);
  auto safeDiv = [](float a, float b) { return b == 0.f ? 0.f : a / b; };
  return Vec3(safeDiv(d.x, localScale_.x), safeDiv(d.y, localScale_.y), safeDiv(d.z, localScale_.z));
}

Vec3 Transform::TransformDirection(Vec3 local) const { return rotation() * local; }

Vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::setPosition(Vec3 worldPosition) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
}

Vec3 Transform::forward() const { return rotation() * Vec3(0, 0, 1); }
Vec3 Transform::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 Transform::up() const { return rotation() * Vec3(0, 1, 0); }

void Transform::Rotate(Vec3 eulerDegrees) {
  // Multiplying on the right turns about the object's own axes; normalizing stops rounding errors
  // from building up over many calls.
  localRotation_ = glm::normalize(localRotation_ * QuatFromEuler(eulerDegrees));
}

void Transform::LookAt(Vec3 worldTarget, Vec3 up) {
  Vec3 dir = worldTarget - position();
  if (glm::length(dir) < 1e-6f) return;
  setRotation(LookRotation(dir, up));
}

Transform* Transform::GetChild(int index) const {
  return index >= 0 && index < childCount() ? children_[index] : nullptr;
}

Transform* Transform::Find(std::string_view childPath) const {
  const Transform* at = this;
  while (!childPath.empty()) {
    auto slash = childPath.find('/');
    std::string_view part = childPath.substr(0, slash);
    childPath = slash == std::string_view::npos ? std::string_view() : childPath.substr(slash + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    // The first match in attach order is final: if two children are named "a" and only the second
    // has a "b", the path "a/b" gives null.
    for (Transform* c : at->children_)
      if (!c->owner_->isDestroying() && c->owner_->name() == part) { next = c; break; }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Transform*>(at);
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* p = this; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  std::erase(parent_->children_, this);
  parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
  // The world values must be read before the links change, as they depend on the old parent chain.
  Vec3 pos = position();
  Quat rot = rotation();
  Vec3 scale = lossyScale();
  World& world = owner_->world();
  if (parent_) DetachFromParent();
  else world.RemoveRoot(owner_);
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  else world.AddRoot(owner_);
  if (keepWorld) {
    setPosition(pos);
    setRotation(rot);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.f);
    auto safeDiv = [](float a, float b) { return b == 0.f ? a : a / b; };
    // A world scale of 4 under a parent scale of 2 becomes a local 2. Where the parent's scale is
    // 0, the world value is kept as the local one.
    localScale_ = Vec3(safeDiv(scale.x, ps.x), safeDiv(scale.y, ps.y), safeDiv(scale.z, ps.z));
  }
  owner_->RefreshActive(parent_ ? parent_->owner_->activeInHierarchy() : true);
}

}  // namespace engine
