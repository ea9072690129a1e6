// The analytics counts: read-add-write through the stored settings, which of the placements
// count, the device fields, and the country reply's record.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/settings_of.h"
#include "sdk/ad_placements.h"
#include "sdk/data_manager.h"
#include "tests/sdk/sdk_world.h"

namespace {

using sdk_world::SdkWorld;

// Drives the analytics counters directly and through the advert components, then compares the
// stored settings with the fields of DataManager. A count reads its key from the settings, adds
// one and writes the result to both the settings and the field, so the settings hold the lasting
// value. SetUp gives the app a device identifier before it creates the components. The remaining
// tests cover the device fields filled in by the first frame and the parsing of the country reply.
class Analytics : public SdkWorld {
 protected:
  void SetUp() override {
    SdkWorld::SetUp();
    world->app().setDeviceUniqueIdentifier("device-7f3a");
    data = &world->CreateObject("DataManager").AddComponent<DataManager>();
    world->CreateObject("AdDemo").AddComponent<AdDemo>();
    max = &world->CreateObject("MaxADManager").AddComponent<MaxADManager>();
  }
  engine::StoredSettings& settings() { return engine::SettingsOf(*world); }
  // The default of -1 tells a key that was never written from one that holds 0.
  int Stored(const char* key) { return settings().GetInt(key, -1); }

  DataManager* data = nullptr;
  MaxADManager* max = nullptr;
};

TEST_F(Analytics, EachCountAddsOneToItsOwnKeyAndField) {
  // Each row ties a counter method to its settings key and its field, so one loop can check all
  // three together.
  struct Case {
    const char* key;
    void (*count)(DataManager&);
    std::int32_t DataManager::*field;
  };
  const Case cases[] = {
      {"Level_CountData", [](DataManager& d) { d.Level_Analytics(); }, &DataManager::Level},
      {"IntAd_count", [](DataManager& d) { d.InterestaialAd_Analytics(); }, &DataManager::IntAd_count},
      {"RewAd_count", [](DataManager& d) { d.RewardAdCount(); }, &DataManager::Rew_Ad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Clearing everything makes the first count start from an absent key and lets the size check
    // below see only this row's key.
    settings().DeleteAll();
    c.count(*data);  // a fresh install: absent reads as 0
    EXPECT_EQ(Stored(c.key), 1);
    EXPECT_EQ(data->*c.field, 1);
    // The field still holds 1 here. A count based on the field would give 2, while one based on
    // the settings gives 42.
    settings().SetInt(c.key, 41);  // a count left by an earlier run
    c.count(*data);
    EXPECT_EQ(Stored(c.key), 42);
    EXPECT_EQ(data->*c.field, 42);
    EXPECT_EQ(settings().values().size(), 1u);  // no other key touched
  }
}

TEST_F(Analytics, TheStoreIsReadEveryTimeNotTheField) {
  data->Level_Analytics();
  data->Level_Analytics();
  // The field is 2 at this point, but the absent key reads as 0, so the next count gives 1 and not
  // 3.
  settings().DeleteKey("Level_CountData");  // the settings were cleared in between
  data->Level_Analytics();
  EXPECT_EQ(data->Level, 1);
}

TEST_F(Analytics, ACountAtTheLargestValueStaysThere) {
  // Adding one to 2147483647 would overflow a signed 32-bit integer, so the count has to stop at
  // this value.
  settings().SetInt("IntAd_count", std::numeric_limits<std::int32_t>::max());
  data->InterestaialAd_Analytics();
  EXPECT_EQ(Stored("IntAd_count"), std::numeric_limits<std::int32_t>::max());
}

TEST_F(Analytics, ACountOnAnInactiveObjectStillCounts) {
  data->gameObject().SetActive(false);
  data->RewardAdCount();
  EXPECT_EQ(Stored("RewAd_count"), 1);
  // The count on an inactive object must also leave no warning in the log.
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0);
}

TEST_F(Analytics, AnInterstitialIsCountedEvenWhenRefused) {
  max->ShowInterstitialAd();  // shown by the no-advert SDK
  struct NoInterstitial : sdk_world::ScriptedSdk {
    bool getIntersFlag() override { return false; }
  };
  auto owned = std::make_unique<NoInterstitial>();
  // Ownership moves to SDKManager on the next line, so a reference is kept to inspect the calls
  // afterwards.
  NoInterstitial& refusing = *owned;
  SDKManager::ReplaceInterface(std::move(owned));
  max->ShowInterstitialAd();
  EXPECT_EQ(refusing.Count("ShowInters"), 0);
  // Two attempts give two counts: one advert shown and one refused, the latter without ShowInters
  // reaching the SDK.
  EXPECT_EQ(Stored("IntAd_count"), 2);
}

TEST_F(Analytics, OnlyCompletedVideosThroughTheSharedPathCount) {
  max->ShowRewardedVideo();  // the no-advert SDK completes it at once
  EXPECT_EQ(Stored("RewAd_count"), 1);

  sdk().ShowReward([] {});  // asked of the facade directly: not counted
  EXPECT_EQ(Stored("RewAd_count"), 1);

  // With the scripted SDK a video stays open until the test reports a code, so failed and unknown
  // results can be tried.
  Scripted();
  max->ShowRewardedVideo();
  receiver().OnRewardVideo("0");  // failed
  max->ShowRewardedVideo();
  receiver().OnRewardVideo("2");  // neither completed nor failed
  SetOnline(false);
  max->ShowRewardedVideo();  // refused offline
  // Four more videos were asked for since the first, and none of them completed through the shared
  // path, so the count is still 1.
  EXPECT_EQ(Stored("RewAd_count"), 1);
}

TEST_F(Analytics, TheDeviceFieldsComeFromTheAppBeforeTheFirstFrame) {
  struct Case {
    engine::Platform platform;
    const char* os;
  };
  // Only the two mobile platforms have a name here; desktop and headless runs leave the field
  // empty.
  const Case cases[] = {{engine::Platform::IPhone, "IOS"},
                        {engine::Platform::Android, "Android"},
                        {engine::Platform::LinuxDesktop, ""},
                        {engine::Platform::Headless, ""}};
  for (const Case& c : cases) {
    world->app().setPlatform(c.platform);
    DataManager& d = world->CreateObject("DataManager").AddComponent<DataManager>();
    // Each new DataManager takes over Instance, even though earlier ones still exist in the world.
    EXPECT_EQ(DataManager::Instance, &d);
    // The identifier is not filled in when the component is added, only during the step that
    // follows.
    EXPECT_EQ(d.device_id, "");
    Step();
    EXPECT_EQ(d.device_id, "device-7f3a");
    EXPECT_EQ(d.OsType, c.os) << static_cast<int>(c.platform);
  }
}

TEST(DeviceIdentifier, ADesktopWithoutOneGivenStillHasOne) {
  engine::Application app;
  EXPECT_FALSE(app.deviceUniqueIdentifier().empty());
  // Two calls must agree, so the generated identifier is stable within one Application.
  EXPECT_EQ(app.deviceUniqueIdentifier(), app.deviceUniqueIdentifier());
  app.setDeviceUniqueIdentifier("given");
  EXPECT_EQ(app.deviceUniqueIdentifier(), "given");
}

TEST(IpApiDataTest, ReadsTheCountryNameAndNothingElse) {
  struct Case {
    const char* json;
    const char* name;
  };
  // An absent key, a value that is not a string, an array, cut-off text and empty text all give an
  // empty name, so callers need no error handling of their own.
  const Case cases[] = {
      {R"({"country_name":"Norway","ip":"10.0.0.1","latitude":59.9})", "Norway"},
      {R"({"ip":"10.0.0.1"})", ""},
      {R"({"country_name":7})", ""},
      {R"(["country_name","Norway"])", ""},
      {R"({"country_name":"Nor)", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(IpApiData::CreateFromJSON(c.json).country_name, c.name) << c.json;
}

}  // namespace
