// Which reward videos the three analytics counts see, played on the game's own scene by the
// headless app: each case plays up to one video's button, reads the counts, presses it and
// reads them again 4 s later, then a new store on the same data folder reads what the app
// left on disk when it quit.
//
// Only the videos that go through MaxADManager (the skin shop's and the seeker shop's video
// buttons) add to "RewAd_count". The videos the game asks of the SDK facade itself — the hide
// and seek offers, the skip, the multiplier, the extra keys, the free unlock and the Next
// button's hidden video — never do. "Level_CountData" grows by one whenever a video moves on
// to the next level (the skip, the multiplier's coin flight and the Next button all end in
// NextButton); a refused video (no network) adds to nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

#include "apps/hideseek/game_binding.h"
#include "apps/runner/runner.h"
#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "progress/game_data.h"
#include "scene/scene.h"
#include "tests/apps/probe_scene.h"

namespace {

struct Counts {
  int level = 0;          // "Level_CountData"
  int interstitials = 0;  // "IntAd_count"
  int videos = 0;         // "RewAd_count"
};

struct Case {
  std::string name;
  std::string save;   // JSON applied over the fresh-install record as the save file; "" none
  std::string reach;  // the script up to the video's button (its `setting set` lines first)
  std::string press;  // the click that asks for the video
  std::string after;  // expects 4 s after the press: what the video gave, or that it gave nothing
  Counts before, then;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::string kOffline = "setting set NetworkOff 1\n";

// A won seek match from the start screen (the seeker catches nobody: the clock wins it).
const std::string kSeekWin =
    "seed 3\n"
    "wait 6\n"
    "click StartCanvas/SelectButton/SeekButton\n"
    "wait 0.6\n"
    "click TipCanvas/LevelTipPane2/Box/BtnClose\n"
    "wait 41\n"
    "expect active WinBg true\n";

// A lost hide match (the player walks into the seeker), then the game-over buttons grow in.
const std::string kHideLoss =
    "seed 3\n"
    "wait 6\n"
    "click StartCanvas/SelectButton/HideButton\n"
    "wait 2.05\n"
    "pointer down 0.5 0.3\n"
    "wait 0.05\n"  // the finger is down a frame before it drags
    "pointer move 0.47 0.55\n"
    "wait 10\n"
    "pointer up\n"
    "expect active OverBg true\n"
    "wait 4\n";

// The skin shop open on skin 3, which one video buys. Opening the shop asks for an interstitial.
const std::string kSkinShopOnSkin3 =
    "seed 3\n"
    "wait 6\n"
    "click StartCanvas/TopBar/SkinShopButton\n"
    "wait 0.5\n"
    "click SkinCanvas/skinPopup/SkinPanel/Skin_3\n"
    "wait 0.1\n";

// The seeker shop open on seeker 2 (kSeekerOnOffer), which one video buys.
const std::string kSeekerShopOnSeeker2 =
    "seed 3\n"
    "wait 6\n"
    "click StartCanvas/TopBar/SeekerShopButton\n"
    "wait 0.1\n"
    "click SeekerShopCanvas/SeekerShop/NewENemyPanel/SeekerButton_2\n"
    "wait 0.1\n";

// Skin 1's bar at 0.7: the next win fills it, and that win's Next opens the unlock display.
const std::string kSkinAlmostFull =
    R"({"skinData": {"Skin": [{"isUnlock": true, "prize": 0, "adCount": 0, "fillAmount": 0},)"
    R"({"isUnlock": false, "prize": 200, "adCount": 1, "fillAmount": 0.7},)"
    R"({"isUnlock": false, "prize": 300, "adCount": 1, "fillAmount": 0},)"
    R"({"isUnlock": false, "prize": 400, "adCount": 1, "fillAmount": 0},)"
    R"({"isUnlock": false, "prize": 500, "adCount": 1, "fillAmount": 0},)"
    R"({"isUnlock": false, "prize": 700, "adCount": 1, "fillAmount": 0},)"
    R"({"isUnlock": false, "prize": 900, "adCount": 1, "fillAmount": 0},)"
    R"({"isUnlock": false, "prize": 1200, "adCount": 1, "fillAmount": 0},)"
    R"({"isUnlock": false, "prize": 1500, "adCount": 1, "fillAmount": 0},)"
    R"({"isUnlock": false, "prize": 2000, "adCount": 1, "fillAmount": 0}]}})";

// Seeker 2 for sale, for one video.
const std::string kSeekerOnOffer =
    R"({"newCharcter": {"Enemy_New": [{"IsOpen": true, "isUnlock": true, "prize": 0, "adCount": 0},)"
    R"({"IsOpen": true, "isUnlock": false, "prize": 5000, "adCount": 1},)"
    R"({"IsOpen": false, "isUnlock": false, "prize": 50000, "adCount": 2}]}})";

const Case kCases[] = {
    // Asked of the facade directly: never counted.
    {"HideOffer", "", "seed 3\nwait 6\n", "click StartCanvas/SelectButton/HideVideoButton",
     "expect log \"HideAndSeekSelect\"\n"
     "expect field SDKManager.rewardVideos 1\n"
     "expect field Player.player_state 0\n",
     {0, 0, 0}, {0, 0, 0}},
    {"SeekOffer", "",
     "seed 3\n"
     "wait 6\n"
     "click StartCanvas/SelectButton/SeekButton\n"
     "wait 0.6\n",
     "click TipCanvas/LevelTipPane2/Box/BtnAd",
     "expect field SDKManager.rewardVideos 1\n"
     "expect active TipCanvas/LevelTipPane2 false\n"
     "expect field GameManagerH.GamePlay true\n",
     {0, 0, 0}, {0, 0, 0}},
    {"Skip", "", kHideLoss, "click GameManagerH.OnSkipButtonClick",
     "expect log \"OnSkipButtonClick\"\n"
     "expect log \"NextButton\"\n"
     "expect setting LevelNo 2\n"
     "expect active OverBg false\n",
     {0, 1, 0}, {1, 1, 0}},
    {"SkipOffline", "", kOffline + kHideLoss, "click GameManagerH.OnSkipButtonClick",
     "expect log \"请连接网络！\"\n"
     "expect field GameManagerH.LevelNo 1\n"
     "expect active OverBg true\n",
     {0, 1, 0}, {0, 1, 0}},
    {"Multiplier", "", kSeekWin, "click WinBg/GameWinBg/Multi/MultiButton",
     "expect log \"OnMoneyRewardButtonClick\"\n"
     "expect log \"NextButton\"\n"
     "expect data LevelNoMain 2\n",
     {0, 1, 0}, {1, 1, 0}},
    {"NextButtonHiddenVideo", "", kSeekWin, "click GameManagerH.OnNextLevelBtnClick",
     "expect log \"NextButton\"\n"
     "expect data LevelNoMain 2\n",
     {0, 1, 0}, {1, 1, 0}},
    {"ExtraKeys", "",
     "setting set Key 3\n" + kSeekWin +
         "click GameManagerH.OnNextLevelBtnClick\n"  // three keys: the key popup, then the chest
         "wait 1.5\n"
         "click KeyPopUp/KeyPopUpScreen/OpenChestButton\n"
         "wait 0.1\n"
         "click ChestCanvas/ChestScreen/Box_1\n"
         "wait 0.1\n"
         "click ChestCanvas/ChestScreen/Box_5\n"
         "wait 0.1\n"
         "click ChestCanvas/ChestScreen/Box_9\n"
         "wait 0.1\n"
         "expect setting Key 0\n",
     "click ChestCanvas/ChestScreen/GetButton", "expect setting Key 3\n", {1, 1, 0}, {1, 1, 0}},
    {"FreeSkinUnlock", kSkinAlmostFull,
     kSeekWin +
         "click GameManagerH.OnNextLevelBtnClick\n"
         "wait 6.4\n"
         "expect active UnlockCanvas/SkinFreeButton true\n",
     "click UnlockCanvas/SkinFreeButton",
     "expect data skinData.Skin[1].isUnlock true\n"
     "expect active StartCanvas true\n",
     {1, 1, 0}, {1, 1, 0}},
    // Through MaxADManager: counted once completed.
    {"SkinShopVideo", "", kSkinShopOnSkin3, "click SkinManager.OnAdButtonClick",
     "expect log \"Pass\"\n"
     "expect data skinData.Skin[3].isUnlock true\n",
     {0, 1, 0}, {0, 1, 1}},
    {"SkinShopVideoOffline", "", kOffline + kSkinShopOnSkin3, "click SkinManager.OnAdButtonClick",
     "expect log \"请连接网络！\"\n"
     "expect data skinData.Skin[3].isUnlock false\n",
     {0, 1, 0}, {0, 1, 0}},
    {"SeekerShopVideo", kSeekerOnOffer, kSeekerShopOnSeeker2, "click CharaterManager.OnAdButtonClick",
     "expect log \"Pass\"\n"
     "expect data newCharcter.Enemy_New[1].isUnlock true\n",
     {0, 0, 0}, {0, 0, 1}},
};

std::string ExpectCounts(const Counts& c) {
  return "expect setting Level_CountData " + std::to_string(c.level) + "\n" +
         "expect setting IntAd_count " + std::to_string(c.interstitials) + "\n" +
         "expect setting RewAd_count " + std::to_string(c.videos) + "\n";
}

class AnalyticsVideos : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { engine::Log::SetStderrEnabled(false); }
  void TearDown() override { engine::Log::SetStderrEnabled(true); }

  std::string DataFolder() const { return dir.path() + "/files"; }

  void WriteSave(const std::string& json) {
    GameData record;
    ASSERT_EQ(LoadAuthoredGameData(AuthoredGameDataPath(scene::AssetsDirectory()), record), std::nullopt);
    ASSERT_EQ(ApplyGameDataJson(json, record), std::nullopt);
    ASSERT_TRUE(engine::WriteFileAtomic(SaveFilePath(DataFolder()), EncodeSaveFile(record)));
  }

  probe::TempDir dir;
};

TEST_P(AnalyticsVideos, CountsAsTheVideoSays) {
  const Case& c = GetParam();
  if (!c.save.empty()) WriteSave(c.save);
  // Counts present from the start (as 0, the same as absent), so the script can read them.
  const std::string script = "setting set Level_CountData 0\n"
                             "setting set IntAd_count 0\n"
                             "setting set RewAd_count 0\n" +
                             c.reach + ExpectCounts(c.before) + c.press + "\nwait 4\n" + c.after +
                             ExpectCounts(c.then);
  const std::string file = dir.Write(c.name + ".txt", script);
  std::ostringstream out, err;
  const int code = runner::RunApp({"--headless", "--data-dir", DataFolder(), "--script", file},
                                  hideseek::GameBinding(), out, err);
  EXPECT_EQ(code, runner::kPassed) << err.str() << "\nthe script:\n" << script;

  // What the app left on disk when it quit: a later run starts from these counts.
  engine::StoredSettings later(engine::DataFolder::Open(DataFolder()));
  EXPECT_EQ(later.GetInt("Level_CountData", -1), c.then.level);
  EXPECT_EQ(later.GetInt("IntAd_count", -1), c.then.interstitials);
  EXPECT_EQ(later.GetInt("RewAd_count", -1), c.then.videos);
}

INSTANTIATE_TEST_SUITE_P(Table, AnalyticsVideos, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
