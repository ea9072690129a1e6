// `expect text` reads a Text component; `expect data` asks the game's record reader, with
// numbers compared as numbers.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "apps/runner/script.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/ui/ui.h"

using namespace runner;

namespace {

// The canvas gets no Text of its own, so StartCanvas is a path that exists and yet cannot satisfy
// `expect text`.
void BuildCaptionScene(engine::World& world) {
  auto& canvas = world.CreateObject("StartCanvas");
  canvas.AddComponent<engine::Canvas>();
  auto& caption = world.CreateObject("LevelText", &canvas.transform());
  caption.AddComponent<engine::RectTransform>();
  caption.AddComponent<engine::Text>().text = "关卡 2";
}

// Hands values back as text and leaves the comparing to the runner. An empty optional means the
// name is unknown, which has to end a script with kScriptError and not with a failed expect.
std::optional<std::string> ReadRecord(engine::World&, std::string_view name) {
  if (name == "Money") return "30";
  if (name == "skinData.Skin[1].fillAmount") return "0.35";
  if (name == "Is_Props") return "false";
  return std::nullopt;
}

struct Played {
  int code;
  std::string out, err;
};

Played Play(const std::string& source, bool withRecord = true) {
  std::ostringstream out, err;
  ScenarioSetup setup;
  setup.scriptName = "t.txt";
  setup.buildScene = BuildCaptionScene;
  // Without a reader, even a name ReadRecord knows, such as Money, must be refused.
  if (withRecord) setup.readData = ReadRecord;
  setup.dumpGame = [](engine::World&, std::ostream& os) { os << "game: level 2\n"; };
  setup.out = &out;
  setup.err = &err;
  // The switch belongs to the log as a whole, not to this run, so it goes back on before the
  // result is returned.
  engine::Log::SetStderrEnabled(false);
  int code = RunScenarioText(source, setup);
  engine::Log::SetStderrEnabled(true);
  return {code, out.str(), err.str()};
}

TEST(ExpectText, ComparesTheTextOfTheObject) {
  EXPECT_EQ(Play("expect text StartCanvas/LevelText \"关卡 2\"\n").code, kPassed);
  Played wrong = Play("expect text StartCanvas/LevelText \"关卡 3\"\n");
  EXPECT_EQ(wrong.code, kExpectFailed);
  // The script asks for 3, so a quoted 2 in the message can only be the text found on the object.
  EXPECT_NE(wrong.err.find("\"关卡 2\""), std::string::npos) << wrong.err;
  EXPECT_EQ(Play("expect text StartCanvas \"x\"\n").code, kScriptError) << "no Text on the canvas";
}

TEST(ExpectData, ComparesNumbersAsNumbersAndTheRestAsText) {
  struct Case {
    const char* script;
    int code;
  };
  // 30.00001 differs from "30" as text but passes as a number; 31 is too far off. Is_Props holds
  // no number, so its text has to match.
  for (Case c : {Case{"expect data Money 30\n", kPassed}, Case{"expect data Money 30.00001\n", kPassed},
                 Case{"expect data Money 31\n", kExpectFailed},
                 Case{"expect data skinData.Skin[1].fillAmount 0.35\n", kPassed},
                 Case{"expect data Is_Props false\n", kPassed}, Case{"expect data Is_Props true\n", kExpectFailed},
                 Case{"expect data NoSuchField 1\n", kScriptError}}) {
    EXPECT_EQ(Play(c.script).code, c.code) << c.script;
  }
  EXPECT_EQ(Play("expect data Money 30\n", false).code, kScriptError) << "no record reader";
}

TEST(Dump, AddsTheGamesOwnPart) {
  Played p = Play("dump\n");
  EXPECT_NE(p.out.find("game: level 2"), std::string::npos) << p.out;
}

}  // namespace
