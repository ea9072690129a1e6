/*
 * Checks the integer settings store and the text format behind it. A store loads its file when
 * constructed, changes stay in memory until Save, and a second store on the same folder plays the
 * part of the next start. A file holds a version header, one key=value line per setting and a
 * closing line with their count. Anything that breaks this form is moved aside with one warning
 * and the store starts empty. The last tests call the formatter and parser directly, without a
 * folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <random>

#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "tests/engine/storage/temp_dir.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::StoredSettings;
using testing_support::ReadRaw;
using testing_support::TempDir;
using testing_support::WriteRaw;

namespace {

class Settings : public testing::Test {
 protected:
  void SetUp() override { engine::Log::SetStderrEnabled(false); }
  void TearDown() override { engine::Log::SetStderrEnabled(true); }

  // Opens the folder anew on each call and creates it if it is missing, so a test that removes the
  // folder must not call this before it has seen the save fail.
  engine::DataFolder Folder() { return engine::DataFolder::Open(dir / "files"); }
  std::string FilePath() { return dir / "files/settings.txt"; }

  TempDir dir;
  LogCapture log;
};

TEST_F(Settings, GetSetHasDelete) {
  StoredSettings s;
  EXPECT_EQ(s.GetInt("Coin", 7), 7);
  EXPECT_FALSE(s.HasKey("Coin"));
  s.SetInt("Coin", 30);
  EXPECT_TRUE(s.HasKey("Coin"));
  EXPECT_EQ(s.GetInt("Coin", 7), 30);
  s.SetInt("Key", 2);
  s.DeleteKey("Coin");
  EXPECT_FALSE(s.HasKey("Coin"));
  // Without a fallback argument a missing key reads as 0.
  EXPECT_EQ(s.GetInt("Coin"), 0);
  EXPECT_TRUE(s.HasKey("Key"));
  s.DeleteAll();
  EXPECT_FALSE(s.HasKey("Key"));
  EXPECT_TRUE(s.Save());  // in memory: nothing to write, nothing failed
}

TEST_F(Settings, PersistAcrossARecreatedStore) {
  // The keys hold the characters the format itself uses: '=' separates key from value, '%' starts
  // an escape, and a raw space or line break would damage the line. The empty key is legal as
  // well.
  const std::vector<std::pair<std::string, std::int32_t>> values = {
      {"Coin", 120},
      {"LevelNo", -3},
      {"min", std::numeric_limits<std::int32_t>::min()},
      {"max", std::numeric_limits<std::int32_t>::max()},
      {"a=b", 1},
      {"100%", 2},
      {"with space", 3},
      {"line\nbreak\r", 4},
      {"关卡", 5},
      {"", 6},
      {"end 3", 7},  // looks like the closing line once escaped? it must not
  };
  {
    // The scope destroys the first store before the second one loads, so the values below can only
    // come from the file.
    StoredSettings s(Folder());
    for (const auto& [k, v] : values) s.SetInt(k, v);
    ASSERT_TRUE(s.Save());
  }
  StoredSettings again(Folder());
  EXPECT_EQ(again.values().size(), values.size());
  for (const auto& [k, v] : values) {
    EXPECT_TRUE(again.HasKey(k)) << k;
    // The fallback 99 is not among the stored values, so a key that was lost cannot pass by
    // chance.
    EXPECT_EQ(again.GetInt(k, 99), v) << k;
  }
  EXPECT_EQ(log.entries().size(), 0u);
}

TEST_F(Settings, UnsavedChangesAreNotOnDisk) {
  StoredSettings s(Folder());
  s.SetInt("Coin", 5);
  EXPECT_FALSE(engine::FileExists(FilePath()));
  // Loads from disk while the first store still holds the change, which shows that stores share
  // nothing but the file.
  StoredSettings other(Folder());
  EXPECT_FALSE(other.HasKey("Coin"));
}

TEST_F(Settings, DeleteAllIsSavedToo) {
  {
    StoredSettings s(Folder());
    s.SetInt("Coin", 5);
    ASSERT_TRUE(s.Save());
    s.DeleteAll();
    ASSERT_TRUE(s.Save());
  }
  StoredSettings again(Folder());
  EXPECT_TRUE(again.values().empty());
}

TEST_F(Settings, InMemoryFolderNeverTouchesDisk) {
  // The plain file stands where a parent folder is needed, so opening fails and the store gets a
  // folder without a path.
  WriteRaw(dir / "blocker", "");
  StoredSettings s(engine::DataFolder::Open(dir / "blocker/files"));
  EXPECT_TRUE(s.inMemory());
  s.SetInt("Coin", 5);
  EXPECT_TRUE(s.Save());
  EXPECT_EQ(s.GetInt("Coin"), 5);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);  // only the folder's own line
}

TEST_F(Settings, FailedSaveLogsOnceAndKeepsValues) {
  StoredSettings s(Folder());
  s.SetInt("Coin", 5);
  // Removed behind the open store's back, so Save has nowhere to create its file. The value must
  // survive in memory for the retry below.
  std::filesystem::remove_all(dir / "files");
  EXPECT_FALSE(s.Save());
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(s.GetInt("Coin"), 5);
  std::filesystem::create_directory(dir / "files");
  EXPECT_TRUE(s.Save());  // still unsaved, so the next save writes it
  EXPECT_EQ(StoredSettings(Folder()).GetInt("Coin"), 5);
}

struct DamagedCase {
  const char* name;
  std::string bytes;
};

std::vector<DamagedCase> DamagedCases() {
  // The cuts are located by searching this text, so they rely on its layout. "Key" plus 4
  // characters keeps "Key=" and loses the value; the first "end" is the closing line, since
  // neither the header nor the keys contain that word.
  std::string valid = engine::FormatSettingsFile({{"Coin", 120}, {"Key", 2}});
  return {
      {"empty", ""},
      {"cut_in_header", valid.substr(0, 8)},
      {"cut_after_header", valid.substr(0, valid.find('\n') + 1)},
      {"cut_in_a_line", valid.substr(0, valid.find("Key") + 4)},
      {"cut_before_end", valid.substr(0, valid.find("end"))},
      {"no_final_newline", valid.substr(0, valid.size() - 1)},
      {"newer_version", "hideseek settings 2\nCoin=1\nend 1\n"},
      {"not_settings", "\x89PNG\r\n\x1a\n"},
      {"garbled_value", "hideseek settings 1\nCoin=12x\nend 1\n"},
      {"value_too_large", "hideseek settings 1\nCoin=2147483648\nend 1\n"},
      {"no_equals", "hideseek settings 1\nCoin\nend 1\n"},
      {"bad_escape", "hideseek settings 1\nC%G1=1\nend 1\n"},
      {"cut_escape", "hideseek settings 1\nC%4=1\nend 1\n"},
      {"raw_space_in_key", "hideseek settings 1\nC oin=1\nend 1\n"},
      {"repeated_key", "hideseek settings 1\nCoin=1\nCoin=2\nend 2\n"},
      {"count_mismatch", "hideseek settings 1\nCoin=1\nend 2\n"},
      {"bytes_after_end", valid + "Coin=3\n"},
      {"crlf_lines", "hideseek settings 1\r\nCoin=1\r\nend 1\r\n"},
      {"binary", std::string("\0\xff\0\xfe\n", 5)},
  };
}

// Takes the folder and log from Settings and adds the parameter, so the plain Settings tests are
// not repeated for each damaged text.
class SettingsDamaged : public Settings, public testing::WithParamInterface<DamagedCase> {};

TEST_P(SettingsDamaged, IsSetAsideWithOneWarningAndDefaults) {
  // The file has to exist before the store is constructed, because that is when it is read.
  std::filesystem::create_directories(dir / "files");
  WriteRaw(FilePath(), GetParam().bytes);

  StoredSettings s(Folder());
  EXPECT_TRUE(s.values().empty());
  EXPECT_EQ(s.GetInt("Coin", 42), 42);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_FALSE(engine::FileExists(FilePath()));
  // The copy must match byte for byte, so the damaged contents can still be examined or recovered.
  EXPECT_EQ(ReadRaw(FilePath() + ".unreadable"), GetParam().bytes);

  // Saving afterwards writes a good file and leaves the set-aside copy alone.
  s.SetInt("Coin", 1);
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(StoredSettings(Folder()).GetInt("Coin"), 1);
  EXPECT_EQ(ReadRaw(FilePath() + ".unreadable"), GetParam().bytes);
  EXPECT_EQ(log.entries().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsDamaged, testing::ValuesIn(DamagedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Stops one byte short of the full text, so the longest piece lacks only the final newline. A cut
// between two lines leaves well-formed lines behind, and only the missing closing line gives it
// away.
TEST_F(Settings, EveryTruncationOfAGoodFileIsRefused) {
  std::string valid = engine::FormatSettingsFile({{"Coin", 120}, {"LevelNo", 3}, {"Key", 2}});
  ASSERT_TRUE(engine::ParseSettingsFile(valid).values);
  for (std::size_t n = 0; n < valid.size(); ++n) {
    EXPECT_FALSE(engine::ParseSettingsFile(valid.substr(0, n)).values) << "cut at " << n;
  }
}

TEST(SettingsFormat, AnyKeyBytesRoundTrip) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 200; ++round) {
    std::map<std::string, std::int32_t, std::less<>> values;
    int count = static_cast<int>(rng() % 8);
    for (int i = 0; i < count; ++i) {
      std::string key(rng() % 12, '\0');
      for (char& c : key) c = static_cast<char>(rng() & 0xFF);
      // Assigning through the index lets a repeated random key overwrite the earlier one, so the
      // map may hold fewer than count entries. The cast turns half of the 32-bit range into
      // negative values.
      values[key] = static_cast<std::int32_t>(rng());
    }
    auto parsed = engine::ParseSettingsFile(engine::FormatSettingsFile(values));
    ASSERT_TRUE(parsed.values) << parsed.error;
    EXPECT_EQ(*parsed.values, values);
  }
}

}  // namespace
