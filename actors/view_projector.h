#pragma once
// Fild: projects a view camera's sight onto the ground. Its object carries a mesh renderer
// whose shader reads the camera's depth image ("_ViewDepthTexture"), the camera's
// view-projection matrix ("_ViewSpaceMatrix") and the view angle ("_ViewAngle").
//
// Before its first frame it takes its renderer's own copy of the material, gives the view
// camera a depth-only target of the camera's pixel size (50 depth bits asked for), sets the
// camera's far plane to ViewDistance and its field of view to ViewAngle, and scales its
// object to 2 x ViewDistance across (keeping its height). Every frame it asks the camera for
// one render and hands the material the camera's matrix.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/effects/effects.h"

class Fild : public engine::Behaviour {
 public:
  // Parameter ids of "_ViewDepthTexture" and "_ViewSpaceMatrix", looked up once.
  static const int sViewDepthTexturedID;
  static const int sViewSpaceMatrixID;

  engine::Ref<engine::RenderCamera> ViewCamera;
  float ViewDistance = 0.f;
  float ViewAngle = 0.f;  // degrees

  void Start() override;
  void Update() override;
  const engine::FieldTable* fields() const override;

 private:
  std::shared_ptr<engine::Material> mMaterial;
};
