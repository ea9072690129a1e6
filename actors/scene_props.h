#pragma once
// Small behaviours the scene puts on objects; none of them holds match state.
//
//   LookAt     every frame turns its object to look along (its position - the main camera's
//              position), world up: it faces the way the camera looks, its back turned to
//              the camera, as a sign that reads the right way round.
//   Helth      a health value and nothing else.
//   MyGameWin  on the win screen: whenever it is enabled it shows ObjNextBtn.
//   HidePanel  a panel that can close itself (DeActive), from a button or an animation event.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class LookAt : public engine::Behaviour {
 public:
  void Update() override;
};

class Helth : public engine::Behaviour {
 public:
  std::int32_t helth = 500;

  const engine::FieldTable* fields() const override;
};

class MyGameWin : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> ObjNextBtn;  // the next-level button

  void OnEnable() override;
  const engine::FieldTable* fields() const override;
};

class HidePanel : public engine::Behaviour {
 public:
  // Deactivates the panel's own object.
  void DeActive();
};
