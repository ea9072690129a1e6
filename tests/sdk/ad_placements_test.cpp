// The advert placements: the shared reward path, the native advert giving way to the banner,
// the splash once per run, and tabs with their pages.
#include "sdk/ad_placements.h"
#include "sdk/data_manager.h"
#include "sdk/event_manager.h"
#include "sdk/game_hooks.h"
#include "tests/sdk/sdk_world.h"

namespace {

using sdk_world::SdkWorld;
using Strings = std::vector<std::string>;

// Runs the advert components in an SDK world and checks which SDK calls, log lines and rewards
// follow from each request. The reward hooks are static, so SetUp points them at a shared list and
// TearDown clears them again. Tests compare the ordered calls from Reached(), the log and that
// list, and feed results in through the receiver where the SDK is scripted. Many of the components
// act as soon as they are added, so flags they depend on are set beforehand.
class Placements : public SdkWorld {
 protected:
  void SetUp() override {
    SdkWorld::SetUp();
    granted.clear();
    GameHooks::GiveReward = [] { granted.push_back("GiveReward"); };
    GameHooks::OnRewardCharcter = [] { granted.push_back("OnRewardCharcter"); };
    world->CreateObject("DataManager").AddComponent<DataManager>();
    ads = &world->CreateObject("AdDemo").AddComponent<AdDemo>();
    max = &world->CreateObject("MaxADManager").AddComponent<MaxADManager>();
  }
  void TearDown() override {
    // The hooks outlive the world, so they are emptied here to keep later tests from writing into
    // this list.
    GameHooks::GiveReward = nullptr;
    GameHooks::OnRewardCharcter = nullptr;
    SdkWorld::TearDown();
  }
  FirstIn& AddFirstIn(const std::string& name = "FirstIn") {
    return world->CreateObject(name).AddComponent<FirstIn>();
  }

  // Static because the hook lambdas capture nothing; it therefore keeps its contents between tests
  // until SetUp clears it.
  static inline Strings granted;
  AdDemo* ads = nullptr;
  MaxADManager* max = nullptr;
};

TEST_F(Placements, ACompletedRewardedVideoGrantsOnceInOrderThenLogsPass) {
  max->ShowRewardedVideo();
  // The comparison covers order as well as content: GiveReward runs before OnRewardCharcter.
  EXPECT_EQ(granted, (Strings{"GiveReward", "OnRewardCharcter"}));
  EXPECT_EQ(log.Count("Pass"), 1);
  receiver().OnRewardVideo("1");  // the same video reported again
  // One video adds two entries. A second grant would make it four.
  EXPECT_EQ(granted.size(), 2u);
}

TEST_F(Placements, AVideoThatDoesNotCompleteGrantsNothing) {
  SetOnline(false);
  max->ShowRewardedVideo();
  SetOnline(true);
  // From here the SDK does not finish the video by itself, so the test can report the failure code
  // "0".
  Scripted();
  max->ShowRewardedVideo();
  receiver().OnRewardVideo("0");
  EXPECT_EQ(granted, Strings{});
  EXPECT_EQ(log.Count("Pass"), 0);
}

TEST_F(Placements, TheNativeAdvertGivesWayToTheBanner) {
  ads->HideBigNetive();
  EXPECT_EQ(Reached(), (Strings{"HideBanner", "hideBigNative", "ShowBanner", "hideBigNative"}));
  // Index 2 is the ShowBanner call in the list above; "0" is the text it was given.
  EXPECT_EQ(SDKManager::NoAd()->calls[2].text, "0");
  EXPECT_EQ(log.Count("HideBigNetive"), 1);
  EXPECT_EQ(log.Count("ShowBanner"), 1);
}

TEST_F(Placements, TheInterstitialGoesThroughAdDemo) {
  max->ShowInterstitialAd();
  EXPECT_EQ(Reached(), Strings{"ShowInters"});
}

TEST_F(Placements, TheFirstFirstInRequestsTheSplashOnceAndADuplicateGoes) {
  FirstIn& first = AddFirstIn();
  FirstIn& second = AddFirstIn("FirstIn (2)");
  // Both components have been added by now, yet only one splash request exists.
  EXPECT_EQ(Reached(), Strings{"ShowSplash"});
  EXPECT_EQ(FirstIn::Instance.get(), &first);
  // The duplicate is only marked for destruction, so the reference can still be read before the
  // next frame.
  EXPECT_TRUE(second.gameObject().isDestroying());
  EXPECT_TRUE(receiver().IsShowLogin);
}

TEST_F(Placements, NoSplashWhenSignedInOrClaimedByAdDemo) {
  // The flag has to be set before the component is added, because the splash decision is made at
  // that moment.
  receiver().IsLogin = true;
  AddFirstIn();
  EXPECT_EQ(Reached(), Strings{});

  receiver().IsLogin = false;
  // The first half left its instance registered. Without this reset the next FirstIn would count
  // as a duplicate, and the test would pass without reaching the claim made by AdDemo.
  FirstIn::Instance = nullptr;
  Step();  // AdDemo's start claims the splash for a run nobody signed in to
  AddFirstIn("FirstIn (2)");
  EXPECT_EQ(Reached(), Strings{});
}

TEST_F(Placements, SignInHandlersLogAndSetTheFlag) {
  Step();
  receiver().OnLoginSuccess();
  EXPECT_TRUE(receiver().IsLogin);
  EXPECT_EQ(log.Count("Login successful, enter the game..."), 1);
  ads->LogOut();
  EXPECT_EQ(Reached(), Strings{"Logout"});
  // LogOut above only sends the request; the reply is reported here by hand, and the flag is
  // checked after it.
  receiver().OnLoginOut();
  EXPECT_FALSE(receiver().IsLogin);
  EXPECT_EQ(log.Count("Account logout succeeded"), 1);
  receiver().OnInitSDKFail();
  EXPECT_EQ(log.Count("SDK initialization failed!"), 1);
}

TEST_F(Placements, TheBlockedWordsQueryLogsBothAnswers) {
  ads->SesetiveWord();
  receiver().OnBlockedWordsResult(true, false);
  // One answer is logged in two languages, with the booleans written as True and False.
  EXPECT_EQ(log.Count("查询是否成功：True 是否包括敏感词：False"), 1);
  EXPECT_EQ(log.Count("Query results：True Include sensi tive words：False"), 1);
}

TEST_F(Placements, PlayBtnShowsTheIconAndBannerWhileVisible) {
  engine::GameObject& button = world->CreateObject("PlayBtn");
  button.AddComponent<PlayBtn>();
  EXPECT_EQ(Reached(), (Strings{"ShowFloatIcon", "hideBigNative", "HideBanner", "hideBigNative", "ShowBanner"}));
  // Deactivating the button is enough to hide the icon, without a frame in between.
  button.SetActive(false);
  EXPECT_EQ(Reached().back(), "HideFloatIcon");
}

TEST_F(Placements, ATabShowsThePageOfItsIndexAndOnlyItsOwnMark) {
  std::vector<engine::GameObject*> marks, pages;
  std::vector<engine::Button*> tabs;
  for (int i = 1; i <= 3; ++i) {
    engine::GameObject& tab = world->CreateObject("Tab" + std::to_string(i));
    // The tab is kept inactive while its parts are added, so Index and ObjSelected are set before
    // BtnPage wakes.
    tab.SetActive(false);
    tabs.push_back(&tab.AddComponent<engine::Button>());
    auto& page = tab.AddComponent<BtnPage>();
    page.Index = i;
    marks.push_back(&world->CreateObject("Mark" + std::to_string(i)));
    page.ObjSelected = marks.back();
    tab.SetActive(true);
    engine::GameObject& shown = world->CreateObject("Page" + std::to_string(i));
    shown.SetActive(false);
    shown.AddComponent<Page>().Index = i;
    shown.SetActive(true);  // wakes and hides itself
    pages.push_back(&shown);
  }
  EXPECT_FALSE(pages[0]->activeSelf());
  // The tab at position 1 carries Index 2, so only the page and mark at position 1 may be active
  // afterwards.
  tabs[1]->Click();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pages[i]->activeSelf(), i == 1) << i;
    EXPECT_EQ(marks[i]->activeSelf(), i == 1) << i;
  }
}

TEST_F(Placements, ASecondHelperRemovesItself) {
  auto& first = world->CreateObject("Helper").AddComponent<Helper>();
  auto& second = world->CreateObject("Helper (2)").AddComponent<Helper>();
  EXPECT_EQ(Helper::Instance.get(), &first);
  // Here the component itself is being destroyed, whereas for a duplicate FirstIn the game object
  // is checked.
  EXPECT_TRUE(second.isDestroying());
  // The Helper in VexaSDK keeps an Instance of its own, so it can exist beside the one above.
  auto& kit = world->CreateObject("KitHelper").AddComponent<VexaSDK::Helper>();
  EXPECT_EQ(VexaSDK::Helper::Instance.get(), &kit);
}

}  // namespace
