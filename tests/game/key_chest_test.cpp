// Keys and the chest: collecting keys up to three, the HUD and popup key icons with the key
// badge, the key popup and its chest, the boxes that each cost a key for a prize, and the
// video for three more keys.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/game/economy_scene.h"

namespace {

using economy_scene::EconomySceneTest;

class KeyChestTest : public EconomySceneTest {
 protected:
  void SetUp() override {
    EconomySceneTest::SetUp();
    BuildEconomy();
    BootToStartScreen();
  }

  void HoldKeys(std::int32_t keys) {
    settings->SetInt(StoredKeys::Key, keys);
    gm->Key = keys;
  }
  std::vector<bool> HudIcons() const { return Active(gm->KeyImg); }
  std::vector<bool> PopupIcons() const { return Active(gm->KeyPopupKeyImg); }
  engine::GameObject& Box(int i) { return *gm->Open_Box[static_cast<std::size_t>(i)]; }
  bool GetButtonOn() const { return gm->GetButton->interactable; }
};

TEST_F(KeyChestTest, KeysAddUpToThreeAndTheIconsFollow) {
  const std::vector<std::vector<bool>> icons = {
      {true, false, false}, {true, true, false}, {true, true, true}, {true, true, true}};
  for (std::size_t i = 0; i < icons.size(); ++i) {
    gm->CollectKey();
    EXPECT_EQ(gm->Key, std::min<int>(static_cast<int>(i) + 1, 3)) << "key " << i + 1;
    EXPECT_EQ(HudIcons(), icons[i]) << "key " << i + 1;
    EXPECT_EQ(PopupIcons(), icons[i]) << "key " << i + 1;
  }
  EXPECT_EQ(StoredInt(StoredKeys::Key), 3);
  EXPECT_EQ(gm->KeyText->text, "3");
}

// The stored "Key" can hold any int32. Three or more keys collect no more; the extra-key video
// stops at the top of the range; a count of none or below opens no box.
TEST_F(KeyChestTest, KeyCountsAtTheEndsOfTheRange) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  enum class Act { Collect, Video, Box };
  struct Case {
    const char* name;
    Act act;
    std::int32_t keys, keysAfter;
  };
  const Case cases[] = {
      {"collect_past_the_cap", Act::Collect, 4, 4},
      {"collect_at_the_top", Act::Collect, kMax, kMax},
      {"collect_at_the_bottom", Act::Collect, kMin, kMin + 1},
      {"video_near_the_top", Act::Video, kMax - 1, kMax},
      {"video_at_the_bottom", Act::Video, kMin, kMin + 3},
      {"box_with_a_debt_of_keys", Act::Box, -1, -1},
      {"box_at_the_bottom", Act::Box, kMin, kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HoldKeys(c.keys);
    record().Money = 0;
    switch (c.act) {
      case Act::Collect: gm->CollectKey(); break;
      case Act::Video: gm->KeyRward(); break;
      case Act::Box: gm->OpenBox(Box(0)); break;
    }
    EXPECT_EQ(gm->Key, c.keysAfter);
    EXPECT_EQ(StoredInt(StoredKeys::Key), c.keysAfter);
    if (c.act == Act::Box) {
      EXPECT_FALSE(Box(0).activeSelf());
      StepSeconds(3.f);
      EXPECT_EQ(record().Money, 0) << "a box opened without a key paid out";
    }
  }
}

// Pops at every refresh: up in 0.5 s; 2 s after the refresh down again in 0.5 s.
TEST_F(KeyChestTest, KeyBadgePopsAtARefresh) {
  gm->CollectKey();
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(ScaleOf(gm->KeyButton), 1.f);
  StepSeconds(1.5f);
  EXPECT_FLOAT_EQ(ScaleOf(gm->KeyButton), 1.f);
  StepSeconds(0.25f);
  EXPECT_NEAR(ScaleOf(gm->KeyButton), 0.5f, 0.04f);
  StepSeconds(0.25f);
  EXPECT_FLOAT_EQ(ScaleOf(gm->KeyButton), 0.f);
}

// Counts outside one to three hide every icon; one or two leave the icons above alone.
TEST_F(KeyChestTest, IconRuleByKeyCount) {
  struct Case {
    std::int32_t keys;
    std::vector<bool> from, to;
  };
  const Case cases[] = {
      {0, {true, true, true}, {false, false, false}},
      {4, {true, true, true}, {false, false, false}},
      {6, {true, false, true}, {false, false, false}},
      {1, {false, true, true}, {true, true, true}},
      {2, {false, false, true}, {true, true, true}},
      {3, {false, false, false}, {true, true, true}},
  };
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < 3; ++i) gm->KeyImg[i]->SetActive(c.from[i]);
    gm->Key = c.keys;
    gm->KeyImgOpen();
    EXPECT_EQ(HudIcons(), c.to) << c.keys << " keys";
  }
}

TEST_F(KeyChestTest, PopupWithThreeKeysShowsTheChestButtonAndDisablesTheVideo) {
  HoldKeys(3);
  gm->KeyPopUpOpen();
  EXPECT_TRUE(gm->KeyPopUpBg->activeSelf());
  EXPECT_FALSE(GetButtonOn());
  EXPECT_FALSE(gm->SettingButton->activeSelf());
  gm->KeyPopUp();
  EXPECT_TRUE(gm->ChestScreen->activeSelf());
}

// Three boxes in a row: 3 -> 2 -> 1 -> 0 keys, each a prize from the list counted in and
// shown in its box; at 0 the video button comes on and every icon is gone.
TEST_F(KeyChestTest, EachBoxCostsAKeyAndPaysAPrize) {
  HoldKeys(3);
  gm->KeyPopUpOpen();
  gm->KeyImgOpen();
  record().Money = 0;
  std::int32_t prizes = 0;
  const std::vector<std::vector<bool>> popupAfter = {{true, true, false}, {true, false, false}, {false, false, false}};
  for (int i = 0; i < 3; ++i) {
    gm->OpenBox(Box(i));
    const std::int32_t prize = gm->coinlist[static_cast<std::size_t>(gm->Getcoins)];
    prizes += prize;
    EXPECT_EQ(gm->Key, 2 - i);
    EXPECT_EQ(StoredInt(StoredKeys::Key), 2 - i);
    EXPECT_EQ(gm->o, i + 1);
    EXPECT_TRUE(Box(i).activeSelf());
    EXPECT_EQ(prizeTexts[static_cast<std::size_t>(i)]->text, std::to_string(prize));
    EXPECT_EQ(PopupIcons(), popupAfter[static_cast<std::size_t>(i)]);
    EXPECT_EQ(GetButtonOn(), i == 2);
  }
  EXPECT_EQ(HudIcons(), std::vector<bool>(3, false));
  StepSeconds(10.f);
  EXPECT_EQ(record().Money, prizes);
  EXPECT_EQ(Saved().Money, prizes);
}

TEST_F(KeyChestTest, BoxWithoutKeysOrAlreadyOpenPaysNothing) {
  HoldKeys(1);
  gm->OpenBox(Box(0));
  gm->OpenBox(Box(0));  // open already: a second press costs nothing
  EXPECT_EQ(gm->o, 1);
  gm->OpenBox(Box(1));  // no key left
  EXPECT_FALSE(Box(1).activeSelf());
  EXPECT_EQ(gm->o, 1);
  EXPECT_EQ(gm->Key, 0);
  EXPECT_TRUE(GetButtonOn());
}

TEST_F(KeyChestTest, SinglePrizeListAlwaysPaysThatPrize) {
  gm->coinlist = {70};
  HoldKeys(3);
  record().Money = 0;
  for (int i = 0; i < 3; ++i) gm->OpenBox(Box(i));
  StepSeconds(6.f);
  EXPECT_EQ(record().Money, 210);
}

TEST_F(KeyChestTest, ExtraKeyVideoAddsThreeWithoutLimitAndFailsQuietly) {
  HoldKeys(2);
  gm->GetButton->interactable = true;
  gm->OnExtraKey();
  EXPECT_EQ(gm->Key, 5);
  EXPECT_EQ(StoredInt(StoredKeys::Key), 5);
  EXPECT_EQ(gm->KeyText->text, "5");
  EXPECT_FALSE(GetButtonOn());

  world->app().setInternetReachability(engine::Reachability::NotReachable);
  gm->OnExtraKey();
  EXPECT_EQ(gm->Key, 5);
}

// The three keys a video gives are shown at once, in the popup and on the HUD, not only
// after the next box is opened.
TEST_F(KeyChestTest, TheThreeKeysOfAVideoShowTheirIconsAtOnce) {
  HoldKeys(3);
  for (int i = 0; i < 3; ++i) gm->OpenBox(Box(i));
  ASSERT_EQ(gm->Key, 0);
  ASSERT_EQ(PopupIcons(), (std::vector<bool>{false, false, false}));
  gm->OnExtraKey();
  ASSERT_EQ(gm->Key, 3);
  EXPECT_EQ(PopupIcons(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(HudIcons(), (std::vector<bool>{true, true, true}));
}

// After nine boxes the next three keys give a fresh board; before that the board stays.
TEST_F(KeyChestTest, NineBoxesOpenedAndThreeKeysResetTheBoard) {
  HoldKeys(3);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 3; ++i) gm->OpenBox(Box(round * 3 + i));
    if (round < 2) {
      gm->KeyRward();
      EXPECT_EQ(CountActive(gm->Open_Box), (round + 1) * 3);
    }
  }
  EXPECT_EQ(gm->o, 9);
  gm->KeyRward();
  EXPECT_EQ(gm->o, 0);
  EXPECT_EQ(CountActive(gm->Open_Box), 0);
  EXPECT_EQ(gm->Key, 3);
}

// Closing hides the chest with its opened boxes but keeps the count of boxes opened.
TEST_F(KeyChestTest, ClosingThePopupHidesTheChestAndKeepsTheCount) {
  HoldKeys(3);
  gm->KeyPopUpOpen();
  gm->KeyPopUp();
  gm->OpenBox(Box(4));
  gm->CloseKeyPopUp();
  StepSeconds(3.f);
  EXPECT_FALSE(gm->KeyPopUpBg->activeSelf());
  EXPECT_FALSE(gm->ChestScreen->activeSelf());
  EXPECT_FALSE(Box(4).activeSelf());
  EXPECT_EQ(gm->o, 1);
  EXPECT_TRUE(gm->StartCanvas->gameObject().activeSelf());
}

}  // namespace
