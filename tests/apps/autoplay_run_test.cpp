// The runner's side of --autoplay: the frame loop around a game's bot, the summary line and
// the exit code, with a scripted bot on the probe scene.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "apps/runner/runner.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "tests/apps/probe_scene.h"

using namespace runner;

namespace {

// What the scripted bot does: play for `frames` frames, log an error line at frame `logAt`
// (-1: never), then end with `end` and report `tally`.
struct Script {
  int frames = 3;
  int logAt = -1;
  AutoplayStatus end = AutoplayStatus::Finished;
  // The bot hands this back unchanged however many frames it ran, so the match numbers in a
  // summary come from here and not from the scene.
  AutoplayTally tally;
};

// Filled in by the bot's factory and the bot during a run and read by the test afterwards. Both
// hold it by reference, so it must outlive the run.
struct Seen {
  AutoplaySetup setup;
  std::vector<std::int64_t> frameCounts;  // the world's frame count at every call
  bool sceneBuilt = false;
};

class ScriptedBot final : public AutoplayDriver {
 public:
  ScriptedBot(Script script, Seen& seen) : script_(script), seen_(seen) {}
  AutoplayStatus Frame(engine::World& world) override {
    // Read before the push below, so it is the zero-based index of this call. With frames = 3,
    // calls 0 to 2 return Playing and call 3 returns the ending, which leaves four entries.
    int call = static_cast<int>(seen_.frameCounts.size());
    seen_.frameCounts.push_back(world.time().frameCount());
    if (call == script_.logAt) engine::Log::Error("the bot saw something break");
    return call < script_.frames ? AutoplayStatus::Playing : script_.end;
  }
  AutoplayTally tally() const override { return script_.tally; }

 private:
  Script script_;
  Seen& seen_;
};

GameBinding WithBot(Script script, Seen& seen) {
  GameBinding game(probe::BuildProbeScene);
  // The script is captured by value because the binding outlives this function's parameter; `seen`
  // stays a reference so the test sees what was recorded.
  game.makeAutoplay = [script, &seen](engine::World& world, const AutoplaySetup& setup) {
    seen.setup = setup;
    seen.sceneBuilt = world.Find("First") != nullptr;
    return std::make_unique<ScriptedBot>(script, seen);
  };
  return game;
}

// A newline at the end of the text adds no empty last line: "a\nb\n" gives "b". Empty text gives
// "".
std::string LastLine(const std::string& text) {
  std::string line, last;
  std::istringstream in(text);
  while (std::getline(in, line)) last = line;
  return last;
}

class AutoplayRun : public ::testing::Test {
 protected:
  // Clears both streams first, so a test that runs several times checks each run's output alone.
  // The data folder is not reset between runs of one test.
  int Run(const GameBinding& game, std::vector<std::string> args) {
    out.str("");
    err.str("");
    args.insert(args.begin(), {"--headless", "--data-dir", dir.path()});
    return RunApp(args, game, out, err);
  }
  probe::TempDir dir;
  std::ostringstream out, err;
};

TEST_F(AutoplayRun, TheBotIsAskedBeforeEveryFrameOfTheBuiltScene) {
  Seen seen;
  Script script;
  script.frames = 4;
  script.tally = {2, 1, 1, 0};
  EXPECT_EQ(Run(WithBot(script, seen), {"--autoplay", "2", "--role", "seek", "--seed", "9", "--fps", "30"}), 0)
      << err.str();
  EXPECT_TRUE(seen.sceneBuilt) << "the bot is made once the scene is there";
  EXPECT_EQ(seen.setup.matches, 2);
  EXPECT_EQ(seen.setup.role, AutoplayRole::Seek);
  EXPECT_EQ(seen.setup.seed, 9u);
  EXPECT_EQ(seen.setup.fps, 30);
  // Four frames played, and the call that ended the run ticked nothing.
  EXPECT_EQ(seen.frameCounts, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(LastLine(out.str()), "autoplay: 2 matches, 1 wins, 1 losses, 0 errors");
  EXPECT_EQ(err.str(), "");
}

// Above the last line: the roles, the totals, and the speed-up over the game time played
// (four frames at 30 fps here).
TEST_F(AutoplayRun, TheSummarySaysHowEachRoleDidAndHowFastTheRunWas) {
  Seen seen;
  Script script;
  script.frames = 4;
  // Matches, wins, losses, errors, in the order the last summary line prints them.
  script.tally = {4, 3, 1, 0};
  script.tally.hideWins = 2;
  script.tally.seekWins = 1;
  script.tally.seekLosses = 1;
  // Over the 4 matches of the tally this prints as 10 / 4 = 2.5 caught per match.
  script.tally.caught = 10;
  script.tally.coins = 725;
  script.tally.lowestLevel = 3;
  script.tally.highestLevel = 6;
  EXPECT_EQ(Run(WithBot(script, seen), {"--autoplay", "4", "--fps", "30"}), 0) << err.str();
  std::istringstream lines(out.str());
  std::string roles, totals, speed, last;
  std::getline(lines, roles);
  std::getline(lines, totals);
  std::getline(lines, speed);
  std::getline(lines, last);
  EXPECT_EQ(roles, "autoplay roles: hide 2 matches (2 wins, 0 losses), seek 2 matches (1 wins, 1 losses)");
  EXPECT_EQ(totals, "autoplay totals: 2.5 caught per match, 725 coins earned, levels 3 to 6");
  // Four frames at 30 fps are 0.133 s, printed as 0.1. The real time differs from run to run, so
  // it and the factor are matched by shape, and the factor may also be a dash.
  EXPECT_TRUE(std::regex_match(speed, std::regex(R"(autoplay speed-up: (\d+|-)x \(0\.1 s of game time in \d+\.\d\d s\))")))
      << speed;
  EXPECT_EQ(last, "autoplay: 4 matches, 3 wins, 1 losses, 0 errors");
}

// The policies that measure balance add a line per role and band of levels that had
// matches; the default bot's summary stays as it was.
TEST_F(AutoplayRun, TheBalancePoliciesSummariseEachRoleAndBand) {
  // Shared by all three runs without being cleared. The first run leaves four frame counts, so in
  // the later runs the bot's first call is already past its 3 frames and ends the run; the summary
  // still has the full tally to print.
  Seen seen;
  Script script;
  // Has to come before the bands are filled, since it replaces the whole tally, bands included.
  script.tally = {5, 3, 2, 0};
  // The first index is the role (0 hide, 1 seek), the second the band of levels as LevelBand
  // numbers it.
  BandTally& early = script.tally.bands[0][0];
  // 2 wins and 1 loss make the 3 matches of the expected line; 3 first catches adding up to 10.5 s
  // give its mean of 3.5 s. The late band works out the same way: 7.0 / 2 = 3.5.
  early = {2, 1, 1, 3, 10.5, 1};
  BandTally& late = script.tally.bands[1][2];
  late = {1, 1, 1, 2, 7.0, 0};
  const std::vector<std::string> bands = {
      "autoplay band hide 1-10: 3 matches, 2 wins, 1 losses, 1 before the clock, first catch 3.5 s in 3, 1 before 5 s",
      "autoplay band seek 31-100: 2 matches, 1 wins, 1 losses, 1 before the clock, first catch 3.5 s in 2, 0 before 5 s",
  };
  for (auto [policy, expected] : {std::pair{"still", AutoplayBot::Still}, std::pair{"human", AutoplayBot::Human}}) {
    EXPECT_EQ(Run(WithBot(script, seen), {"--autoplay", "5", "--bot", policy}), 0) << err.str();
    EXPECT_EQ(seen.setup.bot, expected) << policy;
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Roles, totals, the two bands that had matches, the speed-up and the closing line; bands
    // without matches print nothing.
    ASSERT_EQ(lines.size(), 6u) << out.str();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 4), bands) << policy;
    EXPECT_EQ(lines[4].rfind("autoplay speed-up: ", 0), 0u) << lines[4];
  }
  // The tally still has its bands filled, so it is the missing --bot option that keeps the band
  // lines out.
  EXPECT_EQ(Run(WithBot(script, seen), {"--autoplay", "5"}), 0) << err.str();
  EXPECT_EQ(out.str().find("autoplay band"), std::string::npos) << out.str();
}

// Checks both edges of each band, and that levels just outside 1 to 100 give -1 instead of an
// index.
TEST(AutoplayBands, EachLevelFallsInItsBand) {
  for (auto [level, band] : {std::pair{1, 0}, std::pair{10, 0}, std::pair{11, 1}, std::pair{30, 1}, std::pair{31, 2},
                             std::pair{100, 2}, std::pair{0, -1}, std::pair{101, -1}})
    EXPECT_EQ(LevelBand(level), band) << level;
}

struct Ending {
  const char* name;
  Script script;
  int code;
  const char* summary;
  const char* err;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name where it would
// otherwise dump the struct's bytes.
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

// AutoplayRun already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class AutoplayEndings : public AutoplayRun, public ::testing::WithParamInterface<Ending> {};

TEST_P(AutoplayEndings, SummaryAndExitCode) {
  const Ending& e = GetParam();
  Seen seen;
  EXPECT_EQ(Run(WithBot(e.script, seen), {"--autoplay", "3"}), e.code);
  EXPECT_EQ(LastLine(out.str()), e.summary);
  EXPECT_EQ(err.str(), e.err);
}

// Each script lists frames, logAt, end and tally. Exit code 0 needs a Finished ending and no
// errors. Logged errors are added to the bot's own count: the third case tallies 0, logs one at
// call 2 and ends with "1 errors" and code 1.
INSTANTIATE_TEST_SUITE_P(
    Table, AutoplayEndings,
    ::testing::Values(
        Ending{"AllPlayed", {2, -1, AutoplayStatus::Finished, {3, 3, 0, 0}}, 0,
               "autoplay: 3 matches, 3 wins, 0 losses, 0 errors", ""},
        Ending{"BotGaveUp", {2, -1, AutoplayStatus::Stopped, {1, 0, 1, 1}}, 1,
               "autoplay: 1 matches, 0 wins, 1 losses, 1 errors", ""},
        Ending{"FinishedButAnErrorWasLogged", {5, 2, AutoplayStatus::Finished, {3, 2, 1, 0}}, 1,
               "autoplay: 3 matches, 2 wins, 1 losses, 1 errors",
               "hideseek: the game logged an error: the bot saw something break\n"},
        Ending{"FinishedWithItsOwnErrorCounted", {1, -1, AutoplayStatus::Finished, {3, 3, 0, 2}}, 1,
               "autoplay: 3 matches, 3 wins, 0 losses, 2 errors", ""}));

// The binding has a scene but makeAutoplay is left unset; the run ends with code 2 and prints no
// summary.
TEST_F(AutoplayRun, AGameWithoutABotIsRefused) {
  EXPECT_EQ(Run(GameBinding(probe::BuildProbeScene), {"--autoplay", "1"}), 2);
  EXPECT_EQ(err.str(), "hideseek: this game has no autoplay bot\n");
  EXPECT_EQ(out.str(), "");
}

TEST_F(AutoplayRun, TheLogStaysQuietAndTheSettingsAreSaved) {
  Seen seen;
  Script script;
  script.frames = 40;  // the probes log lines at their start and at frame 30
  engine::LogCapture capture;
  // This catches the process's real stderr, where the log echoes, and not the `err` stream handed
  // to RunApp.
  testing::internal::CaptureStderr();
  GameBinding game = WithBot(script, seen);
  // Copied before buildScene is replaced, so the wrapper calls the original builder and not
  // itself.
  auto build = game.buildScene;
  game.buildScene = [build](engine::World& world) {
    build(world);
    // Nothing in the test saves this value, so finding 5 on disk afterwards shows that the run
    // did.
    world.settings()->SetInt("Key", 5);
  };
  EXPECT_EQ(Run(game, {"--autoplay", "1"}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_GT(capture.entries().size(), 0u) << "the game still logs; only the echo is off";
  // Opened after the run has returned, so it reads what is in the folder; the default of 0 would
  // show a missing key.
  engine::StoredSettings reread(engine::DataFolder::Open(dir.path()));
  EXPECT_EQ(reread.GetInt("Key", 0), 5) << "quitting the app at the end saves the stored settings";
}

}  // namespace
