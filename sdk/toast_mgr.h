#pragma once
// ToastMgr: a short message on screen (the two network toasts of the reward videos).
//
// Show may be called from any thread: it only posts the work to the main-thread dispatcher,
// which runs it at the next frame's first step: the panel is shown with the message, and
// hidden again `showSeconds` of real time later (a newer message restarts that wait).
// The callback is accepted and not used.
#include <functional>
#include <string>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/routine/routine.h"
#include "engine/ui/ui.h"
#include "sdk/scene_singleton.h"

class ToastMgr : public SceneSingleton<ToastMgr> {
 public:
  engine::Ref<engine::Text> toastText;
  engine::Ref<engine::GameObject> panel;
  float showSeconds = 2.f;

  void Awake() override;
  void Show(const std::string& mess, std::function<void()> callBack = {});

  const engine::FieldTable* fields() const override;

 private:
  void Present(const std::string& mess);
  engine::Routine HideLater();

  // Set at creation, read by Show on any thread.
  engine::Application* app_ = nullptr;
  engine::Ref<ToastMgr> self_;
  engine::RoutineHandle hide_;
};
