// Reading scenario scripts: what each good line becomes, and why each bad line is refused.
#include <gtest/gtest.h>

#include <string>

#include "apps/runner/script.h"

using namespace runner;

namespace {

// Feeds short texts to ParseScript and checks the commands or the error that come back; nothing is
// played. Good lines go through One, which wants exactly one command from its text and otherwise
// records a failure and returns an empty Command, so the caller's checks go on without reading
// past the list. Bad lines come from a table and are placed inside a script that is otherwise
// good, which shows that one bad line refuses the whole script and that its line number is right.
Command One(const std::string& line) {
  ScriptParse p = ParseScript(line);
  EXPECT_TRUE(p.script) << line << ": " << p.error.message;
  if (!p.script || p.script->commands.size() != 1) {
    ADD_FAILURE() << line << ": not one command";
    return {};
  }
  return p.script->commands[0];
}

TEST(ScriptParse, GoodLines) {
  Command c = One("seed 18446744073709551615");
  EXPECT_EQ(c.kind, CommandKind::Seed);
  EXPECT_EQ(c.seed, 18446744073709551615ull);

  c = One("wait 4.5");
  EXPECT_EQ(c.kind, CommandKind::Wait);
  EXPECT_DOUBLE_EQ(c.seconds, 4.5);
  // A wait of zero is allowed, and so is the exponent form. The upper limit is included too: 86400
  // passes, and the bad lines hold 86400.5.
  EXPECT_DOUBLE_EQ(One("wait 0").seconds, 0.0);
  EXPECT_DOUBLE_EQ(One("wait 1e-2").seconds, 0.01);
  EXPECT_DOUBLE_EQ(One("wait 86400").seconds, 86400.0);  // the longest: one day

  c = One("click StartCanvas/HideButton");
  EXPECT_EQ(c.kind, CommandKind::Click);
  EXPECT_EQ(c.name, "StartCanvas/HideButton");

  c = One("pointer down 0.5 0.7");
  EXPECT_EQ(c.kind, CommandKind::PointerDown);
  EXPECT_FLOAT_EQ(c.point.x, 0.5f);
  EXPECT_FLOAT_EQ(c.point.y, 0.7f);
  // Pointer positions run from 0 to 1 with both ends included; 1.5 and -0.1 are among the bad
  // lines.
  EXPECT_EQ(One("pointer move 1 0").kind, CommandKind::PointerMove);
  EXPECT_EQ(One("pointer up").kind, CommandKind::PointerUp);

  // The name is stored as "Space", not as typed. Command words are stricter: "Wait 1" is refused
  // for its capital.
  c = One("key space");
  EXPECT_EQ(c.kind, CommandKind::Key);
  EXPECT_EQ(c.name, "Space");

  // This is the lowest signed 32-bit value. The bad lines hold 2147483648, one above the highest,
  // so a setting must fit in 32 bits although the command is compared with a wider number.
  c = One("setting set Key -2147483648");
  EXPECT_EQ(c.kind, CommandKind::SettingSet);
  EXPECT_EQ(c.name, "Key");
  EXPECT_EQ(c.number, -2147483648ll);

  c = One("expect log \"选择逃生者\"   # the hide role");
  EXPECT_EQ(c.kind, CommandKind::ExpectLog);
  EXPECT_EQ(c.name, "选择逃生者");
  // The kept source ends before the comment and the spaces in front of it, while the quotes stay
  // as written.
  EXPECT_EQ(c.source, "expect log \"选择逃生者\"");

  c = One("expect log \"a # is \\\"kept\\\" \\\\\"");
  EXPECT_EQ(c.name, "a # is \"kept\" \\");

  c = One("expect active WinBg false");
  EXPECT_EQ(c.kind, CommandKind::ExpectActive);
  EXPECT_EQ(c.name, "WinBg");
  EXPECT_FALSE(c.flag);

  c = One("expect setting LevelNo 2");
  EXPECT_EQ(c.kind, CommandKind::ExpectSetting);
  EXPECT_EQ(c.number, 2);

  c = One("expect field GameManagerH.LevelText \"关卡 2\"");
  EXPECT_EQ(c.kind, CommandKind::ExpectField);
  EXPECT_EQ(c.name, "GameManagerH.LevelText");
  // The second part of a token tells whether it was quoted: true here, false for the bare 1 in the
  // test on line endings.
  EXPECT_EQ(c.values, (std::vector<Token>{{"关卡 2", true}}));
  // Three values are the most a field can be compared with; a fourth is refused as unexpected.
  EXPECT_EQ(One("expect field Player.pos 1 2 3").values.size(), 3u);

  c = One("expect text LevelText \"关卡 2\"");
  EXPECT_EQ(c.kind, CommandKind::ExpectText);
  EXPECT_EQ(c.values[0].text, "关卡 2");
  EXPECT_EQ(One("expect data Money 30").kind, CommandKind::ExpectData);
  EXPECT_EQ(One("dump").kind, CommandKind::Dump);
}

TEST(ScriptParse, CommentsBlankLinesAndLineEndings) {
  ScriptParse p = ParseScript("\xEF\xBB\xBF# a scenario\r\n\r\n   \nwait 1 # one second\r\n\tdump\n# end");
  ASSERT_TRUE(p.script) << p.error.message;
  ASSERT_EQ(p.script->commands.size(), 2u);
  EXPECT_EQ(p.script->commands[0].line, 4);
  EXPECT_EQ(p.script->commands[0].source, "wait 1");
  EXPECT_EQ(p.script->commands[1].line, 5);
  EXPECT_TRUE(ParseScript("").script);
  // A stray carriage return is blank like a space, never a value; a quoted one is kept.
  EXPECT_EQ(One("expect field Probe.x 1\r\r").values, (std::vector<Token>{{"1", false}}));
  // A carriage return alone does not end a line. If it did, "wait" would stand by itself and be
  // refused for its missing seconds.
  EXPECT_EQ(One("wait\r1").seconds, 1.0);
  EXPECT_EQ(One("expect log \"a\rb\"").name, "a\rb");
}

struct BadLine {
  const char* line;
  const char* message;  // a fragment of the reason
};

class ScriptParseBad : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptParseBad, RefusedWithLineNumber) {
  // The bad line is the third; the first two are fine.
  ScriptParse p = ParseScript(std::string("seed 1\n# ok\n") + GetParam().line + "\nwait 1\n");
  ASSERT_FALSE(p.script) << GetParam().line;
  EXPECT_EQ(p.error.line, 3);
  EXPECT_NE(p.error.message.find(GetParam().message), std::string::npos) << p.error.message;
}

// Many rows sit right at a limit: 18446744073709551616 is one more than the largest seed. "nan"
// and "inf" are refused although common number parsers accept them. In the last row the byte C3
// opens a two-byte UTF-8 character, but 28 cannot continue one. Messages are matched as fragments,
// so a row needs only the words that set its reason apart.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptParseBad,
    ::testing::Values(BadLine{"jump 3", "unknown command \"jump\""}, BadLine{"Wait 1", "unknown command \"Wait\""},
                      BadLine{"\"wait\" 1", "starts with a command"}, BadLine{"wait", "missing seconds"},
                      BadLine{"wait -1", "bad number \"-1\""}, BadLine{"wait 1s", "bad number \"1s\""},
                      BadLine{"wait nan", "bad number"}, BadLine{"wait inf", "bad number"},
                      BadLine{"wait 86400.5", "from 0 to 86400 (one day)"},
                      BadLine{"wait 1e18", "bad number \"1e18\" for seconds"}, BadLine{"wait 1e308", "bad number"},
                      BadLine{"wait 1 2", "unexpected \"2\""}, BadLine{"seed -1", "bad number"},
                      BadLine{"seed 18446744073709551616", "bad number"}, BadLine{"seed x", "bad number"},
                      BadLine{"pointer down 0.5", "missing y"}, BadLine{"pointer down 1.5 0", "bad number \"1.5\""},
                      BadLine{"pointer down 0.5 -0.1", "bad number"}, BadLine{"pointer hover 0 0", "unknown pointer"},
                      BadLine{"pointer up now", "unexpected"}, BadLine{"key Hyper", "unknown key \"Hyper\""},
                      BadLine{"key", "missing a key name"}, BadLine{"setting get Key", "unknown setting action"},
                      BadLine{"setting set Key 2147483648", "bad number"}, BadLine{"setting set Key 1.5", "bad number"},
                      BadLine{"setting set Key", "missing the value"}, BadLine{"expect", "missing what to expect"},
                      BadLine{"expect colour X red", "unknown expectation"}, BadLine{"expect field Probe 1", "Type.field"},
                      BadLine{"expect field .x 1", "Type.field"}, BadLine{"expect field Probe. 1", "Type.field"},
                      BadLine{"expect field Probe.x", "missing the expected value"},
                      BadLine{"expect field Probe.x \r\r", "missing the expected value"},
                      BadLine{"expect field Probe.x 1 2 3 4", "unexpected \"4\""},
                      BadLine{"expect active WinBg yes", "true or false"}, BadLine{"expect active WinBg", "missing"},
                      BadLine{"expect log \"open", "not closed"}, BadLine{"expect log \"a\"b", "right after a quoted"},
                      BadLine{"expect log a\"b\"", "quote inside a word"}, BadLine{"expect log \"\\n\"", "unknown escape"},
                      BadLine{"expect log one two", "unexpected \"two\""}, BadLine{"dump now", "unexpected"},
                      BadLine{"expect log \"\xC3\x28\"", "not valid UTF-8"}));

TEST(ScriptParse, SeedOnlyBeforeTheFirstWaitOrClick) {
  // Setting a value does not end the part of the script where a seed may stand, and a seed may be
  // given twice there.
  EXPECT_TRUE(ParseScript("seed 1\nsetting set A 1\nseed 2\nwait 1\n").script);
  // Even a wait of zero seconds closes that part; what counts is the command, not the time it
  // takes.
  ScriptParse afterWait = ParseScript("wait 0\nseed 2\n");
  ASSERT_FALSE(afterWait.script);
  EXPECT_EQ(afterWait.error.line, 2);
  EXPECT_FALSE(ParseScript("click A/B\nseed 2\n").script);
}

}  // namespace
