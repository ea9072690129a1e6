// The game manager's role reward offers: the start screen's hide, hide-with-video and seek
// buttons, and the handlers of the tip panels' answers (OnHidenRewad, OnHidenRewardByAD,
// OnSeekReward) that start the match. Also the game's side of the SDK hooks.
//
// An offer's first steps (game mode, role-choice count, hidden power-ups, timer length) take
// effect at the press, before its video or tip panel, and stay even if the video fails.
// A press the start screen does not take (StartScreenUp) does nothing at all: a second role
// press while the buttons shrink would open a second tip panel, change the game mode and the
// clock of the match the first press starts, and count a second choice.
#include "engine/log/log.h"
#include "engine/tween/tween.h"
#include "game/game_manager.h"
#include "progress/charater_manager.h"
#include "game/object_ops.h"
#include "levels/hide_and_seek_select.h"
#include "levels/match_tool.h"
#include "sdk/event_manager.h"
#include "sdk/game_hooks.h"
#include "sdk/level_tip_panels.h"
#include "sdk/sdk_manager.h"

namespace {

constexpr float kButtonsAway = 0.5f;
constexpr float kPowerDelay = 4.f;

void Dispatch(ClientEventType type, const ClientEventArgs& args = EmptyClientEventArgs()) {
  EventManager::Instance()->DispatchClientEvent(type, args);
}

// The role buttons shrink away; then the tip panel opens and the floating icon goes.
void ShrinkButtonsThenOpen(GameManagerH& manager, ClientEventType open, ClientEventArgs args) {
  ops::ScaleTo(manager.SelectButton, 0.f, kButtonsAway)
      .SetEase(engine::Ease::InOutBounce)
      .OnComplete([open, args = std::move(args), self = engine::Ref<GameManagerH>(&manager)] {
        Dispatch(open, args);
        // A bonus level has no seeker: the hide tip panel's count says so.
        if (open == ClientEventType::OpenLevelTipPanel && self && self->Is_BonesLevel)
          if (LevelTipPanel* panel = LevelTipPanel::Instance.get(); panel && panel->TxtCount) panel->TxtCount->text = "0";
        if (SDKManager* sdk = SDKManager::Instance()) sdk->HidenFloatIcon();
      });
}

}  // namespace

void GameManagerH::ConnectSdk() {
  GameHooks::GiveReward = [] {
    if (GameManagerH* manager = instanc) manager->GiveReward();
  };
  GameHooks::OnRewardCharcter = [] {
    if (CharaterManager* shop = CharaterManager::Instance) shop->OnRewardCharcter();
  };
  GameHooks::GetLevelCount = &MatchTool::GetLevelCount;
}

void GameManagerH::HideReward() {
  if (!TakeRolePress()) return;
  engine::Log::Info("选择逃生者");
  Dispatch(ClientEventType::HidenProp);
  MatchTool::GameMode = 1;
  MatchTool::SetLevelCount();
  Dispatch(ClientEventType::SetTimer);
  ShrinkButtonsThenOpen(*this, ClientEventType::OpenLevelTipPanel, ClientEventArgs{std::int32_t{1}});
}

// The press is taken only when the video completes: a refused video leaves the start screen up
// for another button.
void GameManagerH::HideRewardByAD() {
  if (!StartScreenUp()) return;
  MatchTool::GameMode = 1;
  Dispatch(ClientEventType::HidenProp);
  Dispatch(ClientEventType::SetTimer);
  MatchTool::SetLevelCount();
  SDKManager* sdk = SDKManager::Instance();
  if (!sdk) return;
  sdk->ShowReward([self = engine::Ref<GameManagerH>(this)] {
    // A result that arrives once the start screen has gone opens nothing.
    if (!self || !self->TakeRolePress()) return;
    ShrinkButtonsThenOpen(*self, ClientEventType::OpenLevelTipPanel, ClientEventArgs{std::int32_t{2}});
  });
}

void GameManagerH::SeekReward() {
  if (!TakeRolePress()) return;
  engine::Log::Info("选择猎杀者");
  MatchTool::GameMode = 2;
  Dispatch(ClientEventType::HidenProp);
  Dispatch(ClientEventType::SetTimer);
  MatchTool::SetLevelCount();
  ShrinkButtonsThenOpen(*this, ClientEventType::OpenLevelTipPanel2, EmptyClientEventArgs());
}

void GameManagerH::OnHideReward() {
  rewardType = RewardType::Hide;
  if (Is_BonesLevel) {
    engine::Log::Info("Is_BonesLevel");
    StartCoroutine(BonesLevelPopUpShow());
  } else if (instanc && instanc->Is_BoseLevel) {
    engine::Log::Info("Is_BoseLevel");
    StartCoroutine(BoseLevelPopUpShow());
  } else if (hideAndSeekSelect) {
    hideAndSeekSelect->Hide();
  }
}

// The hide match of the plain offer, with the power 4 s later.
void GameManagerH::OnHideRewardByAD() {
  StartCoroutine(Wait());
  OnHideReward();
}

void GameManagerH::OnSeekReward() {
  rewardType = RewardType::Seek;
  if (Is_BonesLevel)
    StartCoroutine(BonesLevelPopUpShow());
  else if (instanc && instanc->Is_BoseLevel)
    StartCoroutine(BoseLevelPopUpShow());
  else if (hideAndSeekSelect)
    hideAndSeekSelect->Seek();
}

engine::Routine GameManagerH::Wait() {
  co_yield engine::Wait(kPowerDelay);
  Dispatch(ClientEventType::ShowPowerTime);
}
