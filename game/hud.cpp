// The game manager's balance texts, the count-up of collected coins into the balance, the
// level-completion marks of the current cycle and the haptic pulse.
#include <string>

#include "engine/core/saturating.h"
#include "engine/core/world.h"
#include "engine/haptics/haptics.h"
#include "engine/log/log.h"
#include "game/game_manager.h"
#include "game/object_ops.h"
#include "game/settings_store.h"
#include "progress/progress_record.h"
#include "progress/save_and_load.h"
#include "progress/skin_manager.h"
#include "progress/stored_keys.h"

void GameManagerH::WriteBalance() {
  const std::string money = gameData ? std::to_string(gameData->record.Money) : std::string("0");
  ops::SetText(coinText, money);
  ops::SetText(BonesCoinText, money);
  ops::SetText(WincoinText, money);
  ops::SetText(PlayAriaMonyText, money);
}

void GameManagerH::UpdateMoneyText() {
  if (gameData) ReadBack(SettingsOf(world()), StoredKeys::Coin, gameData->record.Money);
  WriteBalance();
  if (skinManager) skinManager->UpdateMoneyText();
}

// Several count-ups may run at once (one per pickup): each adds its own coins, one per
// 0.02 s, and each saves the record when it ends. A balance at the top of the int32 range
// stays there.
engine::Routine GameManagerH::Show_Text(std::int32_t coin) {
  engine::Log::Info("+++金币：" + std::to_string(coin));
  for (std::int32_t i = 0; i < coin; ++i) {
    if (gameData) {
      std::int32_t& money = gameData->record.Money;
      Mirror(SettingsOf(world()), StoredKeys::Coin, money, engine::SaturatingAdd(money, 1));
    }
    WriteBalance();
    co_yield engine::Wait(0.02f);
  }
  if (SaveAndLoad::instance) SaveAndLoad::instance->SaveData();
}

void GameManagerH::TextMove(engine::Text& text) {
  if (Getcoins >= 0 && static_cast<std::size_t>(Getcoins) < coinlist.size())
    text.text = std::to_string(coinlist[static_cast<std::size_t>(Getcoins)]);
}

void GameManagerH::CompleteLevel() {
  if (gameData) ReadBack(SettingsOf(world()), StoredKeys::LevelComplete, gameData->record.Complete_No);
  ops::SetActiveAll(complete_Img, false);
  // Marks 0 to LevelNo - 2; slots above 10 (reachable by skipping) ask for more marks than
  // there are, and those are passed over.
  const long long last = static_cast<long long>(LevelNo) - 2;
  for (long long i = 0; i <= last && i < static_cast<long long>(complete_Img.size()); ++i)
    ops::SetActive(complete_Img[static_cast<std::size_t>(i)], true);
}

void GameManagerH::Vibration() {
  world().System<engine::Haptics>().Pulse(Vibe ? engine::HapticType::HeavyImpact : engine::HapticType::None);
}
