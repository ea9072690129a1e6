// The skin and prop shop and the win's skin progress, on a small hand-wired scene: a record of
// four skins and three props, the save manager over a temporary data folder, the player's
// model (a Skin with four materials and three props), the shop's preview model, and the shop's
// buttons, texts, highlights and ticks. The game manager sits on an object that is never woken:
// only its skin operations are called.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "actors/player.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "engine/ui/ui.h"
#include "game/game_manager.h"
#include "game/settings_store.h"
#include "progress/progress_record.h"
#include "progress/save_and_load.h"
#include "progress/skin_manager.h"
#include "sdk/global_object.h"
#include "tests/engine/storage/temp_dir.h"

namespace {

// Drives a shop through taps, purchases, reward videos and wins, then checks the live record, the
// widgets and the save file against each other. A test edits the fixture's `record` first and then
// calls Build, which copies it into a new world; from there on the live copy is reached through
// R(). Saved() reads the file back, so what is in memory and what is on disk are checked apart.
// Tests that build once per case destroy the world in between and also clear the settings or the
// save file where a leftover would leak into the next case.
constexpr float kStep = 1.f / 60.f;

using Data = SkinData::Data;

// The temporary folder, the settings and the seed record belong to the fixture, so they outlive a
// world.reset() and carry over to the next Build in the same test. The raw pointers to components
// belong to the world and dangle from its reset until Build sets them again.
class SkinShopTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStderrEnabled(false);
    settings = std::make_unique<engine::StoredSettings>(folder);
    // Each entry reads owned, price, videos still needed, bar fill. Skin 2, for example, costs 300
    // coins or three videos. With the balance of 250 set below, skins 1 and 3 and prop 1 can be
    // bought for coins, while skin 2 and prop 2 cannot.
    record.skinData.Skin = {{true, 0, 0, 0.f}, {false, 200, 1, 0.f}, {false, 300, 3, 0.f}, {false, 100, 0, 0.f}};
    record.skinData.Item = {{true, 0, 0, 0.f}, {false, 150, 1, 0.f}, {false, 300, 2, 0.f}};
    record.Money = 250;
    record.LevelNoMain = 1;
    // The win's progress targets entry 1 of each list at first, since entry 0 is already owned.
    record.skinno = 1;
    record.props_no = 1;
  }

  // The static pointers aim at objects of this world, so they are cleared along with it; otherwise
  // they would dangle into the next test. Log output to stderr, turned off in SetUp, is a global
  // switch and has to be turned back on here.
  void TearDown() override {
    world.reset();
    Player::instanc = nullptr;
    GameManagerH::instanc = nullptr;
    GlobalObjectManager::Release();
    engine::Log::SetStderrEnabled(true);
  }

  // The world owns the object, so the reference holds only until world.reset(). Passing false for
  // `active` lets components be added and wired before the object is switched on.
  engine::GameObject& Obj(const std::string& name, engine::GameObject* parent = nullptr, bool active = true) {
    engine::GameObject& o = world->CreateObject(name, parent ? &parent->transform() : nullptr);
    o.SetActive(active);
    return o;
  }

  // A model with a body renderer, four skins and three props (prop 0 shown).
  Skin& Model(const std::string& name, bool active = true) {
    engine::GameObject& model = Obj(name, nullptr, active);
    engine::GameObject& body = Obj(name + "Body", &model);
    body.AddComponent<engine::SkinnedMeshRenderer>();
    Skin& skin = model.AddComponent<Skin>();
    // Both models share the same material pointers, so a test can compare the player's material
    // with materials[i] directly. The list must therefore be filled before a model is made.
    skin.skin = materials;
    skin.mat = &body;
    // One prop is active from the start, which is the state ShownProp reports as a plain index.
    for (int i = 0; i < 3; ++i) skin.Props.push_back(&Obj(name + "Prop" + std::to_string(i), &model, i == 0));
    return skin;
  }

  // Buttons start hidden, so one found shown was switched on by the shop.
  engine::Button& ButtonObj(const std::string& name) { return Obj(name, nullptr, false).AddComponent<engine::Button>(); }
  engine::Text& TextObj(const std::string& name) { return Obj(name).AddComponent<engine::Text>(); }

  // Makes the world from the folder, the settings and a copy of `record`, wires everything while
  // the progress and shop objects are inactive, then wakes those two and runs one frame. Edits to
  // `record` after this call do not reach the live game. A save file still in the folder is read
  // at start-up and can replace the copied record, so a test that builds again must remove the
  // file if the case is to start from `record`.
  void Build() {
    engine::WorldOptions options;
    options.persistentDataPath = folder.path();
    options.settings = settings.get();
    world = std::make_unique<engine::World>(options);
    // Build can run several times in one test. Without the clear, a second run would leave eight
    // materials, with the old four in front.
    materials.clear();
    for (int i = 0; i < 4; ++i) materials.push_back(std::make_shared<engine::Material>("skin" + std::to_string(i)));
    aiLook = std::make_shared<engine::Material>("ai");

    engine::GameObject& progressObject = Obj("Progress", nullptr, false);
    progress = &progressObject.AddComponent<ProgressRecord>();
    progress->record = record;
    // The save manager points at the live record itself, not at the seed, so a save writes what
    // the shop has just changed.
    progressObject.AddComponent<SaveAndLoad>().gameData = &progress->record;

    playerModel = &Model("Player");
    player = &playerModel->gameObject().AddComponent<Player>();
    player->DefultMatireal = aiLook;
    // Set by hand on each Build, because after a reset the static would still point into the
    // destroyed world.
    Player::instanc = player;
    preview = &Model("Preview", false);

    engine::GameObject& shopObject = Obj("SkinManager", nullptr, false);
    shop = &shopObject.AddComponent<SkinManager>();
    SkinManager& s = *shop;
    s.gameData = progress;
    s.players = {&playerModel->gameObject()};
    s.SkinPlayer = &preview->gameObject();
    for (int i = 0; i < 4; ++i) s.Skin.push_back(&Obj("SkinSelect" + std::to_string(i), nullptr, false));
    for (int i = 0; i < 3; ++i) s.PropsSelectImg.push_back(&Obj("PropSelect" + std::to_string(i), nullptr, false));
    s.MonyButton = &ButtonObj("MonyButton");
    s.AdButton = &ButtonObj("AdButton");
    s.MonyButton_Props = &ButtonObj("MonyButton_Props");
    s.AdButton_Props = &ButtonObj("AdButton_Props");
    s.Money = &TextObj("Money");
    s.Ad = &TextObj("Ad");
    s.Money_Props = &TextObj("Money_Props");
    s.Ad_Props = &TextObj("Ad_Props");
    s.LockText = &TextObj("LockText");
    s.CoinText = &TextObj("CoinText");
    s.SkinRightImg = &Obj("SkinRightImg", nullptr, false);
    s.PropsRightImg = &Obj("PropsRightImg", nullptr, false);
    // One LockText serves both lists, so skins and props get different words and a hint taken from
    // the wrong list would be noticed. Each list has one entry per item, at the item's index.
    s.SkinTextLock = {"", "hint 1", "hint 2", "hint 3"};
    s.PropsTextLock = {"", "cap 1", "cap 2"};

    gm = &Obj("GameManager", nullptr, false).AddComponent<GameManagerH>();
    gm->gameData = progress;
    gm->skinManager = shop;
    GameManagerH::instanc = gm;
    // Bars stand at the same index as their record entries, so the entry a win fills and the bar
    // it moves can be matched by one number.
    for (int i = 0; i < 4; ++i) {
      engine::GameObject& bar = Obj("SkinBar" + std::to_string(i), nullptr, false);
      gm->skinData.Skin.push_back({.FillObject = &bar, .FillImg = &bar.AddComponent<engine::Image>()});
    }
    for (int i = 0; i < 3; ++i) {
      engine::GameObject& bar = Obj("PropBar" + std::to_string(i), nullptr, false);
      gm->skinData.Props.push_back({.FillObject = &bar, .FillImg = &bar.AddComponent<engine::Image>()});
    }

    // Activation waits until the references are set. The progress object goes first, so the record
    // is ready before the shop that reads it through gameData starts up.
    progressObject.SetActive(true);
    shopObject.SetActive(true);
    world->Tick(kStep);  // the shop's start-up
  }

  // The live record; the reference is good until world.reset().
  GameData& R() { return progress->record; }
  std::string SavePath() const { return SaveFilePath(folder.path()); }
  // The record in the save file (read without the game's list-size check: four skins here).
  GameData Saved() const {
    // Starts from the seed so that there is a value to return when the file cannot be read. The
    // checks are EXPECT with an explicit return because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    GameData saved = record;
    engine::FileRead read = engine::ReadWholeFile(SavePath());
    EXPECT_TRUE(read.ok()) << "no save file";
    if (!read.ok()) return saved;
    engine::StringStreamRead stream = engine::ReadStringStream(read.bytes);
    EXPECT_TRUE(stream.ok());
    if (stream.ok()) {
      // The call's result must test false; a true one fails the test.
      EXPECT_FALSE(ApplyGameDataJson(*stream.text, saved));
    }
    return saved;
  }
  bool Shown(const engine::Ref<engine::Button>& b) const { return b->gameObject().activeSelf(); }
  // Gives the index when exactly one prop is active. Several active props give a negative number,
  // -2 for two, which matches no index and so fails a comparison with the expected prop.
  static int ShownProp(const Skin& model) {
    int shown = -1, count = 0;
    for (std::size_t i = 0; i < model.Props.size(); ++i)
      if (model.Props[i]->activeSelf()) shown = static_cast<int>(i), ++count;
    return count == 1 ? shown : -count;
  }

  // The order of these members matters: `folder` is opened inside `dir`, so `dir` has to be
  // initialised first, and destruction runs the other way round.
  testing_support::TempDir dir;
  engine::DataFolder folder = engine::DataFolder::Open(dir / "files");
  std::unique_ptr<engine::StoredSettings> settings;
  GameData record;
  std::unique_ptr<engine::World> world;
  engine::LogCapture log;
  std::vector<std::shared_ptr<engine::Material>> materials;
  std::shared_ptr<engine::Material> aiLook;

  ProgressRecord* progress = nullptr;
  Skin* playerModel = nullptr;
  Skin* preview = nullptr;
  Player* player = nullptr;
  SkinManager* shop = nullptr;
  GameManagerH* gm = nullptr;
};

// ---- The preview model ---------------------------------------------------------------------

// The preview model shows with the shop and goes with it, and does not come back on its own.
TEST_F(SkinShopTest, ThePreviewModelGoesWithTheShop) {
  // The preview is built inactive, so finding it active below is the work of the opening click.
  Build();
  gm->OnSkinButtonClick();
  world->Tick(kStep);
  EXPECT_TRUE(preview->gameObject().activeSelf());
  gm->OnSkinCloseButton();
  world->Tick(kStep);
  EXPECT_FALSE(preview->gameObject().activeSelf());
  // Thirty frames are half a second, long enough for a delayed reactivation within that time to
  // show.
  for (int i = 0; i < 30; ++i) world->Tick(kStep);
  EXPECT_FALSE(preview->gameObject().activeSelf());
}

// ---- Tapping: what the page shows for each state of an item --------------------------------

TEST_F(SkinShopTest, TappingASkinShowsItsState) {
  struct Case {
    const char* name;
    int skin;
    bool buyButtons, coinsEnough, worn;
    const char* price;
    const char* videos;
    const char* hint;
    int matAfter;
  };
  // The balance stays at 250 throughout: the price of 200 leaves the coin button pressable, the
  // price of 300 does not, and the owned skin offers no button.
  const Case cases[] = {
      {"owned_is_worn_at_once", 0, false, false, true, "", "", "", 0},
      {"for_sale_with_enough_coins", 1, true, true, false, "200", "1", "hint 1", 2},
      {"for_sale_with_too_few_coins", 2, true, false, false, "300", "3", "hint 2", 2},
  };
  Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A worn index of 2 makes a change visible: tapping the owned skin 0 turns it into 0, while
    // tapping the locked skin 1 leaves it at 2.
    R().mat = 2;
    // The cases share one world, so the texts are reset to keep a price left by one tap from being
    // read as the next tap's.
    shop->Money->text = "";
    shop->Ad->text = "";
    shop->OnSkinSelectButtonClick(c.skin);
    EXPECT_EQ(shop->currontNo, c.skin);
    EXPECT_EQ(Shown(shop->MonyButton), c.buyButtons);
    EXPECT_EQ(Shown(shop->AdButton), c.buyButtons);
    // Whether the coin button can be pressed matters only while it is shown, so the owned case
    // skips this check.
    if (c.buyButtons) {
      EXPECT_EQ(shop->MonyButton->interactable, c.coinsEnough);
    }
    EXPECT_EQ(shop->SkinRightImg->activeSelf(), c.worn);
    EXPECT_EQ(shop->Money->text, c.price);
    EXPECT_EQ(shop->Ad->text, c.videos);
    EXPECT_EQ(shop->LockText->text, c.hint);
    EXPECT_EQ(R().mat, c.matAfter);
    EXPECT_EQ(preview->ShownSkin(), c.skin) << "the preview shows what was tapped";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(shop->Skin[i]->activeSelf(), i == c.skin);
  }
  EXPECT_FALSE(std::filesystem::exists(SavePath())) << "tapping a skin saves nothing";
}

// The locked prop is tapped first: the missing save file proves that a preview writes nothing, and
// that can be checked only before the owned prop's tap creates the file.
TEST_F(SkinShopTest, TappingAnOwnedPropWearsItAndSavesWhileALockedOneIsOnlyPreviewed) {
  record.skinData.Item[2].isUnlock = true;
  Build();
  shop->OnPropsButtonClick(1);
  EXPECT_TRUE(Shown(shop->MonyButton_Props));
  EXPECT_EQ(shop->Money_Props->text, "150");
  EXPECT_EQ(ShownProp(*preview), 1);
  EXPECT_EQ(ShownProp(*playerModel), 0);
  EXPECT_EQ(R().propsno, 0);
  EXPECT_FALSE(std::filesystem::exists(SavePath()));

  shop->OnPropsButtonClick(2);
  EXPECT_FALSE(Shown(shop->MonyButton_Props));
  EXPECT_TRUE(shop->PropsRightImg->activeSelf());
  EXPECT_EQ(ShownProp(*playerModel), 2);
  EXPECT_EQ(Saved().propsno, 2);
}

// ---- Buying with coins --------------------------------------------------------------------

TEST_F(SkinShopTest, BuyingASkinForExactlyItsPriceWearsItSavesAndLeavesNothing) {
  // Equal to skin 1's price, the edge where "at least" and "more than" part ways: 200 - 200 leaves
  // 0.
  record.Money = 200;
  Build();
  shop->OnSkinSelectButtonClick(1);
  shop->OnMonyButtonClick();
  EXPECT_EQ(R().Money, 0);
  // The balance is also kept in the settings under "Coin". The default of -1 tells a stored 0 from
  // a key that was never written.
  EXPECT_EQ(SettingsOf(*world).GetInt("Coin", -1), 0);
  EXPECT_EQ(shop->CoinText->text, "0");
  EXPECT_TRUE(R().skinData.Skin[1].isUnlock);
  EXPECT_EQ(R().mat, 1);
  EXPECT_EQ(playerModel->ShownSkin(), 1);
  EXPECT_EQ(player->my_material, materials[1]);
  EXPECT_FALSE(Shown(shop->MonyButton));
  EXPECT_TRUE(shop->SkinRightImg->activeSelf());
  const GameData saved = Saved();
  EXPECT_EQ(saved.Money, 0);
  EXPECT_EQ(saved.mat, 1);
  EXPECT_TRUE(saved.skinData.Skin[1].isUnlock);
}

TEST_F(SkinShopTest, APurchaseThatCannotBeMadeChangesAndSavesNothing) {
  struct Case {
    const char* name;
    bool prop;
    int item;
    int money;
    int clicks;
    int moneyAfter;
  };
  // In the double presses the balance would still cover a second purchase: 250 - 100 leaves 150
  // for a skin costing 100, and 400 - 150 leaves 250 for a prop costing 150. It is therefore
  // ownership that stops the second press, not a lack of coins.
  const Case cases[] = {
      {"skin_too_dear", false, 2, 250, 1, 250},
      {"prop_too_dear", true, 2, 250, 1, 250},
      {"skin_pressed_twice_buys_once", false, 3, 250, 2, 150},
      {"prop_pressed_twice_buys_once", true, 1, 400, 2, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record.Money = c.money;
    Build();
    if (c.prop) {
      shop->OnPropsButtonClick(c.item);
    } else {
      shop->OnSkinSelectButtonClick(c.item);
    }
    for (int i = 0; i < c.clicks; ++i) {
      // Removing the file before each press means the check after the loop speaks for the last
      // press alone.
      std::filesystem::remove(SavePath());  // only a purchase writes it again
      if (c.prop) {
        shop->OnPropsMonyButtonClick();
      } else {
        shop->OnMonyButtonClick();
      }
    }
    EXPECT_EQ(R().Money, c.moneyAfter);
    // When nothing was bought the key may never have been written, so the default is the starting
    // balance.
    EXPECT_EQ(SettingsOf(*world).GetInt("Coin", c.money), c.moneyAfter);
    EXPECT_FALSE(std::filesystem::exists(SavePath())) << "the press that could not buy saved";
    world.reset();
    // The settings outlive the world; a "Coin" value left here would be carried into the next
    // case.
    settings->DeleteAll();
  }
}

// A save can hold any int32 as a balance or a price. A negative price reads as free: the item
// is bought for nothing and never pays coins out. The balance never wraps round.
TEST_F(SkinShopTest, PricesAndBalancesAtTheEndsOfTheRangeNeverWrapTheBalance) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    const char* name;
    std::int32_t money, prize;
    bool pressable, bought;
    std::int32_t moneyAfter;
  };
  // Subtracting a price of -1 from the top balance would overflow, so a negative price has to
  // count as 0 before the sum is done. At the top price, kMax - kMax leaves 0, while one coin less
  // is refused. A balance below zero is refused even when the item is free.
  const Case cases[] = {
      {"lowest_price_is_free", 435, kMin, true, true, 435},
      {"negative_price_at_the_top_balance", kMax, -1, true, true, kMax},
      {"negative_price_pays_nothing_out", 0, -5, true, true, 0},
      {"top_price_with_the_top_balance", kMax, kMax, true, true, 0},
      {"top_price_just_out_of_reach", kMax - 1, kMax, false, false, kMax - 1},
      {"a_debt_buys_nothing_even_free", -3, -5, false, false, -3},
      {"the_lowest_balance_buys_nothing", kMin, 1, false, false, kMin},
  };
  // The whole table runs for skins and then for props, as each kind has its own button and its own
  // handler.
  for (bool prop : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(prop ? "prop " : "skin ") + c.name);
      record.Money = c.money;
      (prop ? record.skinData.Item : record.skinData.Skin)[1].prize = c.prize;
      Build();
      if (prop) {
        shop->OnPropsButtonClick(1);
        EXPECT_EQ(shop->MonyButton_Props->interactable, c.pressable);
        // Called directly even when the button cannot be pressed, so the handler itself has to
        // refuse the purchase.
        shop->OnPropsMonyButtonClick();
      } else {
        shop->OnSkinSelectButtonClick(1);
        EXPECT_EQ(shop->MonyButton->interactable, c.pressable);
        shop->OnMonyButtonClick();
      }
      EXPECT_EQ(R().Money, c.moneyAfter);
      EXPECT_EQ(SettingsOf(*world).GetInt("Coin", c.money), c.moneyAfter);
      EXPECT_EQ((prop ? R().skinData.Item : R().skinData.Skin)[1].isUnlock, c.bought);
      world.reset();
      settings->DeleteAll();
      // Without this the next Build would read this case's save instead of the price and balance
      // set for it.
      std::filesystem::remove(SavePath());
    }
  }
}

// ---- Reward videos ------------------------------------------------------------------------

// The count goes down one video at a time and stops at the bottom of the range: the lowest
// count is already used up, so the next video unlocks.
TEST_F(SkinShopTest, AVideoCountAtTheBottomOfTheRangeUnlocksAtTheNextVideo) {
  for (bool prop : {false, true}) {
    SCOPED_TRACE(prop ? "prop" : "skin");
    (prop ? record.skinData.Item : record.skinData.Skin)[1].adCount = std::numeric_limits<std::int32_t>::min();
    Build();
    if (prop) {
      // The order is tap, ad button, reward: the tap picks the item, the ad button asks for the
      // video, and the reward grants it.
      shop->OnPropsButtonClick(1);
      shop->OnPropsAdButtonClick();
      gm->GiveSkinReward(RewardType::Prop);
    } else {
      shop->OnSkinSelectButtonClick(1);
      shop->OnAdButtonClick();
      gm->GiveSkinReward(RewardType::Skin);
    }
    // Refers into the live record, so it must not be used after the reset below.
    const Data& item = (prop ? R().skinData.Item : R().skinData.Skin)[1];
    EXPECT_TRUE(item.isUnlock);
    EXPECT_EQ(item.adCount, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ((prop ? shop->Ad_Props : shop->Ad)->text, "x -2147483648");
    world.reset();
    std::filesystem::remove(SavePath());
  }
}

// Skin 2 needs three videos, so its count goes 3, 2, 1, 0 and it unlocks on reaching 0. Screen,
// save file and live record are compared after each video.
TEST_F(SkinShopTest, ASkinNeedingThreeVideosCountsDownOneGrantPerVideo) {
  Build();
  shop->OnSkinSelectButtonClick(2);
  const char* shown[] = {"x 2", "x 1", "x 0"};
  for (int video = 0; video < 3; ++video) {
    SCOPED_TRACE(video);
    // One press allows one grant. The first reward uses it up, the repeated one finds nothing to
    // grant, and the next video needs a new press.
    shop->OnAdButtonClick();
    gm->GiveSkinReward(RewardType::Skin);  // the dispatcher after the completed video
    gm->GiveSkinReward(RewardType::Skin);  // the same video reported again grants nothing
    EXPECT_EQ(shop->Ad->text, shown[video]);
    EXPECT_EQ(Saved().skinData.Skin[2].adCount, 2 - video);
    EXPECT_EQ(R().skinData.Skin[2].isUnlock, video == 2);
  }
  EXPECT_EQ(playerModel->ShownSkin(), 2);
  EXPECT_FALSE(Shown(shop->AdButton));
  EXPECT_TRUE(Saved().skinData.Skin[2].isUnlock);
}

// A count of 0 does not by itself mean owned: skin 3 starts locked at 0, and one completed video
// unlocks it.
TEST_F(SkinShopTest, AnItemWithNoVideosLeftIsOwnedAtTheNextVideo) {
  Build();
  shop->OnSkinSelectButtonClick(3);
  shop->OnAdButtonClick();
  gm->GiveSkinReward(RewardType::Skin);
  EXPECT_TRUE(R().skinData.Skin[3].isUnlock);
  EXPECT_EQ(R().mat, 3);
}

// GiveSkinReward returns true for a kind it handles and false for Money, which is not a shop
// reward. Granting the prop also sets the shop's kind back to Skin, so a repeated report must not
// be taken as a video for a skin.
TEST_F(SkinShopTest, APropVideoGrantsThePropOnceAndHandsTheKindBackToSkins) {
  Build();
  shop->OnPropsButtonClick(1);
  shop->OnPropsAdButtonClick();
  EXPECT_EQ(gm->rewardType, RewardType::Prop);
  EXPECT_TRUE(gm->GiveSkinReward(RewardType::Prop));
  EXPECT_EQ(shop->skinType, SkinType::Skin);
  EXPECT_TRUE(R().skinData.Item[1].isUnlock);
  EXPECT_EQ(R().propsno, 1);
  EXPECT_EQ(ShownProp(*playerModel), 1);
  gm->GiveSkinReward(RewardType::Prop);  // reported twice: the skin kind left behind grants nothing
  // Skin 1 has the same index as the prop. Had the repeat counted for it, its count would have
  // dropped from 1 to 0.
  EXPECT_EQ(R().skinData.Skin[1].adCount, 1);
  EXPECT_FALSE(gm->GiveSkinReward(RewardType::Money));
}

// ---- The tick and the lock hint -----------------------------------------------------------

// Once an item is owned its tick shows in the place of the lock hint, so the hint goes: the
// two never stand on each other, whichever way the item was bought.
TEST_F(SkinShopTest, OwningAnItemReplacesItsLockHintWithTheTick) {
  struct Case {
    const char* name;
    bool prop, video;
    int item;
  };
  // Each item is one that a single purchase unlocks: 200 and 150 coins are within the balance of
  // 250, skin 3 needs no more videos and prop 1 needs one.
  const Case cases[] = {
      {"skin_for_coins", false, false, 1},
      {"skin_for_a_video", false, true, 3},
      {"prop_for_coins", true, false, 1},
      {"prop_for_a_video", true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    if (c.prop) {
      shop->OnPropsButtonClick(c.item);
    } else {
      shop->OnSkinSelectButtonClick(c.item);
    }
    // The hint has to be there first, or finding it gone afterwards would prove nothing.
    ASSERT_FALSE(shop->LockText->text.empty());
    if (c.prop && c.video) {
      shop->OnPropsAdButtonClick();
      gm->GiveSkinReward(RewardType::Prop);
    } else if (c.video) {
      shop->OnAdButtonClick();
      gm->GiveSkinReward(RewardType::Skin);
    } else if (c.prop) {
      shop->OnPropsMonyButtonClick();
    } else {
      shop->OnMonyButtonClick();
    }
    EXPECT_TRUE((c.prop ? shop->PropsRightImg : shop->SkinRightImg)->activeSelf());
    EXPECT_EQ(shop->LockText->text, "");
    world.reset();
    settings->DeleteAll();
    std::filesystem::remove(SavePath());  // each case starts from the fixture's record
  }
}

// ---- Dressing for a match -----------------------------------------------------------------

TEST_F(SkinShopTest, AHideMatchPutsTheWornSkinAndPropOnASeekMatchTakesThePropsOff) {
  record.skinData.Skin[3].isUnlock = true;
  record.skinData.Item[2].isUnlock = true;
  Build();
  // Writing the record alone does not dress the model; PlayerPropsAndSkinSet does that from these
  // two indices.
  R().mat = 3;  // as the record read back at start-up holds it
  R().propsno = 2;

  player->player_state = SelctPlayer::PLAYER;
  shop->PlayerPropsAndSkinSet();
  EXPECT_EQ(playerModel->ShownSkin(), 3);
  EXPECT_EQ(player->my_material, materials[3]);
  EXPECT_EQ(ShownProp(*playerModel), 2);

  // The record still names prop 2, so the different result below comes from player_state alone.
  player->player_state = SelctPlayer::AIPLAYER;
  shop->PlayerPropsAndSkinSet();
  EXPECT_EQ(ShownProp(*playerModel), 0) << "no prop is shown while seeking";
}

// Four skins allow 0 to 3 and three props allow 0 to 2, so 7 is far outside and 3 is the first
// prop index that does not fit. Start-up puts both right in the live record.
TEST_F(SkinShopTest, IndicesOutsideTheShopFallBackToEntryZeroWithOneWarning) {
  record.mat = 7;      // a save from a build with more skins
  record.propsno = 3;
  record.skinno = 2;
  Build();
  EXPECT_EQ(R().mat, 0);
  EXPECT_EQ(R().propsno, 0);
  EXPECT_EQ(R().skinno, 2) << "an index that fits is kept";
  player->player_state = SelctPlayer::PLAYER;
  shop->PlayerPropsAndSkinSet();
  gm->FillSkin();
  EXPECT_EQ(playerModel->ShownSkin(), 0);
  // Two indices were corrected, yet one warning covers both, and dressing and filling afterwards
  // add no more.
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1);
}

// ---- The win's progress bar ---------------------------------------------------------------

TEST_F(SkinShopTest, AWinFillsTheBarOfTheTargetAndAFullOneCallsForTheUnlockDisplay) {
  struct Case {
    const char* name;
    bool prop;
    int level;
    float before;
    float after;
    bool unlock;
  };
  // A win adds 0.35 to a skin. A prop gains 0.5 at level 4 and 0.2 at level 5. The unlock display
  // is called for once the sum reaches 1. The stored fill may pass 1, as in 0.7 + 0.35 = 1.05, but
  // the next win counts from 1, giving 1.35 and not 1.4.
  const Case cases[] = {
      {"skin_first_win", false, 7, 0.f, 0.35f, false},
      {"skin_third_win_is_full", false, 7, 0.7f, 1.05f, true},
      {"full_skin_counts_from_the_shown_1", false, 7, 1.05f, 1.35f, true},
      {"prop_early_level_second_win", true, 4, 0.5f, 1.f, true},
      {"prop_later_level", true, 5, 0.6f, 0.8f, false},
      {"prop_later_level_fifth_win", true, 5, 0.8f, 1.f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record.Is_Props = c.prop;
    record.LevelNoMain = c.level;
    // `record` is kept between cases, so the kind not under test is set back to 0.
    record.skinData.Skin[1].fillAmount = c.prop ? 0.f : c.before;
    record.skinData.Item[1].fillAmount = c.prop ? c.before : 0.f;
    std::filesystem::remove(SavePath());  // each case starts from its own record, not the last save
    Build();
    gm->FillSkin();
    const Data& target = c.prop ? R().skinData.Item[1] : R().skinData.Skin[1];
    EXPECT_FLOAT_EQ(target.fillAmount, c.after);
    EXPECT_EQ(gm->Is_Unlock, c.unlock);
    EXPECT_EQ(gm->TempSkinImg.get(), (c.prop ? gm->skinData.Props[1] : gm->skinData.Skin[1]).FillImg.get());
    // The record changes at once but the bar moves over time; forty frames, about 0.67 s, let it
    // arrive.
    for (int i = 0; i < 40; ++i) world->Tick(kStep);
    EXPECT_FLOAT_EQ(gm->TempSkinImg->fillAmount(), std::min(c.after, 1.f)) << "the bar shows the fill within 0..1";
    EXPECT_FLOAT_EQ(Saved().skinData.Skin[1].fillAmount, R().skinData.Skin[1].fillAmount);
    world.reset();
  }
}

// With every skin owned the progress stands one past the last skin: no further target. The shop
// keeps it there, a win fills nothing and opens no unlock display, and the save keeps it.
TEST_F(SkinShopTest, ProgressPastTheLastSkinHasNoFurtherTarget) {
  for (Data& skin : record.skinData.Skin) skin.isUnlock = true;
  record.skinno = 4;
  // If a win were wrongly credited to the last skin, 0.7 would become 1.05 and open the unlock
  // display, so the mistake would show in both checks.
  record.skinData.Skin[3].fillAmount = 0.7f;
  Build();
  EXPECT_EQ(R().skinno, 4);
  // Reads the skin bars in order, so the states before and after the win can be compared as a
  // whole.
  auto bars = [&] {
    std::vector<float> shown;
    for (const auto& widget : gm->skinData.Skin) shown.push_back(widget.FillImg->fillAmount());
    return shown;
  };
  const std::vector<float> before = bars();
  gm->FillSkin();
  for (int i = 0; i < 40; ++i) world->Tick(kStep);
  EXPECT_FALSE(gm->Is_Unlock);
  EXPECT_EQ(R().skinno, 4);
  EXPECT_FLOAT_EQ(R().skinData.Skin[3].fillAmount, 0.7f);
  EXPECT_EQ(bars(), before);
  EXPECT_EQ(Saved().skinno, 4);
  // The value 4 is one past the last index and is valid for progress, so unlike an index that does
  // not fit it draws no warning.
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0);
}

// The grant follows winScreenItemNo, not skinno, which already names the next target. Is_Unlock is
// the gate: the first grant clears it, so a second completion finds it closed.
TEST_F(SkinShopTest, TheFreeUnlockGrantsTheItemTheDisplayShowedOnlyOnce) {
  Build();
  gm->Is_Unlock = true;
  R().skinno = 2;                // moved on by the display from skin 1
  shop->winScreenItemNo = 1;
  gm->GiveSkinReward(RewardType::WinScreenSkin);
  EXPECT_TRUE(R().skinData.Skin[1].isUnlock);
  EXPECT_EQ(R().skinData.Skin[1].adCount, 0);
  EXPECT_EQ(R().mat, 1);
  EXPECT_FALSE(gm->Is_Unlock);
  EXPECT_TRUE(Saved().skinData.Skin[1].isUnlock);

  // Taking the skin off again makes a repeated grant visible, as it would set the worn index to
  // something other than 0.
  R().mat = 0;
  gm->GiveSkinReward(RewardType::WinScreenSkin);  // a second completion for the same display
  EXPECT_EQ(R().mat, 0);
  EXPECT_FALSE(R().skinData.Skin[2].isUnlock);
}

}  // namespace
