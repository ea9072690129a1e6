/*
 * Start does the one-time setup of material, camera and object size, and Update then renders the
 * camera's depth image and hands over the matrix that goes with it. Without a camera Update does
 * nothing; without a renderer the depth image is still rendered but goes to no material.
 */
#include "actors/view_projector.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

const int Fild::sViewDepthTexturedID = engine::ShaderProperty::ToId("_ViewDepthTexture");
const int Fild::sViewSpaceMatrixID = engine::ShaderProperty::ToId("_ViewSpaceMatrix");

void Fild::Start() {
  if (auto* renderer = gameObject().GetComponent<engine::MeshRenderer>()) {
    mMaterial = renderer->material();
    renderer->setMaterial(mMaterial);
  }
  if (ViewCamera) {
    ViewCamera->targetTexture = std::make_shared<engine::RenderTexture>(
        ViewCamera->pixelWidth(), ViewCamera->pixelHeight(), 50, engine::RenderTextureFormat::Depth, "ViewDepth");
    ViewCamera->farClipPlane = ViewDistance;
    ViewCamera->fieldOfView = ViewAngle;
  }
  const engine::Vec3 scale = transform().localScale();
  transform().setLocalScale({2.f * ViewDistance, scale.y, 2.f * ViewDistance});
  if (mMaterial) {
    // Bound once: each later Render draws into this same target.
    if (ViewCamera) mMaterial->SetTexture(sViewDepthTexturedID, ViewCamera->targetTexture);
    mMaterial->SetFloat("_ViewAngle", ViewAngle);
  }
}

void Fild::Update() {
  if (!ViewCamera) return;
  ViewCamera->Render();
  // The right-hand matrix applies first: world to camera, then projection.
  if (mMaterial) mMaterial->SetMatrix(sViewSpaceMatrixID, ViewCamera->projectionMatrix() * ViewCamera->worldToCameraMatrix());
}

const engine::FieldTable* Fild::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<Fild>()
      .Add("ViewCamera", &Fild::ViewCamera)
      .Add("ViewDistance", &Fild::ViewDistance)
      .Add("ViewAngle", &Fild::ViewAngle);
  return &table;
}
