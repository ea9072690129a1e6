// The win-screen progress towards a free prop: two wins on an early main level fill the prop's
// bar, the move to the next level opens the unlock display in its prop variant, and taking the
// prop for free (by its own button's video, or by the reward dispatcher's prop kind) grants the
// prop the display showed, saves it, closes the display and sets the next level up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/effects/effects.h"
#include "tests/game/economy_scene.h"

namespace {

using economy_scene::EconomySceneTest;
using match_scene::Role;

class PropUnlock : public EconomySceneTest {
 protected:
  void SetUp() override {
    EconomySceneTest::SetUp();
    GameData& r = initialRecord;
    r.skinData.Item = {{true, 0, 0, 0.f}, {false, 150, 1, 0.f}, {false, 250, 1, 0.f}};
    r.Is_Props = true;
    r.props_no = 1;
    r.skinno = 1;
    r.LevelNoMain = 1;  // main levels 1 to 4 fill a prop by half a bar a win
  }

  // The economy scene with the unlock display and a bar and a picture for each of three props.
  void BuildWithUnlockDisplay() {
    BuildEconomy();
    GameManagerH& g = *gm;
    engine::GameObject& ui = Obj("UnlockCanvas");
    auto part = [&](const std::string& name, float scale = 1.f) -> engine::GameObject& {
      engine::GameObject& o = Obj(name, &ui);
      o.transform().setLocalScale(engine::Vec3(scale));
      return o;
    };
    g.FillCompletePopup = &part("FillCompletePopup").AddComponent<engine::CanvasGroup>();
    g.FillCompletePopup->setAlpha(0.f);
    g.FillCompletePopup->blocksRaycasts = false;
    g.FillCompletePopup->interactable = false;
    g.SkinTitel = &part("SkinTitel").AddComponent<engine::RectTransform>();
    g.PropsTitel = &part("PropsTitel").AddComponent<engine::RectTransform>();
    g.SkinListObject = &part("SkinListObject", 0.f);
    g.PropsListObject = &part("PropsListObject", 0.f);
    g.SkinFreeButton = &part("SkinFreeButton", 0.f);
    g.PropsFreeButton = &part("PropsFreeButton", 0.f);
    g.NoThanksButton = &part("NoThanksButton", 0.f);
    g.UnlockParti = &part("UnlockParti").AddComponent<engine::ParticleSystem>();
    g.skinData.Props.clear();
    for (int i = 0; i < 3; ++i) {
      engine::GameObject& bar = Obj("PropBar" + std::to_string(i), &ui, false);
      g.skinData.Props.push_back({.FillObject = &bar,
                                  .FillImg = &bar.AddComponent<engine::Image>(),
                                  .FillCompletPopupImg = &Obj("PropPicture" + std::to_string(i), &ui, false)});
    }
  }

  void WinAndTakeNext() {
    StartMatch(Role::Hide);
    gm->GameWin();
    gm->win = true;
    StepSeconds(7.5f);
    gm->OnNextLevelBtnClick();
  }

  float PropFill(std::size_t i) { return record().skinData.Item[i].fillAmount; }
  std::vector<bool> PicturesShown() const {
    std::vector<bool> shown;
    for (const auto& widget : gm->skinData.Props) shown.push_back(widget.FillCompletPopupImg->activeSelf());
    return shown;
  }
};

TEST_F(PropUnlock, TwoWinsFillThePropAndItsDisplayGivesItForFree) {
  enum class Answer { FreeButton, Dispatcher };
  struct Case {
    const char* name;
    Answer answer;
    int propLogLines;  // "WinScreenProps"
  };
  const Case cases[] = {
      {"the prop's free button", Answer::FreeButton, 1},
      {"the dispatcher's free-prop kind", Answer::Dispatcher, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildWithUnlockDisplay();
    BootToStartScreen();

    // The first win fills half the bar; the next level begins as usual.
    WinAndTakeNext();
    EXPECT_FLOAT_EQ(PropFill(1), 0.5f);
    EXPECT_FALSE(gm->Is_Unlock);
    StepSeconds(3.f);
    EXPECT_EQ(ShownSlots(), std::vector<int>{2});
    EXPECT_FLOAT_EQ(gm->FillCompletePopup->alpha(), 0.f);

    // The second fills it; its Next opens the display in its prop variant.
    log.Clear();
    WinAndTakeNext();
    EXPECT_FLOAT_EQ(PropFill(1), 1.f);
    EXPECT_FLOAT_EQ(Saved().skinData.Item[1].fillAmount, 1.f);
    EXPECT_TRUE(gm->Is_Unlock);
    StepSeconds(6.f);
    EXPECT_EQ(log.Count("打开解锁皮肤面板： 当前解锁的皮肤：1"), 1);
    EXPECT_FLOAT_EQ(gm->FillCompletePopup->alpha(), 1.f);
    EXPECT_TRUE(gm->FillCompletePopup->blocksRaycasts);
    EXPECT_TRUE(gm->FillCompletePopup->interactable);
    EXPECT_FLOAT_EQ(gm->PropsTitel->anchoredPosition().y, -155.f);
    EXPECT_FLOAT_EQ(gm->SkinTitel->anchoredPosition().y, 200.f);
    EXPECT_EQ(PicturesShown(), (std::vector<bool>{false, true, false}));
    EXPECT_FLOAT_EQ(ScaleOf(gm->PropsListObject), 1.f);
    EXPECT_FLOAT_EQ(ScaleOf(gm->SkinListObject), 0.f);
    EXPECT_GE(ScaleOf(gm->PropsFreeButton), 1.f);  // pulsing between 1 and 1.1
    EXPECT_FLOAT_EQ(ScaleOf(gm->SkinFreeButton), 0.f);
    EXPECT_FLOAT_EQ(ScaleOf(gm->NoThanksButton), 1.f);
    EXPECT_EQ(gm->UnlockParti->playCount(), 1);
    EXPECT_EQ(ShownSlots(), std::vector<int>{2}) << "the next level waits for the display";
    EXPECT_FALSE(record().skinData.Item[1].isUnlock);

    log.Clear();
    if (c.answer == Answer::FreeButton) {
      gm->WinScreenPropsUnlock();
    } else {
      gm->rewardType = RewardType::WinScreenProps;
      gm->GiveReward();
    }
    EXPECT_EQ(log.Count("WinScreenProps"), c.propLogLines);
    EXPECT_FALSE(gm->Is_Unlock);
    const SkinData::Data& prop = record().skinData.Item[1];
    EXPECT_TRUE(prop.isUnlock);
    EXPECT_EQ(prop.adCount, 0);
    EXPECT_EQ(record().propsno, 1);
    EXPECT_FALSE(record().skinData.Item[2].isUnlock);
    EXPECT_TRUE(Saved().skinData.Item[1].isUnlock);
    EXPECT_EQ(Saved().propsno, 1);
    EXPECT_FALSE(gm->FillCompletePopup->blocksRaycasts);
    EXPECT_FALSE(gm->FillCompletePopup->interactable);

    StepSeconds(1.2f);
    EXPECT_FLOAT_EQ(gm->FillCompletePopup->alpha(), 0.f);
    EXPECT_EQ(ShownSlots(), std::vector<int>{3});
    EXPECT_EQ(log.Count("开始游戏"), 1);
    EndCase();
  }
}

}  // namespace
