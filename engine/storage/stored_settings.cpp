/*
 * Keeps integer settings in a map and converts that map to checked text and back. The constructor
 * loads the file, and the map is filled only when the whole text parses, so a damaged file never
 * yields part of its settings. The setters change memory and raise a dirty flag when something
 * really changed. Settings reach the disk on Save, which writes the full map again and lowers the
 * flag only once the write succeeds. For an in-memory folder, loading and saving return before
 * touching any file.
 */
#include <charconv>

#include "engine/log/log.h"
#include "engine/storage/storage.h"

namespace engine {
namespace {

// The settings file, version 1: a header line, one "key=value" line per key in key order,
// and a closing line with the count, so a cut-off file is told apart from a short one.
//   hideseek settings 1
//   Coin=120
//   end 1
// Keys are bytes; '%', '=', space and control bytes are written as %XX.
constexpr std::string_view kHeader = "hideseek settings ";
constexpr int kVersion = 1;

// AppendKey escapes exactly these bytes and DecodeKey refuses them raw, so widening the set makes
// existing files that hold such bytes raw fail to load.
bool NeedsEscape(unsigned char c) { return c <= 0x20 || c == 0x7F || c == '%' || c == '='; }

void AppendKey(std::string& out, std::string_view key) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // A key "a=b" comes out as "a%3Db": '=' is 0x3D, so the high half gives '3' and the low half,
  // 13, gives 'D'.
  for (unsigned char c : key) {
    if (NeedsEscape(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Upper case only, as AppendKey writes it; "%3d" is refused.
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> DecodeKey(std::string_view text) {
  std::string key;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
      // Both digits must lie inside the text: for "a%3", i is 1 and 1 + 2 reaches the size of 3,
      // so decoding stops before reading past the end.
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      key += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (NeedsEscape(c)) {
      return std::nullopt;
    } else {
      key += static_cast<char>(c);
    }
  }
  return key;
}

template <class Int>
bool ParseWhole(std::string_view text, Int& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use and reports overflow through ec, so "12x"
  // fails the end test and 2147483648 as a 32-bit value fails on ec.
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string FormatSettingsFile(const std::map<std::string, std::int32_t, std::less<>>& values) {
  std::string out;
  out += kHeader;
  out += std::to_string(kVersion);
  out += '\n';
  for (const auto& [key, value] : values) {
    AppendKey(out, key);
    out += '=';
    out += std::to_string(value);
    out += '\n';
  }
  out += "end " + std::to_string(values.size()) + "\n";
  return out;
}

SettingsParse ParseSettingsFile(std::string_view bytes) {
  SettingsParse result;
  auto fail = [&](std::string why) {
    result.error = std::move(why);
    return result;
  };
  if (bytes.empty()) return fail("empty file");
  if (bytes.back() != '\n') return fail("cut off (no final line end)");

  std::size_t lineNo = 0;
  auto nextLine = [&](std::string_view& line) {
    auto end = bytes.find('\n');
    if (end == std::string_view::npos) return false;
    line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    ++lineNo;
    return true;
  };

  std::string_view line;
  // The final line end was checked above, so this call finds a line and its result can be ignored.
  nextLine(line);
  if (!line.starts_with(kHeader)) return fail("not a settings file");
  int version = 0;
  if (!ParseWhole(line.substr(kHeader.size()), version)) return fail("bad version line");
  if (version > kVersion) {
    return fail("written by a newer version (" + std::to_string(version) + ")");
  }
  if (version != kVersion) return fail("unknown version " + std::to_string(version));

  std::map<std::string, std::int32_t, std::less<>> values;
  while (nextLine(line)) {
    // A setting can't be taken for this line: AppendKey writes a space in a key as %20, so no key
    // line it makes starts with "end ".
    if (line.starts_with("end ")) {
      std::size_t count = 0;
      if (!ParseWhole(line.substr(4), count)) return fail("bad end line");
      if (count != values.size()) return fail("cut off (count does not match)");
      if (!bytes.empty()) return fail("bytes after the end line");
      result.values = std::move(values);
      return result;
    }
    auto eq = line.find('=');
    if (eq == std::string_view::npos) return fail("line " + std::to_string(lineNo) + ": no '='");
    auto key = DecodeKey(line.substr(0, eq));
    std::int32_t value = 0;
    if (!key) return fail("line " + std::to_string(lineNo) + ": bad key");
    if (!ParseWhole(line.substr(eq + 1), value)) {
      return fail("line " + std::to_string(lineNo) + ": bad value");
    }
    // Compared after decoding, so "A" and "%41" count as the same key; emplace refuses the second
    // instead of overwriting the first.
    if (!values.emplace(std::move(*key), value).second) {
      return fail("line " + std::to_string(lineNo) + ": repeated key");
    }
  }
  return fail("cut off (no end line)");
}

StoredSettings::StoredSettings(const DataFolder& folder) {
  if (!folder.inMemory()) filePath_ = folder.path() + "/" + kFileName;
  Load();
}

std::int32_t StoredSettings::GetInt(std::string_view key, std::int32_t defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void StoredSettings::SetInt(std::string_view key, std::int32_t value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
  } else if (it->second != value) {
    it->second = value;
  } else {
    // An unchanged value leaves dirty_ alone, so the next Save can skip the write.
    return;
  }
  dirty_ = true;
}

bool StoredSettings::HasKey(std::string_view key) const { return values_.contains(key); }

void StoredSettings::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void StoredSettings::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

void StoredSettings::Load() {
  values_.clear();
  dirty_ = false;
  if (inMemory()) return;
  RemoveLeftoverTemporaries(filePath_);
  FileRead read = ReadWholeFile(filePath_);
  // No file yet is a normal start: empty values, no warning.
  if (read.status == FileRead::Status::Missing) return;
  std::string why;
  if (read.ok()) {
    SettingsParse parsed = ParseSettingsFile(read.bytes);
    if (parsed.values) {
      values_ = std::move(*parsed.values);
      return;
    }
    why = parsed.error;
  } else {
    why = read.error;
  }
  // values_ is still empty from the clear above, so GetInt falls back to its callers' defaults.
  const std::optional<std::string> copy = SetAsideUnreadable(filePath_);
  std::string aside = copy ? "set aside as " + *copy : "could not be set aside";
  Log::Warning("storage: stored settings " + filePath_ + " are unreadable (" + why + "); " +
               aside + "; starting with defaults");
}

bool StoredSettings::Save() {
  if (inMemory() || !dirty_) return true;
  if (!writer_.Write(filePath_, FormatSettingsFile(values_))) return false;
  dirty_ = false;
  return true;
}

}  // namespace engine
