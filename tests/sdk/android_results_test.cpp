// Results from the Android native side, sent by the stand-in activity in its envelope and
// delivered by the engine to "QelReceive": the reward video's whole round trip, each result
// message's reaction, and results that are ignored or malformed, which must never run a
// callback or grant a reward.
#include <functional>
#include <string>
#include <thread>

#include "tests/sdk/android_bridge_fixture.h"

namespace {

using android_bridge::AndroidBridge;

// A reward video requested through the facade and waiting for its result.
class RewardRoundTrip : public AndroidBridge {
 protected:
  // Leaves each test with one request sent, no answer yet and time stopped. A fatal assertion here
  // keeps the test body from running, so the tests can take that state for granted.
  void SetUp() override {
    AndroidBridge::SetUp();
    activity->flags["getVideoFlag"] = true;
    // The callbacks are told apart by position alone: first the grant, second the failure, last
    // the reward status. The empty ones between must stay in place, or a counter would be wired to
    // another event.
    sdk().ShowReward([this] { ++granted; }, [this] { ++failed; }, {}, {}, {}, {}, {}, {}, {}, {},
                     [this] { ++rewardStatus; });
    ASSERT_EQ(activity->messages, (std::vector<android_bridge::Message>{{5, ""}}));
    ASSERT_EQ(TimeScale(), 0.f);
  }
  int granted = 0, failed = 0, rewardStatus = 0;
};

// The two counts are those expected after the first answer alone, before the test repeats the
// grant code.
struct CodeCase {
  const char* name;
  const char* envelope;
  int granted, failed;
  bool settles;  // "1" and "0" settle the video; another code leaves it to a later result
};

class RewardResult : public RewardRoundTrip, public testing::WithParamInterface<CodeCase> {};

// Sends the code under test first and then "1" twice, to show both what the code does by itself
// and whether the video is still open afterwards.
TEST_P(RewardResult, SettlesTheVideoOnceAndResumesTime) {
  const CodeCase& c = GetParam();
  AnswerRaw(c.envelope);
  EXPECT_EQ(granted, c.granted);
  EXPECT_EQ(failed, c.failed);
  // Time is expected to run again after an unknown code too, although such a code leaves the video
  // unsettled.
  EXPECT_EQ(TimeScale(), 1.f);
  EXPECT_EQ(log.CountContaining("插屏关闭的回调："), 1);  // every code reaches the interstitial close too
  // Answered again and again, the video grants at most once in all.
  AnswerRaw(R"({"type":7,"msg":"1"})");
  AnswerRaw(R"({"type":7,"msg":"1"})");
  // With "0" the video is settled as failed, so both later "1" answers leave granted at 0. With
  // "2" nothing is settled: the first later "1" grants and the second adds nothing, giving 1.
  EXPECT_EQ(granted, c.settles ? c.granted : 1);
  EXPECT_EQ(failed, c.failed);
}

// The type may be a number or a string of digits. A null msg counts as an unknown code here, while
// a missing msg or a numeric one is among the malformed shapes further down.
INSTANTIATE_TEST_SUITE_P(
    Android, RewardResult,
    testing::Values(CodeCase{"Completed", R"({"type":7,"msg":"1"})", 1, 0, true},
                    CodeCase{"CompletedWithTheTypeAsDigits", R"({"type":"7","msg":"1"})", 1, 0, true},
                    CodeCase{"Failed", R"({"type":7,"msg":"0"})", 0, 1, true},
                    CodeCase{"UnknownCode", R"({"type":7,"msg":"2"})", 0, 0, false},
                    CodeCase{"InterstitialCloseCode", R"({"type":7,"msg":"106"})", 0, 0, false},
                    CodeCase{"NullCode", R"({"type":7,"msg":null})", 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Joining first means the send has finished before granted is checked, so the 0 shows that the
// result is waiting for a frame and not that the thread is late.
TEST_F(RewardRoundTrip, TheResultArrivesAtTheNextFrameEvenFromAnotherThread) {
  std::thread native([this] { activity->Send(7, "1"); });
  native.join();
  EXPECT_EQ(granted, 0);
  Step();
  EXPECT_EQ(granted, 1);
}

// The second report carries null texts and its numbers as strings, and must be accepted like the
// first. The action runs once per report, so two reports give 2, unlike the grant, which happens
// at most once.
TEST_F(RewardRoundTrip, TheRewardStatusReportRunsItsAction) {
  Answer(14, R"({"adCode":"c1","adSource":2,"adType":4,"adStatus":509,"error":""})");
  Answer(14, R"({"adCode":null,"adSource":"2","adType":"4","adStatus":"509","error":null})");
  EXPECT_EQ(rewardStatus, 2);
  EXPECT_EQ(log.Count("======ShowReward==========OnAdReward======="), 2);
  EXPECT_EQ(log.CountContaining("VexaSDK==========广告回调==========msg:"), 2);
  EXPECT_EQ(granted, 0);  // the status report is not the result
}

// ---- A reward video that gets no answer ----------------------------------------------------

// The toast of a refused video, once the frame after the refusal has shown it.
void ExpectNoVideoToast(const engine::GameObject& panel, const engine::Text& text) {
  EXPECT_TRUE(panel.activeSelf());
  EXPECT_EQ(text.text, "暂时没有广告！");
}

// The request fails inside ShowReward itself: time is already running before any frame has been
// stepped. The toast needs one more frame, hence the Step before it is checked.
TEST_F(AndroidBridge, ARewardRequestThatFailsToSendIsRefusedAtOnce) {
  activity->flags["getVideoFlag"] = true;
  activity->failing.insert("ReciveMessageFromGame");
  int granted = 0;
  sdk().ShowReward([&] { ++granted; });
  EXPECT_TRUE(activity->messages.empty());
  EXPECT_EQ(TimeScale(), 1.f);
  Step();
  ExpectNoVideoToast(*toastPanel, *toastText);
  Answer(7, "1");  // nothing that comes later can grant it
  EXPECT_EQ(granted, 0);
}

// The checks stand two frames before and two frames after the limit (limit - 2, then 4 more),
// which leaves room for rounding in the frame count while still pinning down the moment of giving
// up.
TEST_F(RewardRoundTrip, ASilentNativeSideIsGivenUpAfterTheLimit) {
  const int limit = sdk_world::Frames(static_cast<float>(SDKManager::kVideoSilenceLimit));
  Step(limit - 2);
  EXPECT_EQ(TimeScale(), 0.f);
  EXPECT_FALSE(toastPanel->activeSelf());
  Step(4);
  EXPECT_EQ(TimeScale(), 1.f);
  ExpectNoVideoToast(*toastPanel, *toastText);
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1);
  Answer(7, "1");  // too late: the video was settled as refused
  // Giving up runs neither callback, and the late "1" does not either; the player gets the toast
  // instead.
  EXPECT_EQ(granted + failed, 0);
}

// Every status report of the video starts the wait again; one that says the video is on
// screen leaves the player the time to watch it.
struct ReportCase {
  const char* name;
  int adStatus;
  // Seconds without news, counted from the report, after which the video is given up.
  double limit;
};

class ReportedVideo : public RewardRoundTrip, public testing::WithParamInterface<ReportCase> {};

// Shows that a report restarts the wait instead of merely extending the old one, and that its
// status picks which limit applies.
TEST_P(ReportedVideo, WaitsFromTheLatestReport) {
  using sdk_world::Frames;
  // These ten seconds make the restart visible: a wait still counted from the request would end
  // ten seconds early, and time would already be running at the first check. They must stay
  // shorter than kVideoSilenceLimit, or the video would be given up before the report arrives.
  Step(Frames(10.f));
  Answer(14, R"({"adCode":"c","adSource":1,"adType":4,"adStatus":)" + std::to_string(GetParam().adStatus) +
                 R"(,"error":""})");
  // Answer has already stepped the frame that delivers the report. Stopping 3 frames short and
  // then stepping 4 puts the two checks on either side of the limit.
  Step(Frames(static_cast<float>(GetParam().limit)) - 3);
  EXPECT_EQ(TimeScale(), 0.f);
  Step(4);
  EXPECT_EQ(TimeScale(), 1.f);
  ExpectNoVideoToast(*toastPanel, *toastText);
  EXPECT_EQ(granted + failed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Android, ReportedVideo,
    testing::Values(ReportCase{"Loaded", AdParams::AD_LOAD_S, SDKManager::kVideoSilenceLimit},
                    ReportCase{"Closed", AdParams::AD_CLOSE, SDKManager::kVideoSilenceLimit},
                    ReportCase{"Shown", AdParams::AD_SHOW_S, SDKManager::kVideoOnScreenLimit},
                    ReportCase{"Rewarded", AdParams::AD_REWARD, SDKManager::kVideoOnScreenLimit}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RewardRoundTrip, AVideoOnScreenThatEndsInTimeGrantsAndIsNotGivenUp) {
  using sdk_world::Frames;
  Answer(14, R"({"adCode":"c","adSource":1,"adType":4,"adStatus":504,"error":""})");
  Step(Frames(60.f));
  Answer(7, "1");
  EXPECT_EQ(granted, 1);
  EXPECT_EQ(TimeScale(), 1.f);
  // Waits out a whole further limit after the grant, so a timer left running by the settled video
  // would show up as a toast or a warning.
  Step(Frames(static_cast<float>(SDKManager::kVideoOnScreenLimit)));
  EXPECT_FALSE(toastPanel->activeSelf());
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0);
}

// Shapes a broken native side could send: each is logged once and dropped, and the video
// stays outstanding (no grant, time still stopped).
class MalformedResult : public RewardRoundTrip, public testing::WithParamInterface<const char*> {};

// The interstitial close line is expected 0 times, so a malformed result is stopped before the
// code that even an unknown code reaches.
TEST_P(MalformedResult, IsLoggedOnceAndChangesNothing) {
  AnswerRaw(GetParam());
  EXPECT_EQ(log.CountContaining("recieveMessageFromAndroid dropped"), 1);
  EXPECT_EQ(granted + failed + rewardStatus, 0);
  EXPECT_EQ(TimeScale(), 0.f);
  EXPECT_EQ(log.CountContaining("插屏关闭的回调："), 0);
}

// The shapes go from broken JSON and non-objects, through a missing or wrong type and msg, to bad
// contents of types 13 and 14. 4294967303 is 2^32 + 7 and would turn into 7 if cut to 32 bits, so
// it would pass for a reward result. Type 13 needs exactly two true/false words. Type 14 carries a
// second JSON object inside msg, whose keys must be present and whose numbers must be whole; null
// is allowed there, but a missing key is not.
INSTANTIATE_TEST_SUITE_P(
    Android, MalformedResult,
    testing::Values("", "not json", R"({"type":7,"msg":"1")", R"([7,"1"])", R"("{\"type\":7}")",
                    R"({"msg":"1"})", R"({"type":7})", R"({"type":null,"msg":"1"})", R"({"type":"7a","msg":"1"})",
                    R"({"type":" 7","msg":"1"})", R"({"type":"+7","msg":"1"})", R"({"type":7.0,"msg":"1"})",
                    R"({"type":true,"msg":"1"})", R"({"type":4294967303,"msg":"1"})", R"({"type":7,"msg":1})",
                    R"({"type":7,"msg":["1"]})", R"({"type":13,"msg":"true"})", R"({"type":13,"msg":"yes_no"})",
                    R"({"type":13,"msg":"true_false_true"})", R"({"type":14,"msg":"{"})",
                    R"({"type":14,"msg":"[]"})",
                    R"({"type":14,"msg":"{\"adSource\":0,\"adType\":4,\"adStatus\":509,\"error\":\"\"}"})",
                    R"({"type":14,"msg":"{\"adCode\":\"\",\"adSource\":0,\"adType\":4,\"adStatus\":509}"})",
                    R"({"type":14,"msg":"{\"adCode\":\"\",\"adSource\":0,\"adType\":\"4x\",\"adStatus\":509,\"error\":\"\"}"})",
                    R"({"type":14,"msg":"{\"adCode\":3,\"adSource\":0,\"adType\":4,\"adStatus\":509,\"error\":\"\"}"})",
                    R"({"type":14,"msg":"{\"adCode\":\"\",\"adSource\":0,\"adType\":4,\"adStatus\":509.5,\"error\":\"\"}"})"));

// ---- The other result messages ------------------------------------------------------------

TEST_F(AndroidBridge, SignInReportsCallTheirHandlersWithTheirLogLines) {
  std::vector<std::string> called;
  // Each handler keeps its own name and adds it to the shared list, so the list records which
  // handlers ran, how often and in what order.
  const auto note = [&](const char* name) { return [&called, name] { called.push_back(name); }; };
  bridge->OnInitSDKSuccessful = note("init");
  bridge->OnInitSDKFail = note("initFail");
  bridge->OnLoginSuccess = note("login");
  bridge->OnLoginFail = note("loginFail");
  bridge->OnLoginOut = note("logout");
  bridge->OnSwitchAccount = note("switch");
  for (const char* type : {"0", "1", "2", "3", "9", "10"}) AnswerRaw(std::string(R"({"type":")") + type + R"(","msg":"x"})");
  // Comparing the whole list ties each number to its handler: 0 and 1 to initialisation, 2 and 3
  // to sign-in, 9 to signing out and 10 to switching accounts.
  EXPECT_EQ(called, (std::vector<std::string>{"init", "initFail", "login", "loginFail", "logout", "switch"}));
  EXPECT_TRUE(receiver().IsLogin);
  // The handlers set above log nothing, so these lines must come from outside them and appear even
  // when the handlers are replaced.
  for (const char* line : {"InitSDK调用成功", "InitSDK调用失败", "Login调用成功", "Login调用失败"})
    EXPECT_EQ(log.Count(line), 1) << line;
}

// Type 8 hands its text over unchanged, while type 12 is a JSON object from which the callback
// gets just the gameArchive value. The log keeps the whole reply.
TEST_F(AndroidBridge, DataRepliesReachTheFacadesCallbacks) {
  std::string resource, archive;
  sdk().QueryGameData("u", [&](const std::string& text) { resource = text; });
  sdk().GetGameArchive("1", [&](const std::string& text) { archive = text; });
  Answer(8, "reply text");
  Answer(12, R"({"gameArchive":"level 9"})");
  EXPECT_EQ(resource, "reply text");
  EXPECT_EQ(archive, "level 9");
  EXPECT_EQ(log.Count(R"(msg::::::::::存档{"gameArchive":"level 9"})"), 1);
}

struct WordsCase {
  const char* text;
  bool reqSuccess, isContain;
};

class BlockedWords : public AndroidBridge, public testing::WithParamInterface<WordsCase> {};

TEST_P(BlockedWords, ReportTwoWordsInAnyCase) {
  int calls = 0;
  // Both start as the opposite of what is expected, so a callback that never ran or passed a wrong
  // value cannot match by chance.
  bool req = !GetParam().reqSuccess, contains = !GetParam().isContain;
  sdk().GetBlockedWords("w", [&](bool a, bool b) { ++calls, req = a, contains = b; });
  Answer(13, GetParam().text);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(req, GetParam().reqSuccess);
  EXPECT_EQ(contains, GetParam().isContain);
}

INSTANTIATE_TEST_SUITE_P(Android, BlockedWords,
                         testing::Values(WordsCase{"True_false", true, false}, WordsCase{"false_TRUE", false, true},
                                         WordsCase{"true_true", true, true}, WordsCase{"FALSE_False", false, false}));

// Calls Read directly, with no delivery or handlers, to look at the parsed record itself. The
// error text inside the report ends up in the record's msg, and platform is filled in although the
// report does not carry it.
TEST_F(AndroidBridge, AnAdvertReportFillsItsRecordAndNullsKeepTheDefaults) {
  std::string error;
  // Three numbers come as strings and adType as a plain number, so both forms are read within one
  // report.
  auto in = SDKInterfaceAndroid::Read(
      R"({"type":"14","msg":"{\"adCode\":\"p-1\",\"adSource\":\"12\",\"adType\":3,\"adStatus\":\"502\",\"error\":\"no fill\"}"})",
      error);
  ASSERT_TRUE(in) << error;
  EXPECT_EQ(in->ad.platform, "android");
  EXPECT_EQ(in->ad.adCode, "p-1");
  EXPECT_EQ(in->ad.adSource, 12);
  EXPECT_EQ(in->ad.adType, 3);
  EXPECT_EQ(in->ad.adStatus, 502);
  EXPECT_EQ(in->ad.msg, "no fill");

  in = SDKInterfaceAndroid::Read(
      R"({"type":14,"msg":"{\"adCode\":null,\"adSource\":null,\"adType\":null,\"adStatus\":null,\"error\":null}"})", error);
  ASSERT_TRUE(in) << error;
  EXPECT_EQ(in->ad.adCode, "");
  EXPECT_EQ(in->ad.adType, 0);
  EXPECT_EQ(in->ad.adStatus, 0);
}

// A well-formed number that has no reaction is passed over silently, unlike a malformed envelope,
// which is logged as dropped.
TEST_F(AndroidBridge, ExitAndUnknownNumbersChangeNothing) {
  int runs = 0;
  // Both handlers share one counter, so a number wrongly taken for 7 or for initialisation success
  // would push it past 1.
  bridge->OnRewardVideo = [&](const std::string&) { ++runs; };
  bridge->OnInitSDKSuccessful = [&] { ++runs; };
  // Clears what was logged earlier, so the count of dropped lines covers just the envelopes below.
  log.Clear();
  for (const char* envelope : {R"({"type":4,"msg":"1"})", R"({"type":11,"msg":"1"})", R"({"type":"99","msg":"1"})",
                               R"({"type":-7,"msg":"1"})", R"({"type":"0007","msg":"1"})"})
    AnswerRaw(envelope);
  EXPECT_EQ(runs, 1);  // "0007" is the number 7
  EXPECT_EQ(log.CountContaining("dropped"), 0);
}

}  // namespace
