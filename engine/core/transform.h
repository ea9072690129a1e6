#pragma once
// Transform: where an object stands. Local position, rotation and scale relative to the
// parent; world getters and setters compose the parent chain. Children are kept in the
// order they were attached, which is the order of paths and of scene iteration.
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) { localPosition_ = p; }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q) { localRotation_ = q; }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) { localScale_ = s; }
  Vec3 localEulerAngles() const;
  void setLocalEulerAngles(Vec3 degrees);

  Vec3 position() const;
  void setPosition(Vec3 worldPosition);
  Quat rotation() const;
  void setRotation(Quat worldRotation);
  Vec3 eulerAngles() const;
  void setEulerAngles(Vec3 degrees);
  // Product of the scales up the chain (ignores rotation-induced shear, as a lossy scale does).
  Vec3 lossyScale() const;

  Vec3 forward() const;  // +z
  Vec3 right() const;    // +x
  Vec3 up() const;       // +y

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const;

  void Translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
  void Rotate(Vec3 eulerDegrees);  // local rotation, like turning in place
  void LookAt(Vec3 worldTarget, Vec3 up = Vec3(0, 1, 0));

  Transform* parent() const { return parent_; }
  // Keeps the world position, rotation and scale when `keepWorld` (the usual choice).
  void SetParent(Transform* newParent, bool keepWorld = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  Transform* Find(std::string_view childPath) const;  // "a/b" below this transform
  int siblingIndex() const;
  bool IsChildOf(const Transform& ancestor) const;

 private:
  friend class GameObject;
  friend class World;
  void DetachFromParent();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0.f};
  Quat localRotation_{1.f, 0.f, 0.f, 0.f};
  Vec3 localScale_{1.f};
};

}  // namespace engine
