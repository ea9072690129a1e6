#pragma once
// The level tip panels between a role choice and its match. They talk to the game only
// through the client event bus and the SDK facade.
//
// LevelTipPanel (hide offers): OpenLevelTipPanel [1 or 2] shows it; on showing it asks for
// the native advert and draws 1 or 2 seekers (2: TxtCount "2" and ShowDoubleAI). One second
// of real time later it sends OnHidenRewad (argument 1) or OnHidenRewardByAD (any other) and
// hides; hiding it earlier (OnClickClose) stops that wait, and nothing is sent.
//
// LevelTipPane2 (seek offer): OpenLevelTipPanel2 shows it; on showing it asks for the native
// advert and, from the third role choice on, an interstitial. Close sends OnSeekReward; a
// completed reward video sends ShowAI [2], then OnSeekReward; both then hide the panel. A
// video that does not complete leaves it open.
//
// Each is made once, on an object active at load, and hides itself at creation (it keeps
// listening while hidden); a second one of a class removes itself at once and does nothing.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "engine/ui/ui.h"
#include "sdk/client_event.h"

class LevelTipPanel : public engine::Behaviour, public IClientEventListener {
 public:
  static inline engine::Ref<LevelTipPanel> Instance;

  std::int32_t Index = 0;
  engine::Ref<engine::Text> TxtCount;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void OnClientEventHandler(ClientEventType type, const ClientEventArgs& param) override;

  void OnClickClose();

  const engine::FieldTable* fields() const override;

 private:
  engine::Routine WaitAndStart();
  bool listening_ = false;
};

class LevelTipPane2 : public engine::Behaviour, public IClientEventListener {
 public:
  static inline engine::Ref<LevelTipPane2> Instance;

  engine::Ref<engine::Button> BtnClose;
  engine::Ref<engine::Button> BtnAd;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void OnClientEventHandler(ClientEventType type, const ClientEventArgs& param) override;

  void OnClickClose();
  void OnClickBtnAd();

  const engine::FieldTable* fields() const override;

 private:
  bool listening_ = false;
};
