#pragma once
// EconomySceneTest: the match scene (match_scene.h) with the parts the coin rewards, the chest
// and the seeker shop use: the needle and two flying coin images with their target, the HUD
// and popup key icons, the key badge, the chest screen with nine boxes (each opened image
// carries a prize text), the extra-key button, a prize list, and the seeker page of the shop
// (buy buttons and their texts, placeholders, marks, highlights, preview models, hint texts
// and a follow camera). The seeker record is the authored one: seeker 0 owned, seeker 1 at
// 5000 coins or 1 video (not yet for sale), seeker 2 at 50000 coins or 2 videos (for sale).
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/effects/effects.h"
#include "tests/game/match_scene.h"

namespace economy_scene {

using start_scene::Frames;

class EconomySceneTest : public match_scene::MatchSceneTest {
 protected:
  void SetUp() override {
    MatchSceneTest::SetUp();
    auto& seekers = initialRecord.newCharcter.Enemy_New;
    seekers[0] = {true, true, 0, 0};
    seekers[1] = {false, false, 5000, 1};
    seekers[2] = {true, false, 50000, 2};
  }

  void BuildEconomy() {
    BuildMatch();
    GameManagerH& g = *gm;
    engine::GameObject& ui = Obj("EconomyCanvas");
    auto part = [&](const std::string& name, bool active = true) -> engine::GameObject& {
      return Obj(name, &ui, active);
    };
    for (int i = 0; i < 2; ++i) {
      engine::GameObject& coin = part("FlyCoin" + std::to_string(i), false);
      coin.transform().setPosition({float(i), 1.f, 0.f});
      g.Coin_For_Move_RewardVideo.push_back(&coin);
    }
    g.LastPoint = &part("LastPoint");
    g.LastPoint->transform().setPosition({5.f, 5.f, 0.f});
    g.CoinMoveParti = &part("CoinMoveParti").AddComponent<engine::ParticleSystem>();

    for (int i = 0; i < 3; ++i) g.KeyImg.push_back(&part("HudKey" + std::to_string(i), false));
    for (int i = 0; i < 3; ++i) g.KeyPopupKeyImg.push_back(&part("PopupKey" + std::to_string(i), false));
    g.KeyButton = &part("KeyButton");
    g.KeyButton->transform().setLocalScale(engine::Vec3(0.f));
    g.ChestScreen = &part("ChestScreen", false);
    g.GetButton = &part("GetButton").AddComponent<engine::Button>();
    g.Open_Box.clear();
    for (int i = 0; i < 9; ++i) {
      engine::GameObject& img = Obj("OpenBox" + std::to_string(i), g.ChestScreen.get(), false);
      prizeTexts.push_back(&Obj("Prize", &img).AddComponent<engine::Text>());
      g.Open_Box.push_back(&img);
    }
    g.coinlist = {50, 80, 100};

    CharaterManager& s = *shop;
    for (int i = 0; i < 3; ++i) {
      s.SkinPlayerList.push_back(&part("Preview" + std::to_string(i), false));
      s.SlectImg.push_back(&part("Highlight" + std::to_string(i), false));
      s.Unlock_Text.push_back("hint " + std::to_string(i));
    }
    s.MoneyButton = &part("MoneyButton", false).AddComponent<engine::Button>();
    s.AdButton = &part("AdButton", false).AddComponent<engine::Button>();
    s.MoneyText = &TextObj("MoneyText", "-");
    s.AdText = &TextObj("AdText", "-");
    s.UnlockText = &TextObj("UnlockText", "-");
    s.UnlockImg = &part("UnlockImg");
    s.RightImg = &part("RightImg", false);
    s.ObjnewRight = &part("ObjnewRight", false);
    s.NewENemyPanel = &part("NewENemyPanel", false);
    s.NewEnemySelectImg = &part("NewEnemySelectImg", false);
    s.ObjMoneyBtn4 = &part("ObjMoneyBtn4", false);
    s.ObjAdBtn4 = &part("ObjAdBtn4", false);
    s.Money_character = &TextObj("Money_character", "-");
    s.Ad_character = &TextObj("Ad_character", "-");
    s.SkinShopParts = {&part("SkinPage"), &part("PropPage")};
    s.ShopScreen = &part("ShopScreen", false);
    camera = &part("EnemyCam").AddComponent<engine::FollowCamera>();
    s.EnemyCam = &camera->gameObject();
  }

  GameData& record() { return progress->record; }
  std::int32_t StoredInt(std::string_view key) { return settings->GetInt(key, -1); }
  bool Shown(const engine::Ref<engine::GameObject>& o) const { return o && o->activeSelf(); }
  bool Shown(const engine::Ref<engine::Button>& b) const { return b && b->gameObject().activeSelf(); }

  std::vector<engine::Text*> prizeTexts;  // the prize text in each opened image
  engine::FollowCamera* camera = nullptr;
};

}  // namespace economy_scene
