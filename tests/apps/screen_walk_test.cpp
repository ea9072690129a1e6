// A walk over the game's screens as a player meets them: each step plays the real scene to
// one screen and checks what it draws there (apps/runner/screen_report.h). A step fails on
// any fault that is not in the table of known faults, and also when a known fault is gone
// (then its row goes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "apps/hideseek/game_binding.h"
#include "apps/runner/screen_report.h"
#include "apps/runner/script.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"

namespace {

// Keeps the screen of the end of every frame where the test reads it after the run.
class ScreenTaker final : public engine::WorldSystem {
 public:
  explicit ScreenTaker(engine::World& world) : world_(world) {}
  engine::ScreenContents* sink = nullptr;
  double pauseAt = -1.0;  // the app goes to the background and back once this much time in
  void OnEndOfFrame() override {
    if (pauseAt >= 0.0 && world_.time().unscaledTime() >= pauseAt) {
      pauseAt = -1.0;
      world_.ApplicationPause(true);
      world_.ApplicationPause(false);
    }
    if (sink) *sink = runner::ReportScreen(world_);
  }

 private:
  engine::World& world_;
};

struct Walked {
  int code = 0;
  std::string err;
  engine::ScreenContents screen;
};

// Plays the script on the real scene; the screen is the one of its last frame.
Walked Walk(const std::string& script, double pauseAt = -1.0) {
  std::ostringstream out, err;
  Walked walked;
  const runner::GameBinding game = hideseek::GameBinding();
  runner::ScenarioSetup setup;
  setup.scriptName = "walk";
  setup.out = &out;
  setup.err = &err;
  setup.readData = game.readData;
  setup.buildScene = [&](engine::World& world) {
    engine::Input::Of(world).SetScreenSize(540, 960);
    game.buildScene(world);
    ScreenTaker& taker = world.System<ScreenTaker>();
    taker.sink = &walked.screen;
    taker.pauseAt = pauseAt;
  };
  engine::Log::SetStderrEnabled(false);
  walked.code = runner::RunScenarioText(script, setup);
  engine::Log::SetStderrEnabled(true);
  walked.err = err.str();
  return walked;
}

// Every screen that may be closed, by the object that shows it.
const std::vector<std::string> kScreens = {
    "SettingsCanvas/SettingBg", "SkinCanvas",         "SeekerShopCanvas/SeekerShop", "KeyPopUp/KeyPopUpBg",
    "ChestCanvas/ChestScreen",  "WinBg",              "OverBg",                      "UnlockCanvas",
    "SkinProgressCanvas",
};

std::vector<std::string> ClosedBut(std::vector<std::string> open) {
  std::vector<std::string> closed;
  for (const std::string& s : kScreens)
    if (std::find(open.begin(), open.end(), s) == open.end()) closed.push_back(s);
  return closed;
}

const std::string kStart = "seed 7\nwait 6\n";
const std::string kHideMatch = kStart + "click StartCanvas/SelectButton/HideButton\nwait 3\n";
const std::string kSeekMatch =
    kStart + "click StartCanvas/SelectButton/SeekButton\nwait 0.6\nclick TipCanvas/LevelTipPane2/Box/BtnClose\nwait 3\n";
const std::string kHideWon = kStart + "click StartCanvas/SelectButton/HideButton\nwait 42\nwait 6.3\n";
const std::string kSeekWonWithKeys = "setting set Key 3\n" + kStart +
                                     "click StartCanvas/SelectButton/SeekButton\nwait 0.6\n"
                                     "click TipCanvas/LevelTipPane2/Box/BtnClose\nwait 41\n"
                                     "click GameManagerH.OnNextLevelBtnClick\nwait 1.5\n";
const std::string kSeekWon = "seed 3\nwait 6\nclick StartCanvas/SelectButton/SeekButton\nwait 0.6\n"
                            "click TipCanvas/LevelTipPane2/Box/BtnClose\nwait 41\n";
const std::string kNext = "click GameManagerH.OnNextLevelBtnClick\n";
const std::string kSeekAgain =
    "click StartCanvas/SelectButton/SeekButton\nwait 0.6\nclick TipCanvas/LevelTipPane2/Box/BtnClose\nwait 41\n";
const std::string kSeekerShop = kStart + "click StartCanvas/TopBar/SeekerShopButton\nwait 0.5\n";

struct Step {
  std::string name;
  std::string script;
  std::vector<std::string> open;  // what must show on it; the screens not named are closed
  double pauseAt = -1.0;          // when the app is paused and comes back; negative: never
};
void PrintTo(const Step& step, std::ostream* os) { *os << step.name; }

std::vector<Step> Steps() {
  std::vector<Step> steps = {
      {"start", kStart, {"StartCanvas"}},
      {"settings", kStart + "click StartCanvas/TopBar/SettingButton\nwait 1\n", {"SettingsCanvas/SettingBg"}},
      {"skin shop skins", kStart + "click StartCanvas/TopBar/SkinShopButton\nwait 1\n", {"SkinCanvas"}},
      {"skin shop props",
       kStart + "click StartCanvas/TopBar/SkinShopButton\nwait 1\nclick SkinCanvas/skinPopup/PropsTab\nwait 0.5\n",
       {"SkinCanvas"}},
      {"hide HUD", kHideMatch, {"GameCanvas/Timer"}},
      {"seek HUD", kSeekMatch, {"GameCanvas/Timer"}},
      {"win screen", kHideWon, {"WinBg", "SkinProgressCanvas"}},
      {"win screen with skin progress", kSeekWon, {"WinBg", "SkinProgressCanvas"}},
      {"start after a win", kSeekWon + kNext + "wait 4\n", {"StartCanvas"}},
      {"unlock screen", kSeekWon + kNext + "wait 4\n" + kSeekAgain + kNext + "wait 4\n" + kSeekAgain + kNext + "wait 6.5\n",
       {"UnlockCanvas"}},
      {"pause", kHideMatch + "wait 1\n", {"ResumeCanvas/Veil"}, 9.0},
      {"bonus HUD",
       "seed 7\nsetting set LevelNo 5\nsetting set MainLevel 5\nwait 6\nclick StartCanvas/SelectButton/HideButton\n"
       "wait 8\n",
       {"GameCanvas/Timer"}},
      {"boss HUD",
       "seed 5\nsetting set LevelNo 10\nsetting set MainLevel 10\nwait 6\nclick StartCanvas/SelectButton/SeekButton\n"
       "wait 0.6\nclick TipCanvas/LevelTipPane2/Box/BtnClose\nwait 4\n",
       {"GameCanvas/Timer"}},
      {"game over",
       "seed 3\nwait 6\nclick StartCanvas/SelectButton/HideButton\nwait 2.05\npointer down 0.5 0.3\n"
       "wait 0.05\npointer move 0.47 0.55\nwait 10\npointer up\nwait 1.5\n",
       {"OverBg"}},
      {"key popup", kSeekWonWithKeys, {"KeyPopUp/KeyPopUpBg"}},
      // The chest opens over the key popup and closes with it: the popup's shade stays as the
      // chest's backdrop, and the opaque chest panel hides the popup itself.
      {"chest", kSeekWonWithKeys + "click KeyPopUp/KeyPopUpScreen/OpenChestButton\nwait 1\n",
       {"ChestCanvas/ChestScreen", "KeyPopUp/KeyPopUpBg"}},
  };
  // The seeker shop after every tap of every order of taps on its three seekers.
  std::set<std::string> seen;
  std::vector<int> order = {1, 2, 3};
  do {
    std::string script = kSeekerShop, name = "seeker shop";
    for (int seeker : order) {
      script += "click SeekerShopCanvas/SeekerShop/NewENemyPanel/SeekerButton_" + std::to_string(seeker) + "\nwait 0.2\n";
      name += " " + std::to_string(seeker);
      if (seen.insert(name).second) steps.push_back({name, script, {"SeekerShopCanvas/SeekerShop"}});
    }
  } while (std::next_permutation(order.begin(), order.end()));
  return steps;
}

// Faults the screens show today, each row under the words that name it in the list of screen
// faults, with the steps that show it; a row goes when its fault is mended.
struct Known {
  const char* what;
  std::vector<std::string> steps;
  std::vector<std::string> faults;
};

// Empty while every walked screen is clean; a fault that cannot be mended at once gets a row
// here, so the walk still fails on any new one.
const std::vector<Known> kKnown = {};

std::set<std::string> KnownFaults(const std::string& step) {
  std::set<std::string> faults;
  for (const Known& k : kKnown)
    if (std::find(k.steps.begin(), k.steps.end(), step) != k.steps.end()) faults.insert(k.faults.begin(), k.faults.end());
  return faults;
}

class ScreenWalk : public ::testing::TestWithParam<Step> {};

TEST_P(ScreenWalk, ShowsOnlyTheKnownFaults) {
  const Step& step = GetParam();
  Walked w = Walk(step.script, step.pauseAt);
  ASSERT_EQ(w.code, runner::kPassed) << w.err;
  for (const std::string& root : step.open)
    EXPECT_TRUE(std::any_of(w.screen.elements.begin(), w.screen.elements.end(),
                            [&](const engine::ScreenElement& e) { return engine::PathUnder(e.path, root); }))
        << root << " is not drawn: the walk did not reach the screen";
  engine::ScreenCheckRules rules;
  rules.closed = ClosedBut(step.open);
  const std::vector<std::string> faults = engine::CheckScreen(w.screen, rules);
  const std::set<std::string> expected = KnownFaults(step.name);
  std::ostringstream report;
  for (const std::string& f : faults) report << "  " << f << (expected.count(f) ? "  (known)" : "") << "\n";
  if (!faults.empty()) std::cout << "[ screen  ] " << step.name << ":\n" << report.str();
  EXPECT_EQ(std::set<std::string>(faults.begin(), faults.end()), expected) << step.name << " shows:\n" << report.str();
}

std::string StepName(const ::testing::TestParamInfo<Step>& info) {
  std::string name;
  for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenWalk, ::testing::ValuesIn(Steps()), StepName);

}  // namespace
