#pragma once
// Look: on each power-up pickup. Before its first frame it takes the main camera as what to
// face and starts an endless hop in place (jump power 1, one hop per 0.5 s, linear, played
// back and forth); every frame it turns its forward axis towards the camera.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

class Look : public engine::Behaviour {
 public:
  void Start() override;
  void Update() override;

  // Starts the hop from where the pickup stands now.
  void AniObject();

 private:
  engine::Ref<engine::GameObject> Look_obj;  // the main camera's object
  engine::Tween Item_Ani;
};
