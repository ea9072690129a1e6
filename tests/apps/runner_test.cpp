// The command line, and whole headless runs in a scratch data folder.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "apps/runner/runner.h"
#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "tests/apps/probe_scene.h"

using namespace runner;

namespace {

// Calls ParseArguments directly for parsed values and error texts, and RunApp with the probe scene
// and string streams for exit codes and printed output. Each row of bad arguments goes through
// both, so the parser's message and the line the user sees are checked together. The whole runs
// share a fixture whose Run empties both streams first, so a check sees the latest run only. The
// scratch folder lasts for the whole test instead, which lets one run read the settings an earlier
// one stored.
TEST(Arguments, GoodCommandLines) {
  ArgumentParse none = ParseArguments({});
  ASSERT_TRUE(none.options);
  EXPECT_FALSE(none.options->headless);
  EXPECT_EQ(none.options->seed, 1u);
  EXPECT_EQ(none.options->fps, 60);

  // The seed is 2^64 - 1, the top of the unsigned 64-bit range, so a parser that went through a
  // signed or floating type would lose it. Separate values and the '=' form are mixed in one
  // command line on purpose.
  ArgumentParse all = ParseArguments(
      {"--headless", "--data-dir", "/tmp/d", "--seed", "18446744073709551615", "--fps=30", "--script=s.txt"});
  ASSERT_TRUE(all.options) << all.error;
  EXPECT_TRUE(all.options->headless);
  EXPECT_EQ(all.options->dataDir, "/tmp/d");
  EXPECT_EQ(all.options->seed, 18446744073709551615ull);
  EXPECT_EQ(all.options->fps, 30);
  EXPECT_EQ(all.options->scriptPath, "s.txt");

  EXPECT_EQ(all.options->autoplay, 0) << "no bot unless asked for";

  // Here --autoplay comes before --headless, so the rule that it needs --headless can be judged
  // only once all arguments are read.
  ArgumentParse bot = ParseArguments({"--autoplay", "10", "--headless", "--role=seek"});
  ASSERT_TRUE(bot.options) << bot.error;
  EXPECT_EQ(bot.options->autoplay, 10);
  EXPECT_EQ(bot.options->role, AutoplayRole::Seek);
  // The count is the highest one allowed; the table of bad arguments holds 1000001, the first one
  // refused.
  for (auto [text, role] : {std::pair{"hide", AutoplayRole::Hide}, std::pair{"random", AutoplayRole::Random}}) {
    ArgumentParse r = ParseArguments({"--headless", "--autoplay=1000000", "--role", text});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->role, role) << text;
    EXPECT_EQ(r.options->autoplay, 1000000);
  }
  // One match is the lowest count allowed. Leaving out --role means Random and leaving out --bot
  // means Default, the same policy the word "default" gives in the loop below.
  ArgumentParse byDefault = ParseArguments({"--headless", "--autoplay", "1"});
  ASSERT_TRUE(byDefault.options) << byDefault.error;
  EXPECT_EQ(byDefault.options->role, AutoplayRole::Random);
  EXPECT_EQ(byDefault.options->bot, AutoplayBot::Default);
  for (auto [text, policy] : {std::pair{"human", AutoplayBot::Human}, std::pair{"still", AutoplayBot::Still},
                              std::pair{"default", AutoplayBot::Default}}) {
    ArgumentParse r = ParseArguments({"--headless", "--autoplay", "3", "--bot", text});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->bot, policy) << text;
  }

  // Asking for help does not discard the other options: the parse still succeeds, and help is a
  // flag for the caller to act on.
  ArgumentParse later = ParseArguments({"--seed", "3", "--seed", "4", "--help"});
  ASSERT_TRUE(later.options);
  EXPECT_EQ(later.options->seed, 4u) << "the last of a repeated flag counts";
  EXPECT_TRUE(later.options->help);
}

// The message is the parser's own, without what RunApp puts around it. The row {"--seed"} holds
// "--seed needs a number", and the error stream must then read "hideseek: --seed needs a number
// (see --help)" and a line end.
struct BadArguments {
  std::vector<std::string> args;
  const char* error;  // the whole one-line message
};

class ArgumentErrors : public ::testing::TestWithParam<BadArguments> {};

TEST_P(ArgumentErrors, OneLineNamingTheArgumentAndExitCodeTwo) {
  ArgumentParse p = ParseArguments(GetParam().args);
  EXPECT_FALSE(p.options);
  EXPECT_EQ(p.error, GetParam().error);

  // The exit code is written as a plain 2 because that number is what a calling shell script sees.
  // Output must stay empty: a refused command line prints to the error stream alone.
  std::ostringstream out, err;
  EXPECT_EQ(RunApp(GetParam().args, probe::BuildProbeScene, out, err), 2);
  EXPECT_EQ(err.str(), "hideseek: " + std::string(GetParam().error) + " (see --help)\n");
  EXPECT_EQ(out.str(), "");
}

// Number rows sit just outside the limits, such as 0 and 1001 for --fps with its range of 1 to
// 1000. A missing value and an empty one differ: "--data-dir" needs a folder, while "--data-dir="
// has a bad value ''. The rows on the values of --autoplay, --role and --bot also pass --headless,
// so they do not break the rule that --autoplay needs it. When adding a row, break a single rule,
// since the whole message is compared.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentErrors,
    ::testing::Values(
        BadArguments{{"--headless", "--autopilot", "3"}, "unknown option '--autopilot'"},
        BadArguments{{"-h"}, "unexpected argument '-h'"},
        BadArguments{{"--headless", "play"}, "unexpected argument 'play'"},
        BadArguments{{"--seed"}, "--seed needs a number"},
        BadArguments{{"--seed", "-1"}, "bad value '-1' for --seed: expected a whole number from 0 to 18446744073709551615"},
        BadArguments{{"--seed=7x"}, "bad value '7x' for --seed: expected a whole number from 0 to 18446744073709551615"},
        BadArguments{{"--fps", "0"}, "bad value '0' for --fps: expected a whole number from 1 to 1000"},
        BadArguments{{"--fps", "1001"}, "bad value '1001' for --fps: expected a whole number from 1 to 1000"},
        BadArguments{{"--fps", "59.9"}, "bad value '59.9' for --fps: expected a whole number from 1 to 1000"},
        BadArguments{{"--data-dir"}, "--data-dir needs a folder"},
        BadArguments{{"--data-dir="}, "bad value '' for --data-dir: expected a folder"},
        BadArguments{{"--script"}, "--script needs a file"},
        BadArguments{{"--headless=yes"}, "--headless takes no value"},
        BadArguments{{"--headless", "--autoplay"}, "--autoplay needs a number of matches"},
        BadArguments{{"--headless", "--autoplay", "0"},
                     "bad value '0' for --autoplay: expected a whole number from 1 to 1000000"},
        BadArguments{{"--headless", "--autoplay=1000001"},
                     "bad value '1000001' for --autoplay: expected a whole number from 1 to 1000000"},
        BadArguments{{"--headless", "--autoplay", "two"},
                     "bad value 'two' for --autoplay: expected a whole number from 1 to 1000000"},
        BadArguments{{"--headless", "--autoplay", "2", "--role"}, "--role needs hide, seek or random"},
        BadArguments{{"--headless", "--autoplay", "2", "--role", "Hide"},
                     "bad value 'Hide' for --role: expected hide, seek or random"},
        BadArguments{{"--headless", "--role", "seek"}, "--role is for --autoplay runs"},
        BadArguments{{"--headless", "--autoplay", "2", "--bot"}, "--bot needs default, human or still"},
        BadArguments{{"--headless", "--autoplay", "2", "--bot=people"},
                     "bad value 'people' for --bot: expected default, human or still"},
        BadArguments{{"--headless", "--bot", "human"}, "--bot is for --autoplay runs"},
        BadArguments{{"--autoplay", "2"}, "--autoplay needs --headless"},
        BadArguments{{"--headless", "--autoplay", "2", "--script", "s.txt"},
                     "--autoplay and --script do not go together"}));

class HeadlessRun : public ::testing::Test {
 protected:
  // The log switch is static and so shared by every test in the process. TearDown turns it on
  // again, or tests that run later would lose their log output on stderr.
  void SetUp() override { engine::Log::SetStderrEnabled(false); }
  void TearDown() override { engine::Log::SetStderrEnabled(true); }

  // Returns the exit code and leaves the printed text in the two members. A test that needs the
  // output of one run must read it before calling Run again.
  int Run(std::vector<std::string> args) {
    out.str("");
    err.str("");
    return RunApp(args, probe::BuildProbeScene, out, err);
  }

  probe::TempDir dir;
  std::ostringstream out, err;
};

TEST_F(HeadlessRun, HelpPrintsUsage) {
  EXPECT_EQ(Run({"--help"}), 0);
  // Searching backwards from position 0 can match only at the very start, so this is a test for a
  // prefix; a usage text further down would give npos.
  EXPECT_EQ(out.str().rfind("usage: hideseek", 0), 0u) << out.str();
}

TEST_F(HeadlessRun, WithoutAScriptRunsTheSceneAndDumps) {
  EXPECT_EQ(Run({"--headless", "--data-dir", dir.path()}), 0) << err.str();
  // With neither a script nor --fps the default of 60 steps a second holds, and 180 frames at that
  // rate make 3 seconds of game time.
  EXPECT_NE(out.str().find("first frames: 180"), std::string::npos) << out.str();
}

TEST_F(HeadlessRun, WithoutHeadlessSaysSoInOneLineAndRunsHeadless) {
  EXPECT_EQ(Run({"--data-dir", dir.path()}), 0) << err.str();
  // The notice goes to normal output, not to the error stream, and must come before anything else
  // printed there.
  EXPECT_EQ(out.str().rfind("hideseek: the window app is not built yet; running the headless demo instead\n", 0), 0u)
      << out.str();
  EXPECT_NE(out.str().find("first frames: 180"), std::string::npos);
}

TEST_F(HeadlessRun, FpsSetsTheFixedStep) {
  // At 30 steps a second, "wait 1" takes 30 frames. If --fps were ignored, the default would give
  // 60 and the expect would fail with exit code 1.
  std::string script = dir.Write("fps.txt", "wait 1\nexpect field Probe.frames 30\n");
  EXPECT_EQ(Run({"--headless", "--fps", "30", "--data-dir", dir.path(), "--script", script}), 0) << err.str();
}

TEST_F(HeadlessRun, ScriptResultsBecomeExitCodes) {
  // The first two scripts differ only in their wait: the probe is not ready after 0.1 seconds but
  // is after 0.5. That gives one pass (0) and one failed expect (1) from the same check.
  std::string pass = dir.Write("pass.txt", "wait 0.5\nexpect field Probe.ready true\n");
  std::string fail = dir.Write("fail.txt", "wait 0.1\nexpect field Probe.ready true\n");
  std::string bad = dir.Write("bad.txt", "wait 0.1\nfly away\n");
  EXPECT_EQ(Run({"--headless", "--data-dir", dir.path(), "--script", pass}), 0) << err.str();
  EXPECT_NE(out.str().find(pass + ": passed"), std::string::npos);
  EXPECT_EQ(Run({"--headless", "--data-dir", dir.path(), "--script", fail}), 1);
  EXPECT_NE(err.str().find(fail + ":2: expect failed"), std::string::npos) << err.str();
  EXPECT_EQ(Run({"--headless", "--data-dir", dir.path(), "--script", bad}), 2);
  // An exact comparison: a script that does not parse yields its one message, led by the script's
  // path and line. A script that cannot be read is reported under the program's name instead, and
  // both end with code 2.
  EXPECT_EQ(err.str(), bad + ":2: unknown command \"fly\"\n");
  EXPECT_EQ(Run({"--headless", "--data-dir", dir.path(), "--script", dir.path() + "/missing.txt"}), 2);
  EXPECT_EQ(err.str(), "hideseek: cannot read script '" + dir.path() + "/missing.txt': no such file\n");
}

TEST_F(HeadlessRun, SettingsPersistAcrossRunsInOneDataFolder) {
  std::string first = dir.Write("first.txt", "setting set Key 3\nwait 0.1\nexpect setting Key 3\n");
  // No wait precedes these checks, so the value 3 must come from the folder and not from anything
  // this script did. Its last line leaves 4 for the third run.
  std::string second = dir.Write("second.txt",
                                 "# the scene read the stored value at start-up\n"
                                 "expect field Probe.startKey 3\nexpect setting Key 3\nsetting set Key 4\n");
  std::string third = dir.Write("third.txt", "expect setting Key 4\nexpect setting Key 3\n");
  std::string data = dir.path() + "/data/";  // a trailing separator is dropped
  EXPECT_EQ(Run({"--headless", "--data-dir", data, "--script", first}), 0) << err.str();
  EXPECT_TRUE(engine::FileExists(dir.path() + "/data/" + engine::StoredSettings::kFileName));
  EXPECT_EQ(Run({"--headless", "--data-dir", data, "--script", second}), 0) << err.str();
  EXPECT_EQ(Run({"--headless", "--data-dir", data, "--script", third}), 1);
  EXPECT_NE(err.str().find(third + ":2: expect failed: expect setting Key 3\n  expected: 3\n  found:    4\n"),
            std::string::npos)
      << err.str();
}

TEST_F(HeadlessRun, SettingsAreSavedEvenWhenAnExpectFails) {
  // The value set is 9 and the value expected is 8, so this run must end with 1. Only a second run
  // can tell whether 9 reached the disk, since a check inside the first would see the value in
  // memory.
  std::string first = dir.Write("first.txt", "setting set Key 9\nexpect setting Key 8\n");
  std::string second = dir.Write("second.txt", "expect setting Key 9\n");
  EXPECT_EQ(Run({"--headless", "--data-dir", dir.path(), "--script", first}), 1);
  EXPECT_EQ(Run({"--headless", "--data-dir", dir.path(), "--script", second}), 0) << err.str();
}

}  // namespace
