// Reading a scenario script into commands. Every check that needs no world happens here, so a
// script with a bad line stops before anything runs.
#include <charconv>
#include <cmath>
#include <limits>

#include "apps/runner/script.h"
#include "engine/input/input.h"
#include "engine/storage/storage.h"

namespace runner {
namespace {

// Why a line was rejected, without its number, which ParseScript adds. The functions here return
// it in an optional where an empty result means success.
struct LineError {
  std::string message;
};

// Splits a line into tokens; a `#` outside quotes ends it. Fills `source` with the line up to
// its comment, trimmed.
std::optional<LineError> Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& source) {
  std::size_t i = 0, end = line.size();
  std::size_t lastTokenEnd = 0;
  // A carriage return left inside a line (a stray one, or one of several at its end) is blank.
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (i < end) {
    if (isSpace(line[i])) {
      ++i;
      continue;
    }
    // This is reached only between tokens, so a # inside quotes never gets here.
    if (line[i] == '#') break;
    Token token;
    if (line[i] == '"') {
      // The flag outlives the quotes themselves: it lets Word refuse a quoted string where a bare
      // word is due, and it marks "" as a real, empty token.
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < end) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // A backslash must be followed by a quote or another backslash. Before any other
        // character, or as the last one of the line, it is an error rather than literal text.
        if (c == '\\') {
          if (i < end && (line[i] == '"' || line[i] == '\\')) {
            token.text += line[i++];
            continue;
          }
          return LineError{"unknown escape in a quoted string (use \\\" or \\\\)"};
        }
        token.text += c;
      }
      if (!closed) return LineError{"quoted string is not closed"};
      // Without this check "a"b would silently split into two tokens.
      if (i < end && !isSpace(line[i]) && line[i] != '#') return LineError{"text right after a quoted string"};
    } else {
      // A # ends a word even with no blank before it: wait 2#x gives the tokens wait and 2. A
      // backslash has no special meaning here.
      while (i < end && !isSpace(line[i]) && line[i] != '#') {
        if (line[i] == '"') return LineError{"a quote inside a word; quote the whole value"};
        token.text += line[i++];
      }
    }
    tokens.push_back(std::move(token));
    lastTokenEnd = i;
  }
  // Cutting at the end of the last token drops the comment and the blanks before it: "  wait 2  #
  // note" is kept as "wait 2".
  source = std::string(line.substr(0, lastTokenEnd));
  while (!source.empty() && isSpace(source.front())) source.erase(source.begin());
  return std::nullopt;
}

// Int sets the accepted range: from_chars reports overflow as an error, and for an unsigned type
// it takes no minus sign, so -1 is no valid seed.
template <class Int>
bool ParseInt(const std::string& text, Int& out) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars does not accept a leading plus, so it is skipped here. A lone "+" then leaves
  // nothing to read and fails.
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, out);
  // Requiring the whole text to be used up rejects 12x, which from_chars alone would read as 12.
  return ec == std::errc() && ptr == last && first != last;
}

bool ParseReal(const std::string& text, double& out) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, out, std::chars_format::general);
  // from_chars also reads inf and nan. Ruling them out here matters to the callers, whose range
  // tests with < and > would let a nan pass.
  return ec == std::errc() && ptr == last && first != last && std::isfinite(out);
}

// Turns the tokens of one line into one command. next_ walks over the tokens: each helper takes
// what it needs and moves it on, so the order of the calls is the grammar of the line. An instance
// serves a single line.
class LineParser {
 public:
  LineParser(std::vector<Token> tokens, Command& command) : tokens_(std::move(tokens)), command_(command) {}

  std::optional<LineError> Parse(bool timeStarted) {
    // There must be at least one token; ParseScript skips empty lines before coming here.
    const std::string& verb = tokens_[0].text;
    if (tokens_[0].quoted) return LineError{"a line starts with a command, not a quoted string"};
    next_ = 1;
    if (verb == "seed") {
      command_.kind = CommandKind::Seed;
      // timeStarted is also set by an earlier click, so a seed after a click is refused with the
      // same message.
      if (timeStarted) return LineError{"seed must come before the first wait"};
      std::string n;
      if (auto e = Word("a seed", n)) return e;
      if (!ParseInt(n, command_.seed)) return Bad("seed", n, "a whole number from 0 to 18446744073709551615");
    } else if (verb == "wait") {
      command_.kind = CommandKind::Wait;
      std::string s;
      if (auto e = Word("seconds", s)) return e;
      if (!ParseReal(s, command_.seconds) || command_.seconds < 0 || command_.seconds > kMaxWaitSeconds)
        return Bad("seconds", s, "a number of seconds from 0 to 86400 (one day)");
    } else if (verb == "click") {
      command_.kind = CommandKind::Click;
      if (auto e = Word("an object path or Type.Operation", command_.name)) return e;
    } else if (verb == "pointer") {
      std::string what;
      if (auto e = Word("down, move or up", what)) return e;
      if (what == "up") {
        command_.kind = CommandKind::PointerUp;
      } else if (what == "down" || what == "move") {
        command_.kind = what == "down" ? CommandKind::PointerDown : CommandKind::PointerMove;
        double x = 0, y = 0;
        if (auto e = Coordinate("x", x)) return e;
        if (auto e = Coordinate("y", y)) return e;
        // The range is checked on the doubles; only then are they narrowed to the floats of the
        // point.
        command_.point = engine::Vec2(static_cast<float>(x), static_cast<float>(y));
      } else {
        return LineError{"unknown pointer action \"" + what + "\" (down, move or up)"};
      }
    } else if (verb == "key") {
      command_.kind = CommandKind::Key;
      std::string name;
      if (auto e = Word("a key name", name)) return e;
      auto key = engine::Input::CanonicalKeyName(name);
      if (!key) return LineError{"unknown key \"" + name + "\""};
      // The command stores the name CanonicalKeyName returned, not the spelling in the script.
      command_.name = *key;
    } else if (verb == "setting") {
      command_.kind = CommandKind::SettingSet;
      std::string what;
      if (auto e = Word("set", what)) return e;
      if (what != "set") return LineError{"unknown setting action \"" + what + "\" (only set)"};
      if (auto e = Text("a setting key", command_.name)) return e;
      if (auto e = Int32("the value", command_.number)) return e;
    } else if (verb == "expect") {
      std::string what;
      if (auto e = Word("what to expect", what)) return e;
      if (auto e = Expect(what)) return e;
    } else if (verb == "dump") {
      command_.kind = CommandKind::Dump;
    } else {
      return LineError{"unknown command \"" + verb + "\""};
    }
    // The one check for surplus words, shared by all commands: dump now stops here at "now".
    if (next_ < tokens_.size()) return LineError{"unexpected \"" + tokens_[next_].text + "\" at the end of the line"};
    return std::nullopt;
  }

 private:
  std::optional<LineError> Expect(const std::string& what) {
    if (what == "field") {
      command_.kind = CommandKind::ExpectField;
      if (auto e = Word("Type.field", command_.name)) return e;
      // Only the first dot is looked at, and it needs text on both sides: "Type", ".field" and
      // "Type." are rejected, while "A.b.c" passes.
      auto dot = command_.name.find('.');
      if (dot == 0 || dot == std::string::npos || dot + 1 == command_.name.size())
        return LineError{"expect field needs Type.field, not \"" + command_.name + "\""};
      // One to three values are accepted whatever the field is, since its type is known only once
      // there is a world.
      return Rest("the expected value", 1, 3);
    }
    if (what == "log") {
      command_.kind = CommandKind::ExpectLog;
      return Text("the log text", command_.name);
    }
    if (what == "active") {
      command_.kind = CommandKind::ExpectActive;
      if (auto e = Text("an object path", command_.name)) return e;
      std::string b;
      if (auto e = Word("true or false", b)) return e;
      if (b != "true" && b != "false") return Bad("expect active", b, "true or false");
      command_.flag = b == "true";
      return std::nullopt;
    }
    if (what == "setting") {
      command_.kind = CommandKind::ExpectSetting;
      if (auto e = Text("a setting key", command_.name)) return e;
      return Int32("the value", command_.number);
    }
    if (what == "text") {
      command_.kind = CommandKind::ExpectText;
      if (auto e = Text("an object path", command_.name)) return e;
      return Rest("the expected text", 1, 1);
    }
    if (what == "data") {
      command_.kind = CommandKind::ExpectData;
      if (auto e = Word("a field of the progress record", command_.name)) return e;
      return Rest("the expected value", 1, 1);
    }
    return LineError{"unknown expectation \"" + what + "\" (field, log, active, setting, text or data)"};
  }

  // An unquoted word.
  std::optional<LineError> Word(const std::string& what, std::string& out) {
    // next_ moves only on success, and running out of tokens is reported as the missing part, by
    // the name the caller gave.
    if (next_ >= tokens_.size()) return LineError{"missing " + what};
    if (tokens_[next_].quoted) return LineError{"expected " + what + ", not a quoted string"};
    out = tokens_[next_++].text;
    return std::nullopt;
  }
  // A word or a quoted string.
  std::optional<LineError> Text(const std::string& what, std::string& out) {
    if (next_ >= tokens_.size()) return LineError{"missing " + what};
    out = tokens_[next_++].text;
    return std::nullopt;
  }
  std::optional<LineError> Rest(const std::string& what, std::size_t min, std::size_t max) {
    std::size_t left = tokens_.size() - next_;
    if (left < min) return LineError{"missing " + what};
    // For expect text P "a" "b" two tokens are left and one is allowed: "a" is taken, and Parse
    // then complains about "b".
    if (left > max) left = max;  // anything beyond is reported as unexpected
    command_.values.assign(tokens_.begin() + static_cast<std::ptrdiff_t>(next_),
                           tokens_.begin() + static_cast<std::ptrdiff_t>(next_ + left));
    next_ += left;
    return std::nullopt;
  }
  std::optional<LineError> Int32(const std::string& what, std::int64_t& out) {
    std::string n;
    if (auto e = Word(what, n)) return e;
    // Parsing into 32 bits makes 2147483648 an error, although the command's field is 64 bits wide
    // and could hold it.
    std::int32_t v = 0;
    if (!ParseInt(n, v)) return Bad(what, n, "a whole number from -2147483648 to 2147483647");
    out = v;
    return std::nullopt;
  }
  std::optional<LineError> Coordinate(const std::string& axis, double& out) {
    std::string n;
    if (auto e = Word(axis, n)) return e;
    if (!ParseReal(n, out) || out < 0 || out > 1) return Bad(axis, n, "a number from 0 to 1");
    return std::nullopt;
  }
  static LineError Bad(const std::string& what, const std::string& got, const std::string& want) {
    return LineError{"bad number \"" + got + "\" for " + what + ": expected " + want};
  }

  std::vector<Token> tokens_;
  // A reference to the caller's command, which is filled in place and must outlive the parser.
  // After an error it may be half filled.
  Command& command_;
  std::size_t next_ = 1;
};

}  // namespace

// Works line by line and stops at the first bad one. The script is put into the result only after
// the last line, so a caller gets either all commands or an error, never a part.
ScriptParse ParseScript(std::string_view source) {
  ScriptParse result;
  Script script;
  // A byte order mark at the start of the text would otherwise become part of the first word and
  // make its command unknown.
  if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
  bool timeStarted = false;
  int lineNo = 0;
  while (!source.empty()) {
    ++lineNo;
    auto nl = source.find('\n');
    std::string_view line = source.substr(0, nl);
    // The last line may lack a newline: find then gives npos, substr takes all that remains, and
    // the whole rest is removed, which ends the loop.
    source.remove_prefix(nl == std::string_view::npos ? source.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    auto fail = [&](std::string message) {
      result.error = {lineNo, std::move(message)};
      return result;
    };
    // Checked on the raw line, so bad bytes inside a comment are an error too.
    if (!engine::IsValidUtf8(line)) return fail("the line is not valid UTF-8");
    std::vector<Token> tokens;
    Command command{};
    if (auto e = Tokenize(line, tokens, command.source)) return fail(e->message);
    // Blank and comment-only lines yield no command but have already been counted, so line numbers
    // match the script as written.
    if (tokens.empty()) continue;
    command.line = lineNo;
    if (auto e = LineParser(std::move(tokens), command).Parse(timeStarted)) return fail(e->message);
    // Set after the line has parsed, so it affects only the lines below. A click counts because
    // playing it runs frames.
    if (command.kind == CommandKind::Wait || command.kind == CommandKind::Click) timeStarted = true;
    script.commands.push_back(std::move(command));
  }
  result.script = std::move(script);
  return result;
}

}  // namespace runner
