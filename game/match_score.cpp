// The game manager's score of a running match: coins picked up (into the balance and into the
// match's coins), keys, hiders caught and hiders brought back. A catch that leaves no hider to
// catch in a match where the user steers the seeker wins it.
// The counts come from the stored settings and the save as well, so any int32 may be met:
// sums stop at the ends of the range, and the key cap is a bound, not a single value.
#include <string>

#include "actors/enenmy.h"
#include "actors/pickups.h"
#include "engine/core/saturating.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/game_manager.h"
#include "game/object_ops.h"
#include "game/settings_store.h"
#include "progress/skin_manager.h"
#include "progress/stored_keys.h"

namespace {
constexpr std::int32_t kMaxKeys = 3;
}

void GameManagerH::CollectCoin(engine::GameObject& coin) {
  const Coins* value = coin.GetComponent<Coins>();
  if (!value) return;
  engine::Log::Info("旋转速度：" + std::to_string(value->Speed));
  StartCoroutine(Show_Text(value->CoinsNo));
  if (skinManager) skinManager->UpdateMoneyText();
}

void GameManagerH::WinCoinDesplay(engine::GameObject& coin) {
  const Coins* value = coin.GetComponent<Coins>();
  if (!value) return;
  Mirror(SettingsOf(world()), StoredKeys::CoinDis, wincoin, engine::SaturatingAdd(wincoin, value->CoinsNo));
  ops::SetText(LevelCoinCollect, std::to_string(wincoin));
}

void GameManagerH::CollectKey() {
  if (Key >= kMaxKeys) return;  // the pickup is used up all the same
  Mirror(SettingsOf(world()), StoredKeys::Key, Key, Key + 1);
  ops::SetText(KeyText, std::to_string(Key));
  KeyImgOpen();
}

void GameManagerH::EnemyScoreLos() {
  EnemyScore = engine::SaturatingSub(EnemyScore, 1);
  ops::SetText(EnemyScoreText, std::to_string(EnemyScore));
  Mirror(SettingsOf(world()), StoredKeys::DieScore, DieScoreDis, engine::SaturatingAdd(DieScoreDis, 1));
  ops::SetText(LevelDieScoreDis, std::to_string(DieScoreDis));
  Crose_Img_Count = engine::SaturatingAdd(Crose_Img_Count, 1);
  const Enenmy* seeker = Enemy_Player ? Enemy_Player->GetComponent<Enenmy>() : nullptr;
  if (seeker && seeker->playerState == Enenmy::EnemyPlayer::PLAYER && EnemyScore == 0) {
    GameWin();
    win = true;
  }
  // A count beyond the list draws the marks that exist.
  for (std::int32_t i = 0; i < Crose_Img_Count; ++i)
    if (engine::GameObject* mark = ops::At(Crose_Img, i)) mark->SetActive(true);
}

void GameManagerH::AiPlayeReSpown() {
  EnemyScore = engine::SaturatingAdd(EnemyScore, 1);
  Crose_Img_Count = engine::SaturatingSub(Crose_Img_Count, 1);
  if (!TempImg.empty()) {
    ops::SetActive(TempImg.back(), false);
    TempImg.pop_back();
  }
  SaveCount = engine::SaturatingAdd(SaveCount, 1);
}
