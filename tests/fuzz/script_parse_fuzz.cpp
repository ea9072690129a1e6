// The scenario script reader. Beyond "never crashes":
// - a refused script names a line that exists, with a reason, and every line before it reads;
// - an accepted script keeps the rules the player relies on (lines in order, seeds before
//   time starts, waits and pointer coordinates in range, key names canonical);
// - each command's source text, read again on its own line, gives the same command.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "apps/runner/script.h"
#include "engine/input/input.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

int LineCount(std::string_view text) {
  int lines = 0;
  while (!text.empty()) {
    ++lines;
    auto nl = text.find('\n');
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
  }
  return lines;
}

// The text of the first `lines` lines.
std::string_view FirstLines(std::string_view text, int lines) {
  std::size_t end = 0;
  for (int i = 0; i < lines; ++i) {
    auto nl = text.find('\n', end);
    end = nl == std::string_view::npos ? text.size() : nl + 1;
  }
  return text.substr(0, end);
}

bool SameCommand(const runner::Command& a, const runner::Command& b) {
  return a.kind == b.kind && a.source == b.source && a.name == b.name && a.values == b.values &&
         a.seconds == b.seconds && a.point.x == b.point.x && a.point.y == b.point.y && a.number == b.number &&
         a.seed == b.seed && a.flag == b.flag;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  runner::ScriptParse parsed = runner::ParseScript(source);
  const int lines = LineCount(source);

  if (!parsed.script) {
    Check(parsed.error.line >= 1 && parsed.error.line <= lines);
    Check(!parsed.error.message.empty());
    Check(runner::ParseScript(FirstLines(source, parsed.error.line - 1)).script.has_value());
    return 0;
  }

  const auto& commands = parsed.script->commands;
  int previousLine = 0;
  bool timeStarted = false;
  std::string again;
  for (const runner::Command& c : commands) {
    Check(c.line > previousLine && c.line <= lines);
    previousLine = c.line;
    Check(c.source.find('\n') == std::string::npos && !c.source.empty());
    switch (c.kind) {
      case runner::CommandKind::Seed: Check(!timeStarted); break;
      case runner::CommandKind::Wait: Check(std::isfinite(c.seconds) && c.seconds >= 0); break;
      case runner::CommandKind::PointerDown:
      case runner::CommandKind::PointerMove:
        Check(c.point.x >= 0.f && c.point.x <= 1.f && c.point.y >= 0.f && c.point.y <= 1.f);
        break;
      case runner::CommandKind::Key: Check(engine::Input::CanonicalKeyName(c.name) == c.name); break;
      case runner::CommandKind::SettingSet:
      case runner::CommandKind::ExpectSetting:
        Check(c.number >= INT32_MIN && c.number <= INT32_MAX);
        break;
      default: break;
    }
    if (c.kind == runner::CommandKind::Wait || c.kind == runner::CommandKind::Click) timeStarted = true;
    again += c.source;
    again += '\n';
  }

  runner::ScriptParse reread = runner::ParseScript(again);
  Check(reread.script && reread.script->commands.size() == commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    Check(SameCommand(reread.script->commands[i], commands[i]));
    Check(reread.script->commands[i].line == static_cast<int>(i) + 1);
  }
  return 0;
}
