// The Android bridge against the stand-in activity: the numbered requests and direct queries
// the activity receives, native errors, and results sent back through the engine's message
// delivery to the receiver and on to the facade's callbacks, including results of every
// shape a broken native side could send.
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/sdk/android_bridge_fixture.h"

namespace {

using android_bridge::AndroidBridge;
using android_bridge::Message;
using Messages = std::vector<Message>;

// ---- Requests -----------------------------------------------------------------------------

struct RequestCase {
  // Also used as the test's name suffix, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  // The lambdas in the table call the bridge itself and bypass the facade, which can add calls of
  // its own.
  std::function<void(SDKInterfaceAndroid&)> request;
  Message sent;
};

// The fixture has no parameter support of its own, so WithParamInterface adds it.
class Request : public AndroidBridge, public testing::WithParamInterface<RequestCase> {};

TEST_P(Request, GoesOutAsItsNumberAndText) {
  GetParam().request(*bridge);
  // The whole list is compared, so an additional message fails the test just as a wrong one does.
  EXPECT_EQ(activity->messages, Messages{GetParam().sent});
}

// The numbers and texts are the contract with the activity. Arguments are flattened into one
// string: UmCustomEvents joins its two parts with a space ("lv 5") and shares number 20 with
// UmCustomEvent, setGameArchive joins with an underscore ("1_abc"), and integers go out as decimal
// text ("-40").
INSTANTIATE_TEST_SUITE_P(
    Android, Request,
    testing::Values(RequestCase{"Login", [](auto& b) { b.Login(); }, {1, ""}},
                    RequestCase{"Logout", [](auto& b) { b.Logout(); }, {23, ""}},
                    RequestCase{"ShowBanner", [](auto& b) { b.ShowBanner("0"); }, {4, "0"}},
                    RequestCase{"HideBanner", [](auto& b) { b.HideBanner(); }, {14, ""}},
                    RequestCase{"ShowSplash", [](auto& b) { b.ShowSplash(); }, {11, ""}},
                    RequestCase{"ShowInters", [](auto& b) { b.ShowInters(); }, {3, ""}},
                    RequestCase{"ShowReward", [](auto& b) { b.ShowReward(); }, {5, ""}},
                    RequestCase{"Exit", [](auto& b) { b.Exit(); }, {8, ""}},
                    RequestCase{"queryGameData", [](auto& b) { b.queryGameData("http://x/y"); }, {12, "http://x/y"}},
                    RequestCase{"Openforum", [](auto& b) { b.Openforum(); }, {13, ""}},
                    RequestCase{"hideBigNative", [](auto& b) { b.hideBigNative(); }, {16, ""}},
                    RequestCase{"checkBigNative", [](auto& b) { b.checkBigNative(); }, {17, ""}},
                    RequestCase{"OpenMoreGame", [](auto& b) { b.OpenMoreGame(); }, {18, ""}},
                    RequestCase{"showBigNative", [](auto& b) { b.showBigNative(); }, {19, ""}},
                    RequestCase{"UmCustomEvent", [](auto& b) { b.UmCustomEvent("start"); }, {20, "start"}},
                    RequestCase{"UmCustomEventsGoOutAsTheOnePartNumber",
                                [](auto& b) { b.UmCustomEvents("lv", "5"); }, {20, "lv 5"}},
                    RequestCase{"switchAccount", [](auto& b) { b.switchAccount(); }, {22, ""}},
                    RequestCase{"UmRegisterEvent", [](auto& b) { b.UmRegisterEvent("reg"); }, {24, "reg"}},
                    RequestCase{"setGameArchive", [](auto& b) { b.setGameArchive("1", "abc"); }, {25, "1_abc"}},
                    RequestCase{"getGameArchive", [](auto& b) { b.getGameArchive("2"); }, {26, "2"}},
                    RequestCase{"showNativeInters", [](auto& b) { b.showNativeInters(); }, {27, ""}},
                    RequestCase{"setVibrator", [](auto& b) { b.setVibrator(-40); }, {28, "-40"}},
                    RequestCase{"getBlockedWords", [](auto& b) { b.getBlockedWords("坏 词"); }, {30, "坏 词"}},
                    RequestCase{"ClearGameArchive", [](auto& b) { b.ClearGameArchive("3"); }, {31, "3"}},
                    RequestCase{"ShowHiddenVideo", [](auto& b) { b.ShowHiddenVideo(); }, {32, ""}},
                    RequestCase{"HideFloatIcon", [](auto& b) { b.HideFloatIcon(); }, {35, ""}},
                    RequestCase{"CentermutualPush", [](auto& b) { b.CentermutualPush(3); }, {37, "3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AndroidBridge, TheFloatIconGoesOutAsAPositionObject) {
  sdk().ShowFloatIcon(0.05f, 0.15f);
  ASSERT_EQ(activity->messages.size(), 1u);
  EXPECT_EQ(activity->messages[0].type, 34);
  // The ordered variant keeps the keys as they were sent, so the check for PosX in first place is
  // a real one; the default json type would sort them.
  const nlohmann::ordered_json position = nlohmann::ordered_json::parse(activity->messages[0].text);
  ASSERT_EQ(position.size(), 2u);
  EXPECT_EQ(position.begin().key(), "PosX");
  // 0.05f is not exactly 0.05 as a double, hence the tolerance.
  EXPECT_NEAR(position["PosX"].get<double>(), 0.05, 1e-6);
  EXPECT_NEAR(position["PosY"].get<double>(), 0.15, 1e-6);
}

TEST_F(AndroidBridge, TheFacadesNativeAdvertHidesTheBannerFirst) {
  activity->flags["getBigNativeFlag"] = true;
  sdk().ShowBigNative();
  // In order these are hideBigNative, HideBanner and showBigNative, so the banner is gone before
  // the native advert is requested.
  EXPECT_EQ(activity->messages, (Messages{{16, ""}, {14, ""}, {19, ""}}));
  EXPECT_EQ(activity->queries, std::vector<std::string>{"getBigNativeFlag"});
}

// The query text is both the key for the activity's flags and failures and the name expected in
// its list of queries.
struct QueryCase {
  const char* query;
  std::function<bool(SDKInterfaceAndroid&)> ask;
};

class Query : public AndroidBridge, public testing::WithParamInterface<QueryCase> {};

TEST_P(Query, AsksTheActivityAtOnceAndAnswersFalseOnANativeError) {
  const QueryCase& c = GetParam();
  // No flag is set yet, so an unset flag reads as false.
  EXPECT_FALSE(c.ask(*bridge));
  activity->flags[c.query] = true;
  EXPECT_TRUE(c.ask(*bridge));
  EXPECT_EQ(activity->queries, (std::vector<std::string>{c.query, c.query}));
  // Queries are direct calls with an immediate answer; none of them may go out as a numbered
  // message.
  EXPECT_TRUE(activity->messages.empty());

  // The flag stays true, so the false answer that follows can only come from the failure.
  activity->failing.insert(c.query);
  EXPECT_FALSE(c.ask(*bridge));
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Android, Query,
    testing::Values(QueryCase{"getHiddenVideoFlag", [](auto& b) { return b.getHiddenVideoFlag(); }},
                    QueryCase{"getBigNativeFlag", [](auto& b) { return b.getBigNativeFlag(); }},
                    QueryCase{"getIntersFlag", [](auto& b) { return b.getIntersFlag(); }},
                    QueryCase{"getVideoFlag", [](auto& b) { return b.getVideoFlag(); }},
                    QueryCase{"isSupportExit", [](auto& b) { return b.isSupportExit(); }},
                    QueryCase{"getNativeIntersFlag", [](auto& b) { return b.getNativeIntersFlag(); }}),
    [](const auto& info) { return std::string(info.param.query); });

TEST_F(AndroidBridge, TheChannelValueIsAnsweredAndIsZeroOnANativeError) {
  // Set to a value other than zero so that the 0 after the failure cannot be mistaken for a normal
  // answer.
  activity->channelValue = 7;
  EXPECT_EQ(sdk().RequestChannelValue(), 7);
  activity->failing.insert("requestChannelValue");
  EXPECT_EQ(sdk().RequestChannelValue(), 0);
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
}

TEST_F(AndroidBridge, AMessageTheActivityFailsOnIsLoggedAndLost) {
  // Every numbered request passes through this one activity method, so failing it blocks them all
  // while direct queries have keys of their own.
  activity->failing.insert("ReciveMessageFromGame");
  sdk().Login();
  EXPECT_TRUE(activity->messages.empty());
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
  activity->failing.clear();
  sdk().Login();
  // Only the second Login is in the list: the bridge does not keep or resend the message that
  // failed.
  EXPECT_EQ(activity->messages, (Messages{{1, ""}}));
}


}  // namespace

namespace {

using sdk_world::SdkWorld;

// On a channel with the Android bridge, what the activity posts from its side (the JNI entry
// point's path) reaches the receiver at the next frame; once the SDK manager is gone nothing
// is queued any more.
TEST_F(SdkWorld, TheBridgesChannelTakesTheActivitysPostsIntoTheWorld) {
  engine::native::StandInActivity activity(world->app(), "QelReceive", "recieveMessageFromAndroid");
  activity.flags["getVideoFlag"] = true;
  engine::native::Install(&activity);
  setting->appChannelType = ChannelType::Oppo;
  // The bridge has to be created while the activity is installed, because it takes the activity at
  // that time. The request further down still arrives after the activity has been uninstalled.
  const bool bridged = dynamic_cast<SDKInterfaceAndroid*>(SDKManager::_vexaSDKInterface()) != nullptr;
  engine::native::Install(nullptr);
  // Checked only after the uninstall, so a failure that ends the test here cannot leave a pointer
  // to the local activity installed.
  ASSERT_TRUE(bridged);
  int granted = 0;
  sdk().ShowReward([&] { ++granted; });
  ASSERT_EQ(activity.messages, (Messages{{5, ""}}));
  // Holds the receiving object, the method and the envelope. Type 7 with "1" is the result of a
  // completed reward video.
  const engine::NativeMessage completed{"QelReceive", "recieveMessageFromAndroid", R"({"type":7,"msg":"1"})"};
  // True means only that the message was queued; the callback has not run yet.
  EXPECT_TRUE(engine::native::PostToGame(completed));
  EXPECT_EQ(granted, 0) << "delivered in the next frame, not at once";
  Step();
  EXPECT_EQ(granted, 1);
  world->Destroy(*world->Find("SDKManager"));
  // The destruction is carried out by this frame, and the post below is refused only after it.
  Step();
  EXPECT_FALSE(engine::native::PostToGame(completed)) << "nothing is queued once the SDK is gone";
}

TEST_F(SdkWorld, TheBridgeReadsTheActivityOfTheInstalledNativeSideOnce) {
  engine::native::StandInActivity activity(world->app(), "QelReceive", "recieveMessageFromAndroid");
  engine::native::Install(&activity);
  // The constructor reads the installed activity, so its place between the two Install calls
  // matters.
  SDKInterfaceAndroid installed;
  engine::native::Install(nullptr);
  // Nothing is installed any more, yet the message arrives, because the bridge kept the activity
  // it found at construction.
  installed.Login();
  EXPECT_EQ(activity.messages, (Messages{{1, ""}}));

  // Without an activity the bridge can still be built: it logs once, drops requests and answers
  // queries with false or 0.
  SDKInterfaceAndroid none;
  EXPECT_EQ(log.CountContaining("none is running"), 1);
  none.Login();
  // The flag is set on the earlier activity to show that this bridge does not consult it.
  activity.flags["getVideoFlag"] = true;
  EXPECT_FALSE(none.getVideoFlag());
  EXPECT_EQ(none.requestChannelValue(), 0);
  // The single message is the Login of the first bridge; the second bridge added nothing.
  EXPECT_EQ(activity.messages.size(), 1u);
}

}  // namespace
