// Text from the native side in log lines: whatever it holds, it makes one line of bounded
// length. Control characters are escaped (so a line break cannot start a forged "error:"
// line), and a long text is cut at a character boundary with its length said.
#include <string>
#include <vector>

#include "engine/platform/native/log_text.h"
#include "tests/sdk/android_bridge_fixture.h"

namespace {

using android_bridge::AndroidBridge;
using engine::native::LogText;

struct TextCase {
  const char* name;
  std::string text;
  std::size_t limit;
  std::string logged;
};

class LogTextCase : public testing::TestWithParam<TextCase> {};

TEST_P(LogTextCase, EscapesAndCuts) {
  EXPECT_EQ(LogText(GetParam().text, GetParam().limit), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(
    Native, LogTextCase,
    testing::Values(TextCase{"OrdinaryTextStays", "url地址 {\"a\":\"b\\\"c\"}", 1024, "url地址 {\"a\":\"b\\\"c\"}"},
                    TextCase{"LineBreaksAndTabs", "1\nerror: forged\r\tend", 1024, "1\\nerror: forged\\r\\tend"},
                    TextCase{"OtherControlBytes", std::string("\x01\x1b[31m\x7f", 7) + std::string(1, '\0'), 1024,
                             "\\x01\\x1b[31m\\x7f\\x00"},
                    TextCase{"ExactlyAtTheBound", "abcd", 4, "abcd"},
                    TextCase{"CutWithItsLength", "abcdef", 4, "abcd… (6 bytes)"},
                    TextCase{"NeverInsideAnEscape", "ab\ncd", 3, "ab… (5 bytes)"},
                    TextCase{"NeverInsideACharacter", "a存b", 3, "a… (5 bytes)"},
                    TextCase{"BrokenSequencesPassByteByByte", "a\xe5\xad", 1024, "a\xe5\xad"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the bridge logs for messages a broken or hostile native side could send.
class NativeTextInTheLog : public AndroidBridge {
 protected:
  std::vector<engine::LogEntry> Lines() const { return log.entries(); }
};

TEST_F(NativeTextInTheLog, AMessageWithALineBreakLogsOneLine) {
  Answer(12, "{\"gameArchive\":\"1\"}\nerror: forged archive");
  Answer(14, "{\"adCode\":\"c\",\"adSource\":1,\"adType\":4,\"adStatus\":503,\r\n\"error\":\"warning: forged\"}");
  Answer(7, "1\nerror: forged code");
  AnswerRaw("{\"type\":7,\n\"msg\":\"1\"\nerror: forged envelope");  // not JSON: dropped, and logged

  for (const engine::LogEntry& entry : Lines())
    EXPECT_EQ(entry.text.find_first_of("\r\n"), std::string::npos) << entry.text;
  EXPECT_EQ(log.Count("msg::::::::::存档{\"gameArchive\":\"1\"}\\nerror: forged archive"), 1);
  EXPECT_EQ(log.CountContaining("adStatus\":503,\\r\\n\"error\":\"warning: forged\"}"), 1);
  EXPECT_EQ(log.Count("插屏关闭的回调：1\\nerror: forged code"), 1);
  EXPECT_EQ(log.CountContaining("recieveMessageFromAndroid dropped"), 1);
  EXPECT_EQ(log.CountContaining("\\nerror: forged envelope"), 1);
}

TEST_F(NativeTextInTheLog, ALongMessageIsCutWithItsLength) {
  std::string archive = "a";
  for (int i = 0; i < 400000; ++i) archive += "存";  // 1.2 MB, mostly of three-byte characters
  std::string received;
  sdk().GetGameArchive("1", [&](const std::string& text) { received = text; });
  Answer(12, "{\"gameArchive\":\"" + archive + "\"}");

  const std::string prefix = "msg::::::::::存档";
  const std::string note = "… (" + std::to_string(archive.size() + 18) + " bytes)";
  std::string expected = prefix + "{\"gameArchive\":\"a";
  while (expected.size() - prefix.size() + 3 <= engine::native::kLogTextLimit) expected += "存";
  EXPECT_EQ(log.Count(expected + note), 1);
  for (const engine::LogEntry& entry : Lines()) EXPECT_LT(entry.text.size(), 2 * engine::native::kLogTextLimit);
  EXPECT_EQ(received, archive);  // only the log line is cut
}

}  // namespace
