// The SDK facade's policies: reward videos (network, readiness, time, result codes, a result
// that comes twice), the status routing of advert reports, banners against native adverts,
// the interstitial's close code, sign-in, data queries, the implementation of the run, the
// toast from another thread and the back key.
#include <cstdint>
#include <thread>
#include <variant>

#include "engine/core/fields.h"
#include "engine/core/record_limit.h"
#include "tests/sdk/sdk_world.h"

namespace {

using sdk_world::ScriptedSdk;
using sdk_world::SdkWorld;
using Strings = std::vector<std::string>;

// ---- Reward videos ------------------------------------------------------------------------

struct RefusalCase {
  // Becomes the last part of the generated test name through the lambda at the end of
  // INSTANTIATE_TEST_SUITE_P, so it must be unique in its table and hold only letters, digits and
  // underscores. The same holds for the other case structs below.
  const char* name;
  bool online;
  bool videoReady;
  // Checked twice: as the logged line and as the text on the toast.
  const char* toast;
};

// SdkWorld already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class RefusedVideo : public SdkWorld, public testing::WithParamInterface<RefusalCase> {};

// A refused request must leave the game as it was. The time scale is set to 0.5 because it differs
// from both 0 (a stopped game) and 1 (a restored one), so a stop and a reset would each show up.
TEST_P(RefusedVideo, ToastsRunsNothingAndLeavesTimeAlone) {
  const RefusalCase& c = GetParam();
  ScriptedSdk& scripted = Scripted();
  scripted.videoReady = c.videoReady;
  SetOnline(c.online);
  world->time().setTimeScale(0.5f);
  int runs = 0;
  // Success and failure raise the same counter, so a single check for 0 covers both.
  sdk().ShowReward([&] { ++runs; }, [&] { ++runs; });
  EXPECT_EQ(log.Count(c.toast), 1);
  EXPECT_EQ(TimeScale(), 0.5f);
  // The refusal comes before the implementation is asked, so its ShowReward is not recorded.
  EXPECT_EQ(scripted.Count("ShowReward"), 0);
  EXPECT_FALSE(toastPanel->activeSelf());  // the toast shows at the next frame
  Step();
  EXPECT_TRUE(toastPanel->activeSelf());
  EXPECT_EQ(toastText->text, c.toast);
  // A stray result for the refused request grants nothing.
  receiver().OnRewardVideo("1");
  EXPECT_EQ(runs, 0);
}

// The middle row breaks both conditions and expects the network text, which pins the order: the
// connection is tested before the video's readiness.
INSTANTIATE_TEST_SUITE_P(Facade, RefusedVideo,
                         testing::Values(RefusalCase{"Offline", false, true, "请连接网络！"},
                                         RefusalCase{"OfflineAndNoneReady", false, false, "请连接网络！"},
                                         RefusalCase{"NoneReady", true, false, "暂时没有广告！"}),
                         [](const auto& info) { return std::string(info.param.name); });

// No scripted SDK is installed here, so the implementation chosen for the run answers by itself,
// inside ShowReward. No frame is stepped and no result is delivered by hand.
TEST_F(SdkWorld, TheNoAdvertSdkGrantsTheVideoOnceBeforeTheRequestReturns) {
  // A start value that no check expects: if the grant never ran, the comparison with 0 below would
  // fail.
  float scaleDuringSuccess = -1.f;
  int runs = 0;
  sdk().ShowReward([&] {
    ++runs;
    scaleDuringSuccess = TimeScale();
  });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(scaleDuringSuccess, 0.f);  // time is still stopped while the grant runs
  EXPECT_EQ(TimeScale(), 1.f);
  EXPECT_EQ(Reached(), Strings{"ShowReward"});
}

struct ResultCase {
  const char* name;
  // The codes go to OnRewardVideo one by one, all for a single request.
  Strings codes;  // delivered in order
  int successes;
  int failures;
};

class VideoResult : public SdkWorld, public testing::WithParamInterface<ResultCase> {};

// Code "1" runs the success action and "0" the failure action, and either one settles the request.
// Any other code tried here runs nothing and leaves it open: with {"2", "1"} the "2" changes no
// counter and the "1" still brings successes to 1.
TEST_P(VideoResult, OnlyTheFirstSettlingCodeActsAndTimeAlwaysComesBack) {
  const ResultCase& c = GetParam();
  Scripted();
  int successes = 0, failures = 0;
  sdk().ShowReward([&] { ++successes; }, [&] { ++failures; });
  EXPECT_EQ(TimeScale(), 0.f);  // stopped until a result comes
  // Half a second of frames at 60 fps, to show that time does not start again by itself while the
  // result is awaited.
  Step(30);
  EXPECT_EQ(TimeScale(), 0.f);
  for (const std::string& code : c.codes) {
    // Time is stopped again before each code, so every delivery has to restore it on its own, even
    // one that comes after the request was settled. Without this only the first code would be
    // tested.
    world->time().setTimeScale(0.f);
    receiver().OnRewardVideo(code);
    EXPECT_EQ(TimeScale(), 1.f) << code;
  }
  EXPECT_EQ(successes, c.successes);
  EXPECT_EQ(failures, c.failures);
}

// The last two rows show that settling works across codes: {"1", "1"} grants once, and {"0", "1"}
// keeps the failure and gives no grant afterwards.
INSTANTIATE_TEST_SUITE_P(Facade, VideoResult,
                         testing::Values(ResultCase{"Completed", {"1"}, 1, 0},
                                         ResultCase{"Failed", {"0"}, 0, 1},
                                         ResultCase{"OtherCode", {"2"}, 0, 0},
                                         ResultCase{"OtherCodeThenCompleted", {"2", "1"}, 1, 0},
                                         ResultCase{"CompletedTwice", {"1", "1"}, 1, 0},
                                         ResultCase{"FailedThenCompleted", {"0", "1"}, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// There is one place for the handlers of a reward request. The second ShowReward replaces the
// first, whose action is then never run, so a single result gives first 0 and second 1.
TEST_F(SdkWorld, ANewRequestTakesTheResultsAndEmptyActionsAreSafe) {
  Scripted();
  int first = 0, second = 0;
  sdk().ShowReward([&] { ++first; });
  sdk().ShowReward([&] { ++second; });
  receiver().OnRewardVideo("1");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  // Calling an empty std::function throws std::bad_function_call, so the results below pass only
  // if emptiness is tested before the call.
  sdk().ShowReward({});
  receiver().OnRewardVideo("1");
  receiver().OnRewardVideo("0");
  EXPECT_EQ(TimeScale(), 1.f);
}

// The grant runs while time is still stopped, so the restore has to happen during unwinding too.
// The exception itself is not swallowed: it reaches whoever delivered the result.
TEST_F(SdkWorld, AGrantThatThrowsStillGivesTimeBack) {
  Scripted();
  sdk().ShowReward([] { throw std::runtime_error("grant failed"); });
  EXPECT_THROW(receiver().OnRewardVideo("1"), std::runtime_error);
  EXPECT_EQ(TimeScale(), 1.f);
}

// Unlike ShowReward, an offline request is dropped silently: no call reaches the SDK and no
// network text is logged. The handler runs once although the result is delivered twice.
TEST_F(SdkWorld, TheHiddenVideoNeverTouchesTimeAndAsksOnlyWhenOnline) {
  int runs = 0;
  SetOnline(false);
  sdk().ShowHidenVideo([&] { ++runs; });
  EXPECT_EQ(Reached(), Strings{});
  SetOnline(true);
  sdk().ShowHidenVideo([&] { ++runs; });
  EXPECT_EQ(Reached(), Strings{"ShowHiddenVideo"});
  receiver().OnRewardVideo("1");
  receiver().OnRewardVideo("1");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(TimeScale(), 1.f);
  EXPECT_EQ(log.CountContaining("请连接网络"), 0);
}

// ---- Status reports -----------------------------------------------------------------------

struct StatusCase {
  const char* name;
  std::string operation;  // which request stored the handlers
  int adType;
  int adStatus;
  std::string action;  // the action that runs, empty for none
};

class StatusReport : public SdkWorld, public testing::WithParamInterface<StatusCase> {};

// Stores a full set of handlers through one request, delivers one report and checks which handler
// ran. Each handler only records its own name, so a handler in the wrong position shows up as a
// wrong name.
TEST_P(StatusReport, RunsTheMatchingActionAndLogsIt) {
  const StatusCase& c = GetParam();
  Scripted();
  Strings ran;
  // The inner closure copies name, because the parameter is gone once mark returns; ran is held by
  // reference so that all closures fill one list.
  auto mark = [&ran](const char* name) { return [&ran, name] { ran.push_back(name); }; };
  // Keeps the order of the nine handlers in one place. Each request below passes them on as a pack
  // after its own leading arguments, such as the two empty result actions of ShowReward.
  auto nine = [&](auto request) {
    request(mark("onLoad"), mark("onLoadSucess"), mark("onLoadFailed"), mark("onAdShow"), mark("onAdShowSuccess"),
            mark("onAdShowFailed"), mark("onAdClicked"), mark("OnAdClosed"), mark("OnAdReward"));
  };
  // The operation must match one of these names exactly; any other text stores no handlers.
  // ShowBanner stands apart because it takes only the click and close handlers.
  if (c.operation == "ShowReward")
    nine([&](auto... a) { sdk().ShowReward({}, {}, a...); });
  else if (c.operation == "ShowSplash")
    nine([&](auto... a) { sdk().ShowSplash(a...); });
  else if (c.operation == "ShowInters")
    nine([&](auto... a) { sdk().ShowInters({}, a...); });
  else if (c.operation == "ShowFloatIcon")
    nine([&](auto... a) { sdk().ShowFloatIcon(0.05f, 0.15f, a...); });
  else if (c.operation == "ShowBigNative")
    nine([&](auto... a) { sdk().ShowBigNative(a...); });
  else if (c.operation == "ShowBanner")
    sdk().ShowBanner("0", mark("onAdClicked"), mark("OnAdClosed"));
  // Drops what the request itself logged, so the checks below, including the one for an empty log,
  // speak only about the report.
  log.Clear();

  AdParams report;
  report.platform = "android";
  report.adType = c.adType;
  report.adStatus = c.adStatus;
  receiver().OnAdStatusResult(report);

  if (c.action.empty()) {
    EXPECT_EQ(ran, Strings{});
    EXPECT_EQ(log.entries().size(), 0u);
  } else {
    EXPECT_EQ(ran, Strings{c.action});
    // For the row VideoLoad this is "======ShowReward==========onLoad=======".
    EXPECT_EQ(log.Count("======" + c.operation + "==========" + c.action + "======="), 1);
  }
}

// Handlers are kept by advert kind: an interstitial report (3) runs nothing when only the video
// request stored handlers. An ignored status and an unknown kind also log nothing.
INSTANTIATE_TEST_SUITE_P(
    Facade, StatusReport,
    testing::Values(StatusCase{"VideoLoad", "ShowReward", 4, 500, "onLoad"},
                    StatusCase{"VideoReward", "ShowReward", 4, 509, "OnAdReward"},
                    StatusCase{"VideoHideIsIgnored", "ShowReward", 4, 508, ""},
                    StatusCase{"VideoSkipIsIgnored", "ShowReward", 4, 510, ""},
                    StatusCase{"OtherKindIsIgnored", "ShowReward", 3, 500, ""},
                    StatusCase{"UnknownKindIsDropped", "ShowReward", 9, 500, ""},
                    StatusCase{"SplashClosed", "ShowSplash", 1, 507, "OnAdClosed"},
                    StatusCase{"IntersShowFailed", "ShowInters", 3, 505, "onAdShowFailed"},
                    StatusCase{"IconClicked", "ShowFloatIcon", 6, 506, "onAdClicked"},
                    StatusCase{"NativeLoadFailed", "ShowBigNative", 5, 502, "onLoadFailed"},
                    StatusCase{"NativeShown", "ShowBigNative", 5, 504, "onAdShowSuccess"},
                    StatusCase{"BannerClosed", "ShowBanner", 2, 507, "OnAdClosed"},
                    StatusCase{"BannerClicked", "ShowBanner", 2, 506, "onAdClicked"},
                    StatusCase{"BannerLoadIsIgnored", "ShowBanner", 2, 500, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Banner and native advert -------------------------------------------------------------

struct ShowCase {
  const char* name;
  ChannelType channel;
  bool banner;  // ShowBanner("0"), else ShowBigNative
  // Compared as a whole list, so the order of the calls counts too.
  Strings reached;
};

class BannerOrNative : public SdkWorld, public testing::WithParamInterface<ShowCase> {};

TEST_P(BannerOrNative, TheNewerRequestHidesTheOtherFirst) {
  const ShowCase& c = GetParam();
  setting->appChannelType = c.channel;
  // Installs the recording SDK whatever the channel. Reached() also returns an empty list when
  // NoAd() is null, so without a recorder the empty lists of the HuaweiTest rows would prove
  // nothing.
  SDKManager::ReplaceInterface(std::make_unique<SDKInterfaceNoAd>());
  int closed = 0;
  // The close action is the second handler of ShowBanner but the eighth of ShowBigNative, hence
  // the seven empty ones before it.
  if (c.banner)
    sdk().ShowBanner("0", {}, [&] { ++closed; });
  else
    sdk().ShowBigNative({}, {}, {}, {}, {}, {}, {}, [&] { ++closed; });
  EXPECT_EQ(Reached(), c.reached);
  // The handler is stored whatever the channel.
  AdParams report;
  report.adType = c.banner ? AdParams::AD_TYPE_BANNER : AdParams::AD_TYPE_NATIVE;
  report.adStatus = AdParams::AD_CLOSE;
  receiver().OnAdStatusResult(report);
  EXPECT_EQ(closed, 1);
}

// On the NoAd channel a request hides its own kind, then the other kind, and then shows. On
// HuaweiTest nothing reaches the SDK, not even the hides.
INSTANTIATE_TEST_SUITE_P(
    Facade, BannerOrNative,
    testing::Values(ShowCase{"Banner", ChannelType::NoAd, true, {"HideBanner", "hideBigNative", "ShowBanner"}},
                    ShowCase{"Native", ChannelType::NoAd, false, {"hideBigNative", "HideBanner", "showBigNative"}},
                    ShowCase{"BannerOnHuaweiTest", ChannelType::HuaweiTest, true, {}},
                    ShowCase{"NativeOnHuaweiTest", ChannelType::HuaweiTest, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A long headless run asks for banners thousands of times: both records keep the latest
// requests, in order, and stop growing.
TEST_F(SdkWorld, TheRequestRecordsStayBoundedAndKeepTheLatest) {
  SDKManager::ReplaceInterface(std::make_unique<SDKInterfaceNoAd>());
  const int rounds = static_cast<int>(engine::kRecordLimit) * 3;
  // The message carries the round number, so the order of the kept entries can be read back from
  // them.
  for (int i = 0; i < rounds; ++i) sdk().ShowBanner(std::to_string(i), {}, {});
  const auto& requests = sdk().requests;
  const auto& calls = SDKManager::NoAd()->calls;
  ASSERT_LE(requests.size(), engine::kRecordLimit);
  ASSERT_LE(calls.size(), engine::kRecordLimit);
  // Trimming may drop old entries in a block, but must leave at least half the limit.
  ASSERT_GE(requests.size(), engine::kRecordLimit / 2);
  EXPECT_EQ(requests.back().msg, std::to_string(rounds - 1));
  EXPECT_EQ(calls.back().operation, "ShowBanner");
  EXPECT_EQ(calls.back().text, std::to_string(rounds - 1));
  // -1 means that no banner entry was seen yet. Where the kept entries begin depends on the
  // trimming, so the first is accepted as it is and each later one must be one higher: after 40
  // comes 41.
  int previous = -1;
  for (const auto& r : requests)
    if (r.operation == "ShowBanner") {
      EXPECT_EQ(std::stoi(r.msg), previous < 0 ? std::stoi(r.msg) : previous + 1);
      previous = std::stoi(r.msg);
    }
}

// The counts scripts read keep rising however long the run, past what the records hold.
TEST_F(SdkWorld, TheAdvertCountsKeepRisingPastTheRecords) {
  SDKManager::ReplaceInterface(std::make_unique<SDKInterfaceNoAd>());
  // More rounds than the records can hold, so a count taken from a record's size would fall short.
  const int rounds = static_cast<int>(engine::kRecordLimit) + 300;
  int granted = 0;
  for (int i = 0; i < rounds; ++i) {
    sdk().ShowBanner("0", {}, {});
    sdk().ShowInters();
    sdk().ShowBigNative();
    sdk().ShowReward([&] { ++granted; });
  }
  // The no-advert SDK grants inside each request, so no results need to be delivered.
  ASSERT_EQ(granted, rounds);
  const engine::FieldTable& fields = *sdk().fields();
  // Each of these is requested once per round, so all four must equal rounds. std::get throws
  // std::bad_variant_access if a field is not held as std::int64_t.
  for (const char* count : {"banners", "interstitials", "nativeAdverts", "rewardVideos"})
    EXPECT_EQ(std::get<std::int64_t>(fields.Find(count)->get(sdk())), rounds) << count;
}

// Code 105 is logged but neither runs nor uses up the handler, so the 106 after it still finds the
// action.
TEST_F(SdkWorld, TheInterstitialCloseRunsItsActionOnlyForCode106) {
  int closed = 0;
  sdk().ShowInters([&] { ++closed; });
  EXPECT_EQ(Reached(), Strings{"ShowInters"});
  receiver().OnItersClose("105");
  EXPECT_EQ(closed, 0);
  receiver().OnItersClose("106");
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(log.Count("插屏关闭的回调：106"), 1);
  EXPECT_EQ(log.Count("插屏关闭的回调：105"), 1);
}

TEST_F(SdkWorld, CrossPromotionAsksForItsKind) {
  sdk().SelectmutualPush();
  sdk().CentermutualPush();
  sdk().HiddenMutualPush();
  std::vector<int> kinds;
  for (const auto& call : SDKManager::NoAd()->calls) kinds.push_back(call.value);
  // The extra parentheses keep the commas of the braced list from splitting the macro's arguments.
  EXPECT_EQ(kinds, (std::vector<int>{2, 1, 3}));
}

// ---- Sign-in and data ---------------------------------------------------------------------

TEST_F(SdkWorld, SignInIsAskedOnlyWhenNobodyIsSignedIn) {
  sdk().LogOut();
  EXPECT_EQ(Reached(), Strings{});
  sdk().Login();
  EXPECT_EQ(Reached(), Strings{"Login"});

  // A success report sets the flag only when somebody listens for it.
  receiver().OnLoginSuccess();
  EXPECT_FALSE(receiver().IsLogin);
  // An empty lambda is enough to count as a listener.
  SDKManager::_vexaSDKInterface()->OnLoginSuccess = [] {};
  receiver().OnLoginSuccess();
  EXPECT_TRUE(receiver().IsLogin);

  // While signed in, Login only logs a line. The list below shows it: one "Login", followed by the
  // "Logout" that is now let through.
  sdk().Login();
  EXPECT_EQ(log.Count("玩家已经登录"), 1);
  sdk().LogOut();
  EXPECT_EQ(Reached(), (Strings{"Login", "Logout"}));
  EXPECT_TRUE(receiver().IsLogin);  // the facade leaves the flag alone
}

TEST_F(SdkWorld, BlockedWordsAskAboutDefaultForAnEmptyText) {
  std::vector<std::pair<bool, bool>> replies;
  sdk().GetBlockedWords("", [&](bool ok, bool contains) { replies.push_back({ok, contains}); });
  sdk().GetBlockedWords("sb", [&](bool ok, bool contains) { replies.push_back({ok, contains}); });
  const auto& calls = SDKManager::NoAd()->calls;
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, "default");
  EXPECT_EQ(calls[1].text, "sb");
  receiver().OnBlockedWordsResult(true, false);
  // Both handlers push into the same list, so one entry means that one result runs one handler and
  // not both.
  EXPECT_EQ(replies, (std::vector<std::pair<bool, bool>>{{true, false}}));
}

struct ArchiveCase {
  const char* name;
  std::string reply;
  Strings received;
};

class ArchiveReply : public SdkWorld, public testing::WithParamInterface<ArchiveCase> {};

// Setting and getting an archive share one handler, and the later request owns it: the reply goes
// to latest and first stays empty.
TEST_P(ArchiveReply, HandsOnTheArchiveMemberOfTheLatestRequest) {
  Strings first, latest;
  sdk().SetGameArchive("v1", "data", [&](const std::string& text) { first.push_back(text); });
  sdk().GetGameArchive("v1", [&](const std::string& text) { latest.push_back(text); });
  receiver().OnGetGameArchiveSuccessful(GetParam().reply);
  EXPECT_EQ(first, Strings{});
  EXPECT_EQ(latest, GetParam().received);
}

// A member that is an object is handed on as its JSON text. When the member is absent, or the
// reply is not a JSON object, the handler is not called at all, rather than called with empty
// text.
INSTANTIATE_TEST_SUITE_P(Facade, ArchiveReply,
                         testing::Values(ArchiveCase{"Text", R"({"gameArchive":"level 3"})", {"level 3"}},
                                         ArchiveCase{"Object", R"({"gameArchive":{"a":1}})", {R"({"a":1})"}},
                                         ArchiveCase{"NoMember", R"({"other":1})", {}},
                                         ArchiveCase{"NotJson", "gameArchive", {}},
                                         ArchiveCase{"NotAnObject", "[1,2]", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Passes when none of these calls throws and the stray video result leaves the time scale at 1.
TEST_F(SdkWorld, ResultsWithoutAHandlerAreDropped) {
  receiver().OnInitSDKSuccessful();
  receiver().OnResourceResult("url");
  receiver().OnRewardVideo("1");
  receiver().OnItersClose("106");
  receiver().OnSwitchAccount();
  EXPECT_EQ(TimeScale(), 1.f);
}

// ---- The implementation of the run --------------------------------------------------------

TEST_F(SdkWorld, AnotherChannelGetsTheAndroidBridgeForTheWholeRun) {
  setting->appChannelType = ChannelType::Oppo;
  int runs = 0;
  sdk().ShowReward([&] { ++runs; });
  EXPECT_EQ(SDKManager::NoAd(), nullptr);
  EXPECT_EQ(log.Count("暂时没有广告！"), 1);  // the bridge has no video yet
  // The implementation was chosen by the first request, so this later change of channel has no
  // effect and NoAd() stays null.
  setting->appChannelType = ChannelType::NoAd;
  sdk().ShowReward([&] { ++runs; });
  EXPECT_EQ(SDKManager::NoAd(), nullptr);
  EXPECT_EQ(runs, 0);
}

TEST_F(SdkWorld, AWorldWithoutTheSettingGetsTheDesktopChannel) {
  // The setting has to be gone before the first request, since that is when the channel is read.
  world->Destroy(setting->gameObject());
  Step();
  sdk().ShowReward({});
  EXPECT_NE(SDKManager::NoAd(), nullptr);
  EXPECT_EQ(log.Count("GameSettingis nothing"), 1);
}

TEST_F(SdkWorld, TheFacadeAndItsReceiverAreMadeOnceAndANewRunChoosesAgain) {
  SDKManager* facade = SDKManager::Instance();
  EXPECT_EQ(SDKManager::Instance(), facade);
  EXPECT_NE(world->Find("SDKManager"), nullptr);
  EXPECT_NE(world->Find("QelReceive"), nullptr);
  sdk().ShowInters();
  ASSERT_NE(SDKManager::NoAd(), nullptr);

  // The chosen implementation ends with its world. From here on the fixture's setting and toast
  // pointers refer to destroyed objects, so the rest of the test uses only the new world.
  world.reset();
  EXPECT_EQ(SDKManager::NoAd(), nullptr);
  world = std::make_unique<engine::World>();
  world->CreateObject("GameSetting").AddComponent<GameSetting>().appChannelType = ChannelType::Vivo;
  sdk().ShowInters();
  EXPECT_EQ(SDKManager::NoAd(), nullptr);
}

// ---- Toast and keys -----------------------------------------------------------------------

TEST_F(SdkWorld, AToastFromAnotherThreadShowsOnTheMainThreadAndHidesLater) {
  std::thread other([this] { toast->Show("请连接网络！", [] { FAIL() << "the callback is not used"; }); });
  // Joining first makes sure Show has finished, so the panel is still hidden because no frame has
  // run, not because the thread was late.
  other.join();
  EXPECT_FALSE(toastPanel->activeSelf());
  Step();
  EXPECT_TRUE(toastPanel->activeSelf());
  EXPECT_EQ(toastText->text, "请连接网络！");
  world->time().setTimeScale(0.f);  // the toast counts real time
  // The toast's time in frames, plus one for the frame at which it runs out: 2 seconds would give
  // 120 + 1 = 121.
  Step(sdk_world::Frames(toast->showSeconds) + 1);
  EXPECT_FALSE(toastPanel->activeSelf());
}

// After 150 frames "a" is 2.5 s old and "b" 1.5 s, and the panel is still up; 40 frames later "b"
// is about 2.2 s old and it is gone. The timer of "a" must therefore not hide the panel that "b"
// took over.
TEST_F(SdkWorld, ANewerToastKeepsThePanelUpForItsOwnTime) {
  toast->Show("a");
  Step(60);
  toast->Show("b");
  Step(90);
  EXPECT_TRUE(toastPanel->activeSelf());
  EXPECT_EQ(toastText->text, "b");
  Step(40);
  EXPECT_FALSE(toastPanel->activeSelf());
}

struct KeyCase {
  const char* name;
  engine::Platform platform;
  const char* key;
  Strings reached;
};

class PhoneKeys : public SdkWorld, public testing::WithParamInterface<KeyCase> {};

TEST_P(PhoneKeys, ExitOnlyOnThePhone) {
  world->app().setPlatform(GetParam().platform);
  // Called only to create the facade; the key press needs it in the world before the frame that
  // handles it.
  sdk();
  Step();
  engine::Input::Of(*world).InjectKeyDown(GetParam().key);
  Step();
  EXPECT_EQ(Reached(), GetParam().reached);
}

// The same two keys are tried on both platforms, so the platform alone decides whether "Exit" is
// sent; Space shows that other keys do nothing on the phone.
INSTANTIATE_TEST_SUITE_P(Facade, PhoneKeys,
                         testing::Values(KeyCase{"BackOnAndroid", engine::Platform::Android, "Escape", {"Exit"}},
                                         KeyCase{"HomeOnAndroid", engine::Platform::Android, "Home", {"Exit"}},
                                         KeyCase{"OtherKeyOnAndroid", engine::Platform::Android, "Space", {}},
                                         KeyCase{"BackOnDesktop", engine::Platform::LinuxDesktop, "Escape", {}},
                                         KeyCase{"HomeOnDesktop", engine::Platform::LinuxDesktop, "Home", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
