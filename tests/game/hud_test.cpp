// The coin count-up, the balance texts, the haptic pulse, the per-frame work and the event
// registration of the game manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>

#include "engine/effects/effects.h"
#include "engine/haptics/haptics.h"
#include "sdk/event_manager.h"
#include "tests/game/start_scene.h"

namespace {

using start_scene::StartSceneTest;

// Drives the game manager on a booted start scene and checks what each call leaves in the record,
// the stored settings, the balance texts and the save file. A test sets its fields or starts a
// count-up, then steps the world frame by frame, because the count-up, the sky, the unlock display
// and the meter advance only as frames run. The balance lives in several places at once, so the
// coin tests compare them with one another. The event test at the end uses a bare world of its own
// instead of the fixture.
class Hud : public StartSceneTest {
 protected:
  void SetUp() override {
    StartSceneTest::SetUp();
    Build();
    Boot();
  }
  bool SaveExists() const { return std::filesystem::exists(SavePath()); }
  // Reads the balance from disk, not from memory, by applying the file to a copy of the initial
  // record. A read error fails the test, but the function still returns.
  int SavedMoney() const {
    GameData read = initialRecord;
    auto error = ApplySaveFile(testing_support::ReadRaw(SavePath()), read);
    EXPECT_FALSE(error) << *error;
    return read.Money;
  }
  // The coroutine runs to its first wait inside this call, so the first coin is in before any
  // tick: Count(5) takes 100 to 101 at once.
  void Count(int coin) { gm->StartCoroutine(gm->Show_Text(coin)); }
};

TEST_F(Hud, NothingToCountSavesAtOnce) {
  for (int coin : {0, -3}) {
    SCOPED_TRACE(coin);
    // Without this the second pass could find the save of the first.
    std::filesystem::remove(SavePath());
    Count(coin);
    EXPECT_TRUE(SaveExists());
    EXPECT_EQ(SavedMoney(), 100);
    EXPECT_EQ(progress->record.Money, 100);
    EXPECT_EQ(BalanceTexts(), std::vector<std::string>(4, "100"));
    EXPECT_FALSE(settings->HasKey(StoredKeys::Coin));
    EXPECT_EQ(log.Count("+++金币：" + std::to_string(coin)), 1);
  }
}

TEST_F(Hud, CountsOneCoinEveryStepAndSavesOnceAfterTheLast) {
  Count(5);
  EXPECT_EQ(log.Count("+++金币：5"), 1);
  // The checks come before the tick, so step 5 sees 105 with no save yet; the fifth tick then
  // writes it.
  for (int step = 1; step <= 5; ++step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(progress->record.Money, 100 + step);
    EXPECT_EQ(settings->GetInt(StoredKeys::Coin), 100 + step);
    EXPECT_EQ(BalanceTexts(), std::vector<std::string>(4, std::to_string(100 + step)));
    EXPECT_FALSE(SaveExists());
    world->Tick(0.02f);
  }
  ASSERT_TRUE(SaveExists());
  EXPECT_EQ(SavedMoney(), 105);
  EXPECT_EQ(progress->record.Money, 105);
  // With the file gone, a second save in the next 30 frames would show up.
  std::filesystem::remove(SavePath());
  Step(30);
  EXPECT_FALSE(SaveExists());
  EXPECT_EQ(progress->record.Money, 105);
}

// A balance near the top of the int32 range (a save can hold any) takes coins up to the top
// and stays there.
TEST_F(Hud, CountUpStopsAtTheTopOfTheRange) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // Two of the five coins fit; the other three must leave the balance at the top instead of
  // overflowing.
  progress->record.Money = kMax - 2;
  Count(5);
  Step(30);
  EXPECT_EQ(progress->record.Money, kMax);
  EXPECT_EQ(settings->GetInt(StoredKeys::Coin), kMax);
  EXPECT_EQ(SavedMoney(), kMax);
  EXPECT_EQ(BalanceTexts(), std::vector<std::string>(4, "2147483647"));
}

// Both routines add to one shared balance: 100 + 3 + 2 = 105. A routine that wrote its own
// starting value plus its count would lose the other's coins.
TEST_F(Hud, ConcurrentCountUpsEachAddTheirOwn) {
  Count(3);
  Count(2);
  Step(30);
  EXPECT_EQ(progress->record.Money, 105);
  EXPECT_EQ(settings->GetInt(StoredKeys::Coin), 105);
  EXPECT_EQ(SavedMoney(), 105);
}

TEST_F(Hud, BalanceRereadsTheStoredCoins) {
  settings->SetInt(StoredKeys::Coin, 777);
  gm->UpdateMoneyText();
  EXPECT_EQ(progress->record.Money, 777);
  EXPECT_EQ(BalanceTexts(), std::vector<std::string>(4, "777"));
  EXPECT_EQ(skins->CoinText->text, "777");
  // With no stored value the record keeps its 777 and does not fall to zero.
  settings->DeleteKey(StoredKeys::Coin);
  gm->UpdateMoneyText();
  EXPECT_EQ(progress->record.Money, 777);
}

TEST_F(Hud, VibrationFollowsTheSetting) {
  auto& haptics = world->System<engine::Haptics>();
  haptics.Clear();
  gm->Vibration();
  gm->Vibe = false;
  gm->Vibration();
  // A pulse with the setting off is still requested, with type None, and is left out of what is
  // felt.
  ASSERT_EQ(haptics.requests().size(), 2u);
  EXPECT_EQ(haptics.requests()[1].type, static_cast<int>(engine::HapticType::None));
  EXPECT_EQ(haptics.Felt(), std::vector<int>{static_cast<int>(engine::HapticType::HeavyImpact)});
}

TEST_F(Hud, TextMoveShowsTheLastPrize) {
  engine::Text& prize = TextObj("Prize", "-");
  gm->TextMove(prize);
  EXPECT_EQ(prize.text, "-");  // no prize list
  gm->coinlist = {50, 80, 120};
  // Getcoins is an index into the prize list, so 2 picks 120.
  gm->Getcoins = 2;
  gm->TextMove(prize);
  EXPECT_EQ(prize.text, "120");
}

TEST_F(Hud, SkyTurnsFiveDegreesPerSecondOfRealTime) {
  auto& sky = world->System<engine::Sky>();
  sky.material = std::make_shared<engine::Material>("Sky");
  world->time().setTimeScale(0.f);  // real time, not game time
  Step(60);
  // The material is new, yet its angle must match the whole time since startup, so the angle is
  // derived from the clock and not summed per frame.
  const float now = world->time().realtimeSinceStartup();
  EXPECT_FLOAT_EQ(sky.material->GetFloat("_Rotation"), now * 5.f);
}

TEST_F(Hud, UnlockDisplayTurnsAboutItsZ) {
  gm->Speed = 90.f;
  Step(30);
  EXPECT_NEAR(gm->RotateObject->transform().localEulerAngles().z, 0.f, 1e-3f);
  gm->Is_Unlock = true;
  Step(30);
  // 30 frames at 1/60 s and 90 degrees per second give 45 degrees; clearing the flag below stops
  // the turn without resetting it.
  EXPECT_NEAR(gm->RotateObject->transform().localEulerAngles().z, 45.f, 0.05f);
  gm->Is_Unlock = false;
  Step(30);
  EXPECT_NEAR(gm->RotateObject->transform().localEulerAngles().z, 45.f, 0.05f);
}

struct NeedleCase {
  float x;
  int counter;  // after this frame; gaps keep the one before
};

TEST_F(Hud, MeterReadsTheNeedleZoneWhileWon) {
  // The order matters, since a gap keeps the previous counter: 500 keeps the initial 0, and 280
  // keeps the 2 read at 0.
  const NeedleCase cases[] = {{500.f, 0},  {350.f, 4},  {300.f, 4},  {265.f, 3},  {60.f, 3},   {40.f, 2},
                              {-180.f, 2}, {-215.f, 1}, {-401.f, 1}, {310.f, 4},  {90.f, 3},   {-160.f, 2},
                              {-400.f, 1}, {400.f, 4},  {0.f, 2},    {280.f, 2}};
  gm->wincoin = 7;
  Step(1);
  EXPECT_EQ(gm->rewardAmountText->text, "-");  // the meter runs only while won
  gm->win = true;
  for (const NeedleCase& c : cases) {
    SCOPED_TRACE(c.x);
    gm->nidle->transform().setLocalPosition({c.x, 0.f, 0.f});
    Step(1);
    EXPECT_EQ(gm->counter, c.counter);
    // The reward is wincoin times one more than the counter: 7 at counter 0, 35 at counter 4.
    EXPECT_EQ(gm->rewardMoneyAmount, 7 * (c.counter + 1));
    EXPECT_EQ(gm->rewardAmountText->text, std::to_string(7 * (c.counter + 1)));
  }
}

TEST(GameManagerEvents, RegisteredForTheRoleOffersFromCreationToDestruction) {
  engine::Log::SetStderrEnabled(false);
  const ClientEventType handled[] = {ClientEventType::OnHidenRewad, ClientEventType::OnHidenRewardByAD,
                                     ClientEventType::OnSeekReward};
  {
    engine::World world;
    engine::GameObject& o = world.CreateObject("GameManager");
    GameManagerH& gm = o.AddComponent<GameManagerH>();
    for (ClientEventType type : handled)
      EXPECT_EQ(EventManager::Instance()->Listeners(type), std::vector<IClientEventListener*>{&gm});
    EXPECT_TRUE(EventManager::Instance()->Listeners(ClientEventType::HidenProp).empty());
    // Every type reaches the handler; none of them throws.
    for (int t = 0; t <= 23; ++t) gm.OnClientEventHandler(static_cast<ClientEventType>(t), EmptyClientEventArgs());
    world.Destroy(o);
    // The listeners are checked only after a tick, so that the destruction has been carried out.
    world.Tick(1.f / 60.f);
    for (ClientEventType type : handled) EXPECT_TRUE(EventManager::Instance()->Listeners(type).empty());
  }
  // Comes after the inner scope, so the world is gone before the global objects are released.
  GlobalObjectManager::Release();
  engine::Log::SetStderrEnabled(true);
}

}  // namespace
