/*
 * Bodies of small scene behaviours that turn an object with the main camera, show a button or hide
 * a panel, plus by-name field tables that are built on first use and then shared by later calls.
 */
#include "actors/scene_props.h"

#include "engine/camera/camera.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

void LookAt::Update() {
  engine::Camera* main = engine::Camera::Main(world());
  // Without a main camera the object keeps its last rotation.
  if (!main) return;
  const engine::Vec3 away = transform().position() - main->transform().position();
  transform().setRotation(engine::LookRotation(away, engine::Vec3(0.f, 1.f, 0.f)));
}

const engine::FieldTable* Helth::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<Helth>().Add("helth", &Helth::helth);
  return &table;
}

void MyGameWin::OnEnable() {
  if (ObjNextBtn) ObjNextBtn->SetActive(true);
}

const engine::FieldTable* MyGameWin::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<MyGameWin>().Add("ObjNextBtn", &MyGameWin::ObjNextBtn);
  return &table;
}

void HidePanel::DeActive() { gameObject().SetActive(false); }
