/*
 * Sets up a match for the role the user plays, hider or seeker. Hide and Seek mirror each other:
 * both assign the role states, call StartMatch, set the speeds and ready the second seeker.
 * StartMatch raises timer->gametime, which RoleAlreadyChosen reads, so a later call of either does
 * nothing while that flag stays set. RendomHidAndSeek draws between the two, at once on a normal
 * level, or after AnnounceSpecialLevel's popup on a bonus or boss level.
 */
#include "levels/hide_and_seek_select.h"

#include "actors/enemy_ai_player.h"
#include "actors/enenmy.h"
#include "actors/player.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/game_manager.h"
#include "game/object_ops.h"
#include "sdk/sdk_manager.h"

namespace {

constexpr float kButtonsAway = 0.5f;
constexpr float kFillBarDelay = 4.f;
constexpr float kHiderSpeed = 16.f;       // the user's hider
constexpr float kHideMatchAiSpeed = 15.f;  // the AI hiders of a hide match
constexpr float kChaseSpeed = 20.f;       // seekers, and every AI hider of a seek match

constexpr float kPopupIn = 0.5f;
constexpr float kPopupOnScreen = 1.5f;
constexpr float kPopupOut = 1.f;

void ShrinkRoleButtons(GameManagerH& manager) {
  ops::ScaleTo(manager.SelectButton, 0.f, kButtonsAway).SetEase(engine::Ease::InOutBounce);
}

Enenmy* MainSeeker(const GameManagerH& manager) {
  return manager.Enemy_Player ? manager.Enemy_Player->GetComponent<Enenmy>() : nullptr;
}

// A null object or one without a NavMeshAgent is skipped, so callers can pass list entries and an
// unset seeker unchecked.
void SetAgentSpeed(engine::GameObject* object, float speed) {
  if (!object) return;
  if (auto* agent = object->GetComponent<engine::NavMeshAgent>()) agent->speed = speed;
}

void SetAgentSpeeds(const GameManagerH::ObjectList& objects, float speed) {
  for (const GameManagerH::ObjectRef& object : objects) SetAgentSpeed(object.get(), speed);
}

}  // namespace

// The role buttons shrink for half a second after a press and can be pressed again meanwhile;
// a second choice would set the match up twice. The clock is enabled by the first choice and
// stays so until the match ends, so it tells that a role is already chosen.
bool HideAndSeekSelect::RoleAlreadyChosen() const { return timer && timer->gametime; }

void HideAndSeekSelect::Hide() {
  GameManagerH* manager = GameManagerH::instanc;
  if (!manager || RoleAlreadyChosen()) return;
  ShrinkRoleButtons(*manager);

  Player* player = Player::instanc;
  Enenmy* seeker = MainSeeker(*manager);
  // Hide makes the player's character PLAYER and the seeker ENENMY; Seek gives them AIPLAYER and
  // PLAYER instead, so the user steers just one of the two.
  if (player) player->player_state = SelctPlayer::PLAYER;
  if (seeker) seeker->playerState = Seeker::EnemyPlayer::ENENMY;
  if (seeker) seeker->Agent();
  if (player) player->Agent();

  StartMatch(*manager);

  if (player) {
    ops::SetActive(player->Playercam, true);
    player->speed = kHiderSpeed;
  }
  SetAgentSpeeds(manager->AiPlayer, kHideMatchAiSpeed);
  SetAgentSpeed(manager->Enemy_Player.get(), kChaseSpeed);
  if (Skin) Skin->PlayerPropsAndSkinSet();

  if (manager->Is_BonesLevel) ClearBonusLevel(*manager, manager->Enemy_Player);
  Enemy2Active();
}

void HideAndSeekSelect::Seek() {
  GameManagerH* manager = GameManagerH::instanc;
  if (!manager || RoleAlreadyChosen()) return;
  ShrinkRoleButtons(*manager);

  Player* player = Player::instanc;
  Enenmy* seeker = MainSeeker(*manager);
  if (player) player->player_state = SelctPlayer::AIPLAYER;
  if (seeker) seeker->playerState = Seeker::EnemyPlayer::PLAYER;
  if (seeker) seeker->Agent();
  if (player) player->Agent();

  StartMatch(*manager);

  if (seeker) {
    ops::SetActive(seeker->Enemycam, true);
    seeker->speed = static_cast<std::int32_t>(kChaseSpeed);
  }
  SetAgentSpeeds(manager->AiPlayer, kChaseSpeed);
  // The player's own character is an AI hider in this match and gets its speed through its own
  // object, apart from the AiPlayer list.
  if (player) SetAgentSpeed(&player->gameObject(), kChaseSpeed);
  if (Skin) Skin->PlayerPropsAndSkinSet();

  // The user is the seeker here, so the player's character is the side taken out; Hide passes
  // Enemy_Player instead.
  if (manager->Is_BonesLevel) ClearBonusLevel(*manager, manager->Player_Main);
  Enemy2Active();
}

void HideAndSeekSelect::StartMatch(GameManagerH& manager) {
  manager.HideAndSeekSelect();
  manager.Enemy();
  if (timer) {
    // Must be set within the call that chose the role, before any wait: it is what turns away a
    // second Hide or Seek.
    timer->gametime = true;
    timer->playTime = true;
  }
  StartCoroutine(StartTimerFill());
}

void HideAndSeekSelect::ClearBonusLevel(GameManagerH& manager, const engine::Ref<engine::GameObject>& otherSide) {
  ops::SetActive(BonesLevelCoin, true);
  ops::SetActiveAll(manager.CroseImgActiveList, false);
  ops::SetActiveAll(manager.AiPlayer, false);
  ops::SetActive(otherSide, false);
  // No hiders are left to count: the count display (the count and its label) goes too.
  if (manager.EnemyScoreText)
    if (engine::Transform* display = manager.EnemyScoreText->transform().parent()) display->gameObject().SetActive(false);
}

// Whether or not Enemy_2 is shown: a hidden one is readied all the same.
void HideAndSeekSelect::Enemy2Active() {
  GameManagerH* manager = GameManagerH::instanc;
  if (!manager || !manager->Enemy_2) return;
  if (auto* second = manager->Enemy_2->GetComponent<EnemyAiPlayer>()) {
    // The second seeker gets the state the main seeker has in a hide match, whichever role was
    // chosen, so it stays AI-driven even when the user seeks.
    second->playerState = Seeker::EnemyPlayer::ENENMY;
    second->Agent();
  }
  SetAgentSpeed(manager->Enemy_2.get(), kChaseSpeed);
}

engine::Routine HideAndSeekSelect::StartTimerFill() {
  co_yield engine::Wait(kFillBarDelay);
  // Tested after the wait, since the timer may have gone during those 4 s.
  if (timer) timer->FillBar();
}

bool HideAndSeekSelect::DrawSeekRole() { return world().random().Range(0, 2) == 1; }

// A press the start screen does not take does nothing (GameManagerH::StartScreenUp).
void HideAndSeekSelect::RendomHidAndSeek() {
  GameManagerH* manager = GameManagerH::instanc;
  if (!manager || !manager->TakeRolePress()) return;
  // A level with both flags set counts as a bonus level. These branches only start the
  // announcement; the role is drawn when its popup has shrunk.
  if (manager->Is_BonesLevel) {
    StartCoroutine(AnnounceSpecialLevel(manager->BonesLevelPopup));
    engine::Log::Info("进入 Bones Level");
  } else if (manager->Is_BoseLevel) {
    StartCoroutine(AnnounceSpecialLevel(manager->BoseLevelPopup));
    engine::Log::Info("进入 Bose Level");
  } else {
    engine::Log::Info("进入正常关卡");
    if (DrawSeekRole()) {
      Seek();
      engine::Log::Info("猎杀者");
    } else {
      Hide();
      engine::Log::Info("躲藏者");
    }
    ShrinkRoleButtons(*manager);
  }
  if (SDKManager* sdk = SDKManager::Instance()) sdk->HidenFloatIcon();
}

// The popup is taken by value because the routine outlives this call, and its frame then keeps its
// own copy across the waits.
engine::Routine HideAndSeekSelect::AnnounceSpecialLevel(engine::Ref<engine::GameObject> popup) {
  if (GameManagerH* manager = GameManagerH::instanc) ShrinkRoleButtons(*manager);
  co_yield engine::Wait(kButtonsAway);
  ops::ScaleTo(popup, 1.f, kPopupIn).SetEase(engine::Ease::InOutBounce);
  // This wait runs from the start of the growth, not its end: 1.5 s less the 0.5 s of growth
  // leaves the popup at full size for 1 s.
  co_yield engine::Wait(kPopupOnScreen);
  ops::ScaleTo(popup, 0.f, kPopupOut)
      .SetEase(engine::Ease::InOutBounce)
      .OnComplete([self = engine::Ref<HideAndSeekSelect>(this)] {
        // The callback runs 1 s later, when this behaviour may be destroyed, so it holds a Ref and
        // tests it instead of using a bare this.
        if (!self) return;
        if (self->DrawSeekRole())
          self->Seek();
        else
          self->Hide();
      });
}

const engine::FieldTable* HideAndSeekSelect::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<HideAndSeekSelect>()
      .Add("timer", &HideAndSeekSelect::timer)
      .Add("Skin", &HideAndSeekSelect::Skin)
      .Add("BonesLevelCoin", &HideAndSeekSelect::BonesLevelCoin);
  return &table;
}
