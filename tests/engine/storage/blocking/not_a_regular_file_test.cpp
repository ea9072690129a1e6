// A FIFO where the game expects one of its files: a plain open would wait for a writer for
// ever. These tests would hang without the guard; their program runs under a time limit
// (see CMakeLists.txt), so a hang fails instead of stalling the suite.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "tests/engine/storage/temp_dir.h"

namespace {

using testing_support::TempDir;

class NotARegularFile : public testing::Test {
 protected:
  void SetUp() override { engine::Log::SetStderrEnabled(false); }
  void TearDown() override { engine::Log::SetStderrEnabled(true); }
  void MakeFifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path; }
  TempDir dir;
  engine::LogCapture log;
};

TEST_F(NotARegularFile, AFifoIsRefusedWithoutWaitingForAWriter) {
  MakeFifo(dir / "pipe");
  engine::FileRead read = engine::ReadWholeFile(dir / "pipe");
  EXPECT_EQ(read.status, engine::FileRead::Status::Failed);
  EXPECT_EQ(read.error, "not a regular file");
  EXPECT_FALSE(engine::FileExists(dir / "pipe"));
}

// The store starts empty with one warning, the FIFO is kept aside, and the next save writes
// a real file in its place.
TEST_F(NotARegularFile, AFifoAtTheSettingsPathIsSetAsideWithOneLine) {
  engine::DataFolder folder = engine::DataFolder::Open(dir / "files");
  const std::string path = dir / "files/settings.txt";
  MakeFifo(path);
  engine::StoredSettings settings(folder);
  EXPECT_TRUE(settings.values().empty());
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].level, engine::LogLevel::Warning);
  EXPECT_NE(log.entries()[0].text.find("not a regular file"), std::string::npos) << log.entries()[0].text;
  EXPECT_TRUE(std::filesystem::is_fifo(engine::UnreadablePath(path)));
  settings.SetInt("Coin", 7);
  ASSERT_TRUE(settings.Save());
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
  EXPECT_EQ(engine::StoredSettings(folder).GetInt("Coin"), 7);
}

}  // namespace
