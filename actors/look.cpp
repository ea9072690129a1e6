/*
 * Keeps a pickup hopping while it faces the camera: the tween drives the position and Update sets
 * only the rotation, so neither overwrites the other.
 */
#include "actors/look.h"

#include "engine/camera/camera.h"

void Look::Start() {
  if (engine::Camera* main = engine::Camera::Main(world())) Look_obj = &main->gameObject();
  AniObject();
}

void Look::AniObject() {
  Item_Ani = engine::TweenJump(transform(), transform().position(), 1.f, -1, 0.5f)
                 .SetEase(engine::Ease::Linear)
                 .SetLoops(-1, engine::LoopType::Yoyo);
}

void Look::Update() {
  if (Look_obj) transform().LookAt(Look_obj->transform().position());
}
