// Playing scenario scripts against the probe scene: what passes, what fails (exit 1, with the
// expected and found values) and what is a script error (exit 2, with the line number).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "apps/runner/script.h"
#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "tests/apps/probe_scene.h"

using namespace runner;

namespace {

struct Played {
  int code;
  std::string out, err;
};

// Plays a script held in memory and returns what it printed. Settings remain the caller's, so a
// test can look into them after the run; without them the setting commands still work within the
// run. The scene can be replaced to test a build that fails.
Played Play(const std::string& source, std::uint64_t seed = 1, engine::StoredSettings* settings = nullptr,
            SceneFactory scene = probe::BuildProbeScene) {
  // The setup keeps pointers to these streams, so they must outlive the run.
  std::ostringstream out, err;
  ScenarioSetup setup;
  setup.scriptName = "t.txt";
  setup.buildScene = std::move(scene);
  setup.seed = seed;
  setup.settings = settings;
  setup.out = &out;
  setup.err = &err;
  int code = RunScenarioText(source, setup);
  return {code, out.str(), err.str()};
}

// One row of the table below: a script and how it has to end.
struct Case {
  const char* name;
  const char* script;
  int code;
  const char* err;  // a fragment of what is printed to the error stream ("" for none)
};

// GoogleTest finds this overload through the argument's type and uses it to describe the
// parameter, so a failure shows the case's name and not its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Keeps the log off the real error stream while a case plays. The messages checked here go to the
// stream handed over in the setup and are not affected.
class ScenarioCases : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { engine::Log::SetStderrEnabled(false); }
  void TearDown() override { engine::Log::SetStderrEnabled(true); }
};

// A fragment is enough for the message, so a row need not spell out a long text. An empty fragment
// skips the search.
TEST_P(ScenarioCases, ExitCodeAndMessage) {
  const Case& c = GetParam();
  Played p = Play(c.script);
  EXPECT_EQ(p.code, c.code) << p.err;
  if (*c.err) {
    EXPECT_NE(p.err.find(c.err), std::string::npos) << "error stream was:\n" << p.err;
  }
  // A script that passes must print nothing at all to the error stream, which no row has to ask
  // for.
  if (c.code == kPassed) {
    EXPECT_EQ(p.err, "");
  }
}

// Scripts run at 60 fps, so `wait 1` is 60 frames, and `wait 0.016`, 0.96 of a frame, still has to
// run one. Pointer positions are fractions of a 1080 by 1920 screen: 0.5 0.25 becomes 540 480.
// `expect log` searches the lines since the previous expect, of whatever kind, and moves on past
// its match; "first is ready" is logged before "second is ready", so asking in the other order
// fails. Blank lines and comments count towards the line number in an error.
INSTANTIATE_TEST_SUITE_P(
    Table, ScenarioCases,
    ::testing::Values(
        // Fields of every kind, by Type.field.
        Case{"IntBeforeAnyFrame", "expect field Probe.frames 0\n", 0, ""},
        Case{"IntAfterOneSecond", "wait 1\nexpect field Probe.frames 60\n", 0, ""},
        Case{"IntMismatch", "wait 1\nexpect field Probe.frames 61\n", 1,
             "t.txt:2: expect failed: expect field Probe.frames 61\n  expected: 61\n  found:    60\n"},
        Case{"FloatWithinTolerance", "expect field Probe.speed 2.5\n", 0, ""},
        Case{"FloatOutsideTolerance", "expect field Probe.speed 2.5002\n", 1, "found:    2.50004"},
        Case{"BoolTrueAfterHalfASecond", "wait 0.5\nexpect field Probe.ready true\n", 0, ""},
        Case{"BoolMismatch", "wait 0.4\nexpect field Probe.ready true\n", 1, "found:    false"},
        Case{"StringUtf8Quoted", "expect field Probe.label \"first\"\n", 0, ""},
        Case{"StringMismatch", "expect field Probe.label \"第一 x\"\n", 1,
             "expected: \"第一 x\"\n  found:    \"first\""},
        Case{"Vector", "expect field Probe.spot 1 2 3.00001\n", 0, ""},
        Case{"VectorMismatch", "expect field Probe.spot 1 2 4\n", 1, "found:    1 2 3"},
        Case{"ObjectReferenceByPath", "expect field Probe.target Second/Child\n", 0, ""},
        Case{"ListByLength", "expect field Probe.items 2\n", 0, ""},
        Case{"InactiveObjectsCount", "expect field Secret.code 42\n", 0, ""},
        // Errors in what the expect names or gives.
        Case{"UnknownType", "wait 0.1\n\nexpect field Nope.frames 1\n", 2, "t.txt:3: no live component of type Nope"},
        Case{"UnknownField", "expect field Probe.nope 1\n", 2, "Probe has no field \"nope\" (its fields: frames,"},
        Case{"TypeWithoutFields", "expect field Plain.x 1\n", 2, "(it lists no fields)"},
        Case{"BadIntValue", "expect field Probe.frames many\n", 2, "t.txt:1: bad number \"many\""},
        Case{"BadBoolValue", "expect field Probe.ready yes\n", 2, "expected true or false"},
        Case{"WrongValueCount", "expect field Probe.frames 1 2\n", 2, "takes one expected value"},
        // Objects by path or by a reference field.
        Case{"ActiveByPath", "expect active Second/Child true\nexpect active Box false\n", 0, ""},
        Case{"InactiveBecauseOfParent", "expect active Box/Inner true\n", 1,
             "found:    inactive (a parent is inactive)"},
        Case{"ActiveByReferenceField", "expect active Probe.target true\n", 0, ""},
        Case{"UnknownObject", "wait 0.1\nexpect active Nowhere/Thing true\n", 2, "t.txt:2: unknown object \"Nowhere/Thing\""},
        Case{"NotAReference", "expect active Probe.frames true\n", 2, "is not an object reference"},
        // Log lines.
        Case{"LogSinceStart", "wait 1\nexpect log \"second is ready\"\n", 0, ""},
        Case{"LogsInOrder", "wait 1\nexpect log \"first is ready\"\nexpect log \"second is ready\"\n", 0, ""},
        Case{"LogOutOfOrder", "wait 1\nexpect log \"second is ready\"\nexpect log \"first is ready\"\n", 1,
             "t.txt:3: expect failed"},
        Case{"LogBeforeThePreviousExpectIsGone", "wait 1\nexpect field Probe.ready true\nexpect log \"first is ready\"\n",
             1, "found:    no log lines since the previous expect"},
        Case{"LogMismatchShowsLines", "wait 1\nexpect log \"nobody is ready\"\n", 1, "\"second is ready\""},
        // Input reaches the game from the next frame on.
        Case{"PointerInPixels",
             "pointer down 0.5 0.25\nexpect field Probe.held false\nwait 0.016\nexpect field Probe.held true\n"
             "expect field Probe.pointerX 540\nexpect field Probe.pointerY 480\n"
             "pointer move 1 1\npointer up\nwait 0.016\nexpect field Probe.pointerX 1080\nexpect field Probe.held false\n",
             0, ""},
        Case{"Key", "key a\nwait 0.016\nexpect field Probe.lastKey \"A\"\n", 0, ""},
        Case{"DestroyedComponentIsNotLive",
             "key D\nexpect field Probe.label first\nwait 0.016\nexpect field Probe.label second\n", 0, ""},
        // Settings.
        Case{"SettingSetAndExpected", "setting set Key 3\nexpect setting Key 3\n", 0, ""},
        Case{"SettingMissing", "expect setting Key 3\n", 1, "found:    (not set)"},
        Case{"SettingMismatch", "setting set \"Level No\" -4\nexpect setting \"Level No\" 4\n", 1, "found:    -4"},
        // A click that names no button is a script error (clicks on buttons: click_test.cpp).
        Case{"ClickOnNoButton", "wait 1\nclick GameManagerH.Hide\n", 2,
             "t.txt:2: no button is bound to GameManagerH.Hide and no object has that path"},
        // What needs the game is refused for now.
        Case{"ExpectTextUnknownObject", "expect text LevelText \"关卡 2\"\n", 2, "unknown object"},
        Case{"ExpectDataWithoutRecord", "expect data Money 30\n", 2, "not available"},
        // Lines the parser refuses stop the run before anything runs.
        Case{"UnknownCommand", "wait 1\n# fine\n  jump 3\n", 2, "t.txt:3: unknown command \"jump\""},
        Case{"SeedAfterWait", "wait 1\nseed 3\n", 2, "t.txt:2: seed must come before the first wait"},
        // Time stops when the game quits; the expects after it still run.
        Case{"QuitStopsTime", "key Q\nwait 1\nexpect field Probe.frames 1\n", 0, ""}));

// Contrasts two kinds of script error. The unknown object is noticed while the script runs, so A
// is already set and B never is. The unknown command is noticed while the script is parsed, so not
// even the line before it takes effect.
TEST(Scenario, ErrorStopsTheRunAndLaterLinesDoNotRun) {
  // This test has no fixture to switch the log, so it does so itself. Its checks are EXPECTs,
  // which carry on after a failure and let the last line switch the log back on.
  engine::Log::SetStderrEnabled(false);
  engine::StoredSettings settings;
  Played p = Play("setting set A 1\nexpect active Nowhere true\nsetting set B 2\n", 1, &settings);
  EXPECT_EQ(p.code, kScriptError);
  EXPECT_TRUE(settings.HasKey("A"));
  EXPECT_FALSE(settings.HasKey("B"));

  engine::StoredSettings untouched;
  Played q = Play("setting set A 1\nbogus\n", 1, &untouched);
  EXPECT_EQ(q.code, kScriptError);
  EXPECT_FALSE(untouched.HasKey("A")) << "a script with a bad line must not run at all";
  engine::Log::SetStderrEnabled(true);
}

TEST(Scenario, WaitsAddUpOnTheFixedStep) {
  // A hundred waits of 0.01 s at 60 fps are one second: 60 frames, not 100.
  std::string script;
  // One wait is 0.6 of a frame. Rounding each up by itself would give 100 frames and rounding each
  // down none, so the remainder has to carry over from one wait to the next.
  for (int i = 0; i < 100; ++i) script += "wait 0.01\n";
  script += "expect field Probe.frames 60\nwait 0.5\nwait 0.5\nexpect field Probe.frames 120\n";
  Played p = Play(script);
  EXPECT_EQ(p.code, kPassed) << p.err;
  // The hundred waits plus the four commands added after them make 104, and 120 frames at 60 fps
  // are 2.000 s.
  EXPECT_NE(p.out.find("t.txt: passed (104 commands, 120 frames, 2.000 s)"), std::string::npos) << p.out;
}

// The probes put their random rolls into the log, so comparing log text compares the random
// numbers drawn during the runs.
TEST(Scenario, SameSeedSameLogAndScriptSeedWins) {
  auto logOf = [](const std::string& script, std::uint64_t seed) {
    // Opened before the run so that the rolls made in Start are caught, and closed with the call
    // so that each log holds one run.
    engine::LogCapture capture;
    Played p = Play(script, seed);
    EXPECT_EQ(p.code, kPassed) << p.err;
    std::string all;
    for (const auto& e : capture.entries()) all += e.text + "\n";
    return all;
  };
  // Both probes roll at Start and again on Space. The last wait is needed because a key reaches
  // the game on the next frame; without it the second press would never be seen.
  const std::string script = "wait 0.5\nkey Space\nwait 0.5\nkey Space\nwait 0.1\n";
  std::string a = logOf(script, 7), b = logOf(script, 7), c = logOf(script, 8);
  EXPECT_NE(a.find("first rolls"), std::string::npos);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // The setup says 8 and the script says 7. Getting the log of seed 7 shows that the script's line
  // wins.
  EXPECT_EQ(logOf("seed 7\n" + script, 8), a) << "the script's seed line seeds the world";
}

// The waits add up to 0.6 s, which is 36 frames, and the pointer at half the width and height is
// at 540 960. The two debug boxes come from the two probes.
TEST(Scenario, DumpShowsTimeDebugBoxesObjectsAndSettings) {
  Played p = Play("setting set Key 2\nwait 0.5\npointer down 0.5 0.5\nwait 0.1\ndump\n");
  ASSERT_EQ(p.code, kPassed) << p.err;
  // Each fragment is searched for on its own, so the order of the dump's parts is not checked
  // here.
  for (const char* want : {"== dump at t.txt:5: frame 36, time 0.600 s", "pointer: held at 540 960 px",
                           "debug boxes (2):\n  first frames: 36\n  second frames: 36\n", "  First [Probe]\n",
                           "  Second [Probe], 1 children\n", "  Box (inactive), 1 children\n", "  Plain [Plain]\n",
                           "stored settings (1):\n  Key = 2\n"})
    EXPECT_NE(p.out.find(want), std::string::npos) << "missing: " << want << "\nin:\n" << p.out;
}

// The probe reads the stored key in Awake and never again, so it can hold 3 only if the setting
// line took effect before the scene woke up.
TEST(Scenario, SettingsBeforeTheFirstWaitReachTheSceneStartUp) {
  engine::StoredSettings settings;
  Played p = Play("setting set Key 3\nexpect field Probe.startKey 3\n", 1, &settings);
  EXPECT_EQ(p.code, kPassed) << p.err;
}

// The runner has to catch what the scene builder throws and report it as a script error with the
// exception's text, so that a scene that cannot be built ends with an exit code and not with a
// crash.
TEST(Scenario, SceneThatThrowsIsAScriptError) {
  // Seed and settings repeat their defaults just to reach the scene parameter.
  Played p = Play("wait 1\n", 1, nullptr, [](engine::World&) { throw std::runtime_error("no assets"); });
  EXPECT_EQ(p.code, kScriptError);
  EXPECT_NE(p.err.find("t.txt:1: building the scene failed: no assets"), std::string::npos) << p.err;
}

}  // namespace
