/*
 * Drives two pop-up panels that stay hidden until a client event activates them, and reports their
 * outcome as further client events. Activation leads to OnEnable, which asks for adverts; the
 * first panel then closes itself through a timed routine, while the second waits for a button or a
 * finished video. Each class keeps its one live panel in the static Instance, and listening_
 * records whether this object registered, so teardown undoes only what its own Awake did.
 */
#include "sdk/level_tip_panels.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "sdk/event_manager.h"
#include "sdk/game_hooks.h"
#include "sdk/sdk_manager.h"

namespace {

constexpr float kTipSeconds = 1.f;  // real time, so a stopped game clock does not hold it
constexpr std::int32_t kIntersFromChoice = 3;

void SetOwnAlpha(engine::GameObject& object, float alpha) {
  if (auto* group = object.GetComponent<engine::CanvasGroup>()) group->setAlpha(alpha);
}

}  // namespace

// ---- LevelTipPanel ------------------------------------------------------------------------

void LevelTipPanel::Awake() {
  // A live panel other than this one wins, so the duplicate leaves before registering or touching
  // Instance. A panel already being destroyed does not count, which lets a replacement take over
  // while the old one is going away.
  if (LevelTipPanel* live = Instance.get(); live && !live->isDestroying() && live != this) {
    world().Destroy(*this);
    return;
  }
  Instance = this;
  EventManager::Instance()->RegisterClientEventListener(ClientEventType::OpenLevelTipPanel, this);
  listening_ = true;
  SetOwnAlpha(gameObject(), 1.f);
  gameObject().SetActive(false);
}

void LevelTipPanel::OnDestroy() {
  // A duplicate turned away in Awake never registered, so its flag is still false and nothing is
  // unregistered for it.
  if (listening_) EventManager::Instance()->UnRegisterClientEventListener(ClientEventType::OpenLevelTipPanel, this);
  listening_ = false;
}

void LevelTipPanel::OnClientEventHandler(ClientEventType type, const ClientEventArgs& param) {
  if (type != ClientEventType::OpenLevelTipPanel) return;
  const std::optional<std::int32_t> index = ClientEventArgInt(param, 0);
  if (!index) {
    engine::Log::Error("LevelTipPanel: OpenLevelTipPanel wants one int32 argument");
    return;
  }
  // Stored before the wait starts, because WaitAndStart reads Index once the wait is over to
  // choose its event.
  Index = *index;
  gameObject().SetActive(true);
  // Under an inactive parent the panel stays inactive in the hierarchy even after SetActive(true),
  // and then no wait is started.
  if (gameObject().activeInHierarchy()) StartCoroutine(WaitAndStart());
}

void LevelTipPanel::OnEnable() {
  if (SDKManager* sdk = SDKManager::Instance()) sdk->ShowBigNative();
  if (world().random().Range(1, 3) == 2) {
    if (TxtCount) TxtCount->text = "2";
    EventManager::Instance()->DispatchClientEvent(ClientEventType::ShowDoubleAI);
  } else if (TxtCount) {
    TxtCount->text = "1";
  }
}

engine::Routine LevelTipPanel::WaitAndStart() {
  co_yield engine::WaitRealtime(kTipSeconds);
  EventManager::Instance()->DispatchClientEvent(Index == 1 ? ClientEventType::OnHidenRewad
                                                           : ClientEventType::OnHidenRewardByAD);
  gameObject().SetActive(false);
}

void LevelTipPanel::OnClickClose() { gameObject().SetActive(false); }

const engine::FieldTable* LevelTipPanel::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<LevelTipPanel>()
      .Add("Index", &LevelTipPanel::Index)
      .Add("TxtCount", &LevelTipPanel::TxtCount);
  return &table;
}

// ---- LevelTipPane2 ------------------------------------------------------------------------

void LevelTipPane2::Awake() {
  if (LevelTipPane2* live = Instance.get(); live && !live->isDestroying() && live != this) {
    world().Destroy(*this);
    return;
  }
  Instance = this;
  EventManager::Instance()->RegisterClientEventListener(ClientEventType::OpenLevelTipPanel2, this);
  listening_ = true;
  SetOwnAlpha(gameObject(), 1.f);
  // The click handlers hold a Ref rather than a bare this and test it on each click, so a click
  // after the panel is destroyed does nothing.
  const engine::Ref<LevelTipPane2> self(this);
  if (BtnClose)
    BtnClose->AddListener("LevelTipPane2.OnClickClose", [self] {
      if (self) self->OnClickClose();
    });
  if (BtnAd)
    BtnAd->AddListener("LevelTipPane2.OnClickBtnAd", [self] {
      if (self) self->OnClickBtnAd();
    });
  gameObject().SetActive(false);
}

void LevelTipPane2::OnDestroy() {
  if (listening_) EventManager::Instance()->UnRegisterClientEventListener(ClientEventType::OpenLevelTipPanel2, this);
  listening_ = false;
}

void LevelTipPane2::OnClientEventHandler(ClientEventType type, const ClientEventArgs&) {
  if (type == ClientEventType::OpenLevelTipPanel2) gameObject().SetActive(true);
}

void LevelTipPane2::OnEnable() {
  SDKManager* sdk = SDKManager::Instance();
  if (!sdk) return;
  sdk->ShowBigNative();
  // Without the hook the count is 0, below the threshold. A count of 2 brings just the native
  // advert, 3 brings the interstitial too.
  const std::int32_t choices = GameHooks::GetLevelCount ? GameHooks::GetLevelCount() : 0;
  if (choices >= kIntersFromChoice) sdk->ShowInters();
}

void LevelTipPane2::OnClickClose() {
  EventManager::Instance()->DispatchClientEvent(ClientEventType::OnSeekReward);
  gameObject().SetActive(false);
}

void LevelTipPane2::OnClickBtnAd() {
  SDKManager* sdk = SDKManager::Instance();
  if (!sdk) return;
  sdk->ShowReward([self = engine::Ref<LevelTipPane2>(this)] {
    // The video belongs to the open panel: a result that comes after it closed grants nothing.
    if (!self || self->isDestroying() || !self->gameObject().activeInHierarchy()) return;
    // ShowAI is dispatched ahead of OnSeekReward, the event that OnClickClose sends too; the extra
    // event is what watching the video adds.
    EventManager::Instance()->DispatchClientEvent(ClientEventType::ShowAI, ClientEventArgs{std::int32_t{2}});
    EventManager::Instance()->DispatchClientEvent(ClientEventType::OnSeekReward);
    self->gameObject().SetActive(false);
  });
}

const engine::FieldTable* LevelTipPane2::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<LevelTipPane2>()
      .Add("BtnClose", &LevelTipPane2::BtnClose)
      .Add("BtnAd", &LevelTipPane2::BtnAd);
  return &table;
}
