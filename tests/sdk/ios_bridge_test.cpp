// The iOS bridge: the placeholders' fixed answers, the facade's iOS services handed to it,
// the interface built on it, and the receiver "OSEvent" driven by a stand-in for the native
// side that posts plain-text messages to it.
#include <gtest/gtest.h>

#include "engine/core/settings_of.h"
#include "sdk/ios_sdk_manager.h"
#include "sdk/sdk_interface_ios.h"
#include "tests/sdk/sdk_world.h"

namespace {

using sdk_world::ScriptedSdk;
using sdk_world::SdkWorld;
using Strings = std::vector<std::string>;

class IosBridge : public SdkWorld {
 protected:
  // The first call creates the bridge, so merely asking for it changes the scene.
  IOSSDKManager& ios() { return *IOSSDKManager::Instance(); }
  IosNativeCallBack& receiver() { return *IosNativeCallBack::InitCallback(); }
  engine::StoredSettings& settings() { return engine::SettingsOf(*world); }

  // The native side answering: a message to "OSEvent", delivered at the next frame. It only
  // answers a bridge that is up.
  void NativeSays(const std::string& method, const std::string& text) {
    ios();
    world->app().PostNativeMessage({"OSEvent", method, text});
    Step();
  }
};

TEST_F(IosBridge, FirstUseMakesTheManagerAndItsReceiverOnce) {
  // Checked before anything touches the bridge, so that the object found later must come from the
  // first use.
  EXPECT_EQ(world->Find("OSEvent"), nullptr);
  IOSSDKManager* first = IOSSDKManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(IOSSDKManager::Instance(), first);
  EXPECT_NE(world->Find("IOSSDKManager"), nullptr);
  ASSERT_NE(world->Find("OSEvent"), nullptr);
  // InitCallback returns the receiver that the manager has already set up and does not make a
  // second one.
  EXPECT_EQ(IosNativeCallBack::InitCallback(), IosNativeCallBack::_instance.get());
}

TEST_F(IosBridge, EveryPlaceholderAnswersFalseZeroOrEmpty) {
  IOSSDKManager& m = ios();
  EXPECT_FALSE(m.GetSplashFlag());
  EXPECT_FALSE(m.GetIntersFlag());
  EXPECT_FALSE(m.GetBannerFlag());
  EXPECT_FALSE(m.GetRewradVideoFlag());
  EXPECT_FALSE(m.GetNativeFlag());
  EXPECT_EQ(m.GetKeyValueICloudStoreWithKey("save"), "");
  EXPECT_EQ(m.GetResult(3), 0);
  // The placeholder accepts the value without storing it, so the read that follows still gives an
  // empty string.
  m.SetUpKeyValueICloudStoreWithKey("save", "{\"coins\":5}");
  EXPECT_EQ(m.GetKeyValueICloudStoreWithKey("save"), "");  // nothing was kept
}

TEST_F(IosBridge, TheFacadeHandsItsIosServicesToTheBridge) {
  sdk().CloudUpload("save", "data");
  EXPECT_EQ(sdk().Cloudload("save"), "");
  sdk().Rate("1234");
  sdk().UmCustomEventIOS("level", "{\"n\":1}");
  sdk().GameCenter();
  sdk().ShowAchievementUI();
  sdk().SetAchievementProgress("first_win", 0.5f);
  // The bridge notes the name of each placeholder called, so comparing the whole list checks the
  // order and also rules out extra calls.
  EXPECT_EQ(ios().calls, (Strings{"SetUpKeyValueICloudStoreWithKey", "GetKeyValueICloudStoreWithKey",
                                  "ShowRating", "ReportCustomEvents", "GameCenter", "ShowAchievementUI",
                                  "SetAchievementProgress"}));
  EXPECT_EQ(Reached(), Strings{});  // none of it goes to the chosen implementation
}

TEST_F(IosBridge, TheFacadeNeverChoosesTheIosInterface) {
  // Even the channel setting that names iOS does not make the facade pick this interface. The
  // bridge is reached through the facade's own iOS services instead.
  setting->appChannelType = ChannelType::Ios;
  EXPECT_EQ(dynamic_cast<SDKInterfaceIOS*>(SDKManager::_vexaSDKInterface()), nullptr);
}

TEST_F(IosBridge, TheInterfaceMapsOntoTheBridge) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*run)(SDKInterfaceIOS&);
    // An empty list means that the call must not reach the bridge at all.
    Strings reached;
  };
  // For CentermutualPush the number selects the placeholder: 1, 2 and 3 each have their own, while
  // 0 and 4, just outside that range, are ignored.
  const Case cases[] = {
      {"Login", [](SDKInterfaceIOS& s) { s.Login(); }, {"QelSDKLogin"}},
      {"Logout", [](SDKInterfaceIOS& s) { s.Logout(); }, {"QelSDKLogOut"}},
      {"ShowBanner", [](SDKInterfaceIOS& s) { s.ShowBanner("0"); }, {"QelSdkShowBanner"}},
      {"HideBanner", [](SDKInterfaceIOS& s) { s.HideBanner(); }, {"QelSdkHiddenBanner"}},
      {"ShowInters", [](SDKInterfaceIOS& s) { s.ShowInters(); }, {"QelSdkShowInters"}},
      {"ShowReward", [](SDKInterfaceIOS& s) { s.ShowReward(); }, {"QelSdkShowVideo"}},
      {"showBigNative", [](SDKInterfaceIOS& s) { s.showBigNative(); }, {"ShowBigNative"}},
      {"hideBigNative", [](SDKInterfaceIOS& s) { s.hideBigNative(); }, {"HiddenBigNative"}},
      {"UmCustomEvent", [](SDKInterfaceIOS& s) { s.UmCustomEvent("win"); }, {"ReportCustomEvents"}},
      {"push 1", [](SDKInterfaceIOS& s) { s.CentermutualPush(1); }, {"GameCenterMutualPush"}},
      {"push 2", [](SDKInterfaceIOS& s) { s.CentermutualPush(2); }, {"GameOverMutualPush"}},
      {"push 3", [](SDKInterfaceIOS& s) { s.CentermutualPush(3); }, {"HiddenMutualPush"}},
      {"push 4", [](SDKInterfaceIOS& s) { s.CentermutualPush(4); }, {}},
      {"push 0", [](SDKInterfaceIOS& s) { s.CentermutualPush(0); }, {}},
      {"ShowSplash", [](SDKInterfaceIOS& s) { s.ShowSplash(); }, {}},
      {"ShowHiddenVideo", [](SDKInterfaceIOS& s) { s.ShowHiddenVideo(); }, {}},
      {"switchAccount", [](SDKInterfaceIOS& s) { s.switchAccount(); }, {}},
  };
  SDKInterfaceIOS sdk;
  for (const Case& c : cases) {
    // The bridge lives through the whole loop and its list keeps growing, so it is emptied before
    // each case.
    ios().calls.clear();
    c.run(sdk);
    EXPECT_EQ(ios().calls, c.reached) << c.what;
  }
}

TEST_F(IosBridge, TheInterfaceFlagsComeFromTheBridgeOrAreFixed) {
  SDKInterfaceIOS sdk;
  EXPECT_FALSE(sdk.getIntersFlag());
  EXPECT_FALSE(sdk.getVideoFlag());
  EXPECT_FALSE(sdk.getBigNativeFlag());
  // Read before the remaining getters are called, so it covers just the first three: each of them
  // asked the bridge once.
  EXPECT_EQ(ios().calls, (Strings{"GetIntersFlag", "GetRewradVideoFlag", "GetNativeFlag"}));
  EXPECT_EQ(log.Count("判断是否有原生贴片"), 1);
  EXPECT_TRUE(sdk.getHiddenVideoFlag());
  EXPECT_TRUE(sdk.getNativeIntersFlag());
  EXPECT_TRUE(sdk.isSupportExit());
  EXPECT_EQ(sdk.requestChannelValue(), 0);
}

TEST_F(IosBridge, ExitLogsAndQuitsTheApp) {
  SDKInterfaceIOS sdk;
  sdk.Exit();
  EXPECT_EQ(log.Count("退出"), 1);
  // Exit only leaves a request with the app, so the test process carries on and can check it.
  EXPECT_TRUE(world->app().quitRequested());
}

// Only the text "200" in this table counts as a sign-in and stores 100; "0" and an empty text are
// failures and store nothing. Signing out stores 0 whatever the text says and calls neither
// listener.
TEST_F(IosBridge, SignInMessagesStoreLogoAndCallTheirListener) {
  struct Case {
    const char* method;
    const char* text;
    int logoAfter;  // -1: the key stays absent
    const char* line;
    int successes, failures;
  };
  const Case cases[] = {
      {"LogoInCallBack", "200", 100, "回调登录成功", 1, 0},
      {"LogoInCallBack", "0", -1, "回调登录失败", 0, 1},
      {"LogoInCallBack", "", -1, "回调登录失败", 0, 1},
      {"LogoOutCallBack", "anything", 0, "回调登出", 0, 0},
  };
  for (const Case& c : cases) {
    // Removes the mark of the case before; without this the failure cases would find the 100
    // stored by the first one.
    settings().DeleteAll();
    log.Clear();
    int successes = 0, failures = 0;
    // The callbacks refer to this round's counters, so both are replaced in every round before a
    // message is sent.
    receiver().OnLoginSuccessful = [&] { ++successes; };
    receiver().OnLoginFailed = [&] { ++failures; };
    NativeSays(c.method, c.text);
    SCOPED_TRACE(std::string(c.method) + " \"" + c.text + "\"");
    // HasKey is needed here: GetInt with -1 as its default could not tell an absent key from a
    // stored -1.
    if (c.logoAfter < 0) {
      EXPECT_FALSE(settings().HasKey("Logo"));
    } else {
      EXPECT_EQ(settings().GetInt("Logo", -1), c.logoAfter);
    }
    EXPECT_EQ(log.Count(c.line), 1);
    EXPECT_EQ(successes, c.successes);
    EXPECT_EQ(failures, c.failures);
  }
}

// No callback is set, so the receiver has to store the mark without depending on a listener.
TEST_F(IosBridge, ASignInWithNobodyListeningStillStoresLogo) {
  // Starts from 0, the signed-out mark, so that the 100 below must come from the message.
  settings().SetInt("Logo", 0);
  NativeSays("LogoInCallBack", "200");
  EXPECT_EQ(settings().GetInt("Logo"), 100);
  NativeSays("LogoInCallBack", "500");  // a failure leaves the earlier sign-in's mark
  EXPECT_EQ(settings().GetInt("Logo"), 100);
}

TEST_F(IosBridge, TheLoginCallbacksCanBeRunOnDemand) {
  receiver().ShowOnLoginSuccessful();  // nobody listens: nothing happens
  int successes = 0, failures = 0;
  receiver().OnLoginSuccessful = [&] { ++successes; };
  receiver().OnLoginFailed = [&] { ++failures; };
  receiver().ShowOnLoginSuccessful();
  receiver().ShowOnLoginFailed();
  receiver().ShowOnLoginFailed();
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(failures, 2);
  EXPECT_TRUE(receiver().IsLogin());
}

// The message's arrival is what counts, not its text: even "0", an empty text and "failed" grant
// the reward.
TEST_F(IosBridge, AVideoMessageCompletesThePendingVideoWhateverItsText) {
  for (const char* text : {"1", "0", "", "failed"}) {
    ScriptedSdk& scripted = Scripted();
    int granted = 0;
    sdk().ShowReward([&] { ++granted; });
    ASSERT_EQ(scripted.Count("ShowReward"), 1);
    // Game time stands still while the video is pending; the message must start it again as well
    // as grant the reward.
    EXPECT_EQ(TimeScale(), 0.f);
    NativeSays("ShowVideoCallBack", text);
    EXPECT_EQ(granted, 1) << '"' << text << '"';
    EXPECT_EQ(TimeScale(), 1.f);
  }
  // The log is not cleared between rounds, so the four texts add up to four lines.
  EXPECT_EQ(log.Count("播放激励视频回调"), 4);
}

TEST_F(IosBridge, AVideoMessageForARefusedRequestGrantsNothing) {
  // The request is turned down at once, so no video is pending and the later message has no reward
  // callback to run.
  Scripted().videoReady = false;
  int granted = 0;
  sdk().ShowReward([&] { ++granted; });
  NativeSays("ShowVideoCallBack", "1");
  EXPECT_EQ(granted, 0);
}

TEST_F(IosBridge, GameCenterMessagesOnlyLog) {
  // Only "0" is logged as a failure. An empty text counts as success here, unlike in the sign-in
  // message, where it is a failure.
  const std::pair<const char*, const char*> cases[] = {{"0", "失败"}, {"1", "成功"}, {"", "成功"}};
  for (const auto& [text, line] : cases) {
    log.Clear();
    NativeSays("GameCenterCallBack", text);
    EXPECT_EQ(log.Count(line), 1) << '"' << text << '"';
  }
}

TEST_F(IosBridge, AnUnknownMethodIsNotTakenByTheReceiver) {
  // Calls the receiver directly, without the message queue, because the return value tells whether
  // the method name was recognised.
  EXPECT_FALSE(receiver().ReceiveMessage("OnRewardVideo", "1"));
  EXPECT_TRUE(receiver().ReceiveMessage("GameCenterCallBack", "1"));
}

}  // namespace
